import { beforeEach, describe, expect, it } from 'vitest';
import { listenForOutsideChanges } from '../src/outside_changes';
import { pageState } from '../src/state';
import { byId, setUpPage, storedConfig } from './fake_backend';
import type { Page } from './fake_backend';

let page: Page;
const listeners = new Map<string, Array<(data: unknown) => void>>();

function emit(name: string, data: unknown): void {
  for (const fn of listeners.get(name) ?? []) fn(data);
}

beforeEach(() => {
  page = setUpPage();
  listeners.clear();
  window.tomeliq = {
    App: page.app,
    on: (name: string, fn: (data: unknown) => void) => {
      listeners.set(name, [...(listeners.get(name) ?? []), fn]);
    },
  };
  pageState.config = { ...storedConfig };
  listenForOutsideChanges();
});

describe('settings changed by another page', () => {
  it('puts the new font in force on this page without a call of its own', () => {
    emit('settings-changed', { ...storedConfig, fontFamily: 'Yu Gothic UI', fontSize: 22 });
    expect(pageState.config.fontSize).toBe(22);
    expect(byId('font-size-value').textContent).toBe('22px');
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe('"Yu Gothic UI", sans-serif');
    expect(page.calls()).toEqual([]);
  });

  it('ignores data that is not a settings record', () => {
    for (const bad of [null, 'x', { fontSize: 'big' }]) emit('settings-changed', bad);
    expect(pageState.config).toEqual(storedConfig);
  });
});
