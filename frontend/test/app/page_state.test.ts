import { afterEach, describe, expect, it, vi } from 'vitest';
import { pageState, resetPageState } from '../../src/app/page_state';

afterEach(() => {
  vi.useRealTimers();
  resetPageState();
});

describe('pageState', () => {
  it('starts with the settings the page assumes until the backend answers', () => {
    resetPageState();
    expect(pageState.config).toEqual({
      dataDir: '',
      defaultExt: 'txt',
      defaultTitle: '日報',
      fontFamily: 'Yu Gothic UI',
      fontSize: 14,
    });
    expect(pageState.currentDoc).toBeNull();
    expect(pageState.isDirty).toBe(false);
    expect(pageState.isPreview).toBe(false);
    expect(pageState.collapsedMonths.size).toBe(0);
  });

  it('resets in place, with fresh collections, and disarms pending timers', () => {
    vi.useFakeTimers();
    const record = pageState;
    const fired = vi.fn();
    pageState.config.fontSize = 30;
    pageState.collapsedMonths.add('2026-01');
    pageState.fonts.push('Meiryo');
    pageState.autoSaveTimer = setTimeout(fired, 500);
    pageState.titleSaveTimer = setTimeout(fired, 700);
    const oldMonths = pageState.collapsedMonths;

    resetPageState();
    vi.advanceTimersByTime(1000);

    expect(pageState).toBe(record);
    expect(fired).not.toHaveBeenCalled();
    expect(pageState.autoSaveTimer).toBeNull();
    expect(pageState.titleSaveTimer).toBeNull();
    expect(pageState.config.fontSize).toBe(14);
    expect(pageState.fonts).toEqual([]);
    expect(pageState.collapsedMonths.size).toBe(0);
    expect(oldMonths.has('2026-01')).toBe(true);
  });
});
