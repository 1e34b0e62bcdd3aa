import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openDaily } from '../../src/app/report_workflow';
import { byId, dailyDoc, editor, key, setUpPage } from '../fake_backend';
import type { Page } from '../fake_backend';

let page: Page;

beforeEach(async () => {
  vi.useFakeTimers();
  page = setUpPage();
  page.store.put(dailyDoc('2026-01-05', { content: 'ABC の件\nｱｲ ａｂｃ\n😀abc' }));
  await openDaily('2026-01-05');
});

afterEach(() => {
  vi.useRealTimers();
});

const input = () => byId<HTMLInputElement>('find-input');
const count = () => byId('find-count').textContent;
const selected = () => {
  const ed = editor();
  return [ed.selectionStart, ed.selectionEnd];
};

function find(text: string): void {
  input().value = text;
  input().dispatchEvent(new InputEvent('input', { bubbles: true }));
}

describe('find in the open report', () => {
  it('opens on Ctrl+F and steps through folded matches with Enter, Shift+Enter and F3', () => {
    editor().setSelectionRange(0, 0);
    const ev = key(window, { key: 'f', ctrlKey: true });
    expect(ev.defaultPrevented).toBe(true);
    expect(byId('find-bar').classList.contains('hidden')).toBe(false);
    expect(document.activeElement).toBe(input());

    find('abc');
    // ABC at 0, ａｂｃ at 10, abc after the emoji's two code units at 16.
    expect(count()).toBe('1/3');
    expect(selected()).toEqual([0, 3]);
    key(input(), { key: 'Enter' });
    expect([count(), ...selected()]).toEqual(['2/3', 10, 13]);
    key(input(), { key: 'Enter' });
    expect([count(), ...selected()]).toEqual(['3/3', 16, 19]);
    key(input(), { key: 'Enter' });
    expect(count()).toBe('1/3');
    key(input(), { key: 'Enter', shiftKey: true });
    expect(count()).toBe('3/3');
    key(input(), { key: 'F3' });
    expect(count()).toBe('1/3');
    key(input(), { key: 'F3', shiftKey: true });
    expect(count()).toBe('3/3');
  });

  it('finds half-width katakana by full-width and shows none found', () => {
    key(window, { key: 'f', ctrlKey: true });
    find('アイ');
    expect([count(), ...selected()]).toEqual(['1/1', 7, 9]);
    find('いない');
    expect(count()).toBe('0/0');
    expect(byId('find-count').classList.contains('none')).toBe(true);
  });

  it('closes on Escape, leaving the editor focused with the match selected', () => {
    key(window, { key: 'f', ctrlKey: true });
    find('abc');
    key(input(), { key: 'Enter' });
    key(input(), { key: 'Escape' });
    expect(byId('find-bar').classList.contains('hidden')).toBe(true);
    expect(document.activeElement).toBe(editor());
    expect(selected()).toEqual([10, 13]);
  });

  it('takes a short selection of the editor as what to find', () => {
    editor().focus();
    editor().setSelectionRange(5, 6);
    key(editor(), { key: 'f', ctrlKey: true });
    expect(input().value).toBe('件');
    expect(count()).toBe('1/1');
  });

  it('leaves Enter to the input method while it composes', () => {
    key(window, { key: 'f', ctrlKey: true });
    find('abc');
    key(input(), { key: 'Enter', isComposing: true });
    expect(count()).toBe('1/3');
  });
});
