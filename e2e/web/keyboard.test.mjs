// The whole day's work from the keyboard alone, in Chromium against the real backend: no
// pointer event reaches the page from the first key to the last.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { holdSaves, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey } from './web_shell.mjs';

const dayBefore = (key, days) => {
  const [y, m, d] = key.split('-').map(Number);
  return localDateKey(new Date(y, m - 1, d - days));
};
const label = (key) => key.replaceAll('-', '/');
const fileOf = (dataDir, key, rest) => path.join(dataDir, key.slice(0, 4), `${key.slice(5, 7)}${key.slice(8)}${rest}`);
const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

/** Presses Tab (or Shift+Tab) until the focus is on `selector`; a bounded walk. */
async function tabTo(page, selector, { back = false, limit = 60 } = {}) {
  for (let i = 0; i < limit; i++) {
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`Tab never reached ${selector} (the focus is on #${await focusedId(page)})`);
}

/** F6 until the focus is in the part of the page named `region`. */
async function regionTo(page, region) {
  for (let i = 0; i < 6; i++) {
    const at = await page.evaluate(() => document.activeElement?.closest('[data-region]')?.getAttribute('data-region'));
    if (at === region) return;
    await page.keyboard.press('F6');
  }
  throw new Error(`F6 never reached the ${region}`);
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('the keyboard alone', () => {
  test('writes, renames, formats, previews, searches, browses, restores, answers a bar and sets the font', { timeout: 180000 }, async (t) => {
    const today = localDateKey();
    // A day after today, so that today's report carries nothing over from it.
    const found = dayBefore(today, -3);
    const weekBefore = dayBefore(found, 7);
    const { place, page } = await openApp(browser, t, {
      seed: (p) => {
        mkdirSync(path.dirname(fileOf(p.dataDir, found, '')), { recursive: true });
        writeFileSync(fileOf(p.dataDir, found, '-打ち合わせ.txt'), '顧客との打ち合わせ\n鍵語はここにある\n');
      },
    });
    await page.evaluate(() => {
      window.pointerEvents = 0;
      for (const type of ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'mousemove', 'wheel']) {
        window.addEventListener(type, () => window.pointerEvents++, true);
      }
    });

    // Today's report, written.
    await page.keyboard.type('本日の作業。');
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();

    // Renamed: Escape leaves the editor for the title field.
    await page.keyboard.press('Escape');
    assert.equal(await focusedId(page), 'doc-title-input');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('定例会議');
    await page.keyboard.press('Enter');
    const renamed = fileOf(place.dataDir, today, '-定例会議.txt');
    await eventually(() => read(renamed) === '本日の作業。', { what: 'the renamed file' });
    // The header shows the new name once the page has the rename's answer.
    await page.locator('#file-path-display', { hasText: '定例会議.txt' }).waitFor();
    assert.equal(await focusedId(page), 'report-editor');

    // Switched to Markdown, and previewed.
    await page.keyboard.press('Escape');
    await tabTo(page, '#btn-ext-md');
    await page.keyboard.press('Enter');
    const markdown = fileOf(place.dataDir, today, '-定例会議.md');
    await eventually(() => read(markdown) === '本日の作業。', { what: 'the .md file' });
    await page.locator('#preview-toggle-group:not(.hidden)').waitFor();
    await tabTo(page, '#btn-mode-preview');
    await page.keyboard.press('Enter');
    await page.locator('#markdown-preview', { hasText: '本日の作業。' }).waitFor();
    await tabTo(page, '#btn-mode-edit', { back: true });
    await page.keyboard.press('Enter');
    assert.equal(await focusedId(page), 'report-editor');

    // A search hit found and opened, its match selected.
    await page.keyboard.press('Control+Shift+F');
    assert.equal(await focusedId(page), 'search-input');
    await page.keyboard.type('鍵語');
    await page.locator('#search-results .search-hit').first().waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.locator('#doc-date-label', { hasText: label(found) }).waitFor();
    const selected = await page.locator('#report-editor').evaluate((el) => el.value.slice(el.selectionStart, el.selectionEnd));
    assert.equal(selected, '鍵語');

    // A week back in the calendar, and that day opened.
    await regionTo(page, 'sidebar');
    await tabTo(page, '#calendar [role="gridcell"]');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-date')), found);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-date')), weekBefore);
    await page.keyboard.press('Enter');
    await page.locator('#doc-date-label', { hasText: label(weekBefore) }).waitFor();

    // A version restored from the history: back to the found day, an edit saved, then undone.
    await page.keyboard.press('Alt+ArrowDown');
    await page.locator('#doc-date-label', { hasText: label(found) }).waitFor();
    const foundFile = fileOf(place.dataDir, found, '-打ち合わせ.txt');
    await regionTo(page, 'editor');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('追記した行');
    await eventually(() => read(foundFile)?.endsWith('追記した行'), { what: 'the edit on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
    await regionTo(page, 'header');
    await tabTo(page, '#btn-history');
    await page.keyboard.press('Enter');
    await page.locator('#history-list .history-item').first().waitFor();
    assert.equal(await focusedId(page), 'history-dialog');
    await tabTo(page, '#history-list .history-item');
    await page.keyboard.press('Enter');
    await page.locator('#history-left .diff-line').first().waitFor();
    await tabTo(page, '#btn-history-restore');
    await page.keyboard.press('Enter');
    await page.locator('#toast-container .toast.success', { hasText: 'の版に戻しました' }).waitFor();
    await eventually(() => read(foundFile) === '顧客との打ち合わせ\n鍵語はここにある\n', { what: 'the version back' });
    await page.keyboard.press('Escape');
    await page.locator('#history-modal').waitFor({ state: 'hidden' });
    assert.equal(await focusedId(page), 'btn-history');

    // A conflict bar, reached with Ctrl+. and answered.
    await regionTo(page, 'editor');
    const release = await holdSaves(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.type('画面の追記');
    writeFileSync(foundFile, '外で書き換えた\n');
    release();
    await page.locator('#change-bar').waitFor({ state: 'visible', timeout: 10000 });
    await page.keyboard.press('Control+.');
    assert.equal(await focusedId(page), 'btn-change-take-disk');
    await page.keyboard.press('Enter');
    await page.locator('#change-bar').waitFor({ state: 'hidden' });
    assert.equal(await page.locator('#report-editor').inputValue(), '外で書き換えた\n');
    const copies = readdirSync(path.dirname(foundFile)).filter((n) => n.includes('.conflict-'));
    assert.equal(copies.length, 1, 'the page text kept beside the report');

    // The font changed in the settings.
    await regionTo(page, 'sidebar');
    await tabTo(page, '#btn-open-settings');
    await page.keyboard.press('Enter');
    assert.equal(await focusedId(page), 'settings-default-title');
    await tabTo(page, '#settings-font-family');
    const before = await page.locator('#settings-font-family').inputValue();
    await page.keyboard.press('ArrowDown');
    const picked = await page.locator('#settings-font-family').inputValue();
    assert.notEqual(picked, before, 'another font to pick');
    await tabTo(page, '#btn-save-settings');
    await page.keyboard.press('Enter');
    await page.locator('#toast-container .toast.success', { hasText: '設定を保存しました' }).waitFor();
    await eventually(() => JSON.parse(read(place.configFile) ?? '{}').fontFamily === picked, { what: 'the font stored' });
    assert.equal(await focusedId(page), 'btn-open-settings');

    assert.equal(await page.evaluate(() => window.pointerEvents), 0, 'no pointer event at all');
  });
});
