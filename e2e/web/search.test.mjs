// Full-text search and find in the open report, in Chromium against the real backend:
// a term typed into the sidebar's field is found in a report on disk, marked, and opened with
// the match selected; Ctrl+F finds and scrolls to a match far down a long report.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { localDateKey } from './web_shell.mjs';

const [year, month, day] = localDateKey().split('-');

const put = (place, rel, text) => {
  const file = path.join(place.dataDir, rel);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
};

const selectedText = (page) =>
  page.locator('#report-editor').evaluate((el) => el.value.slice(el.selectionStart, el.selectionEnd));

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('search in a browser', () => {
  test('a typed term is found, marked, opened and selected', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t, {
      seed: (place) => {
        put(place, '2025/0310-定例.txt', '朝会\n進捗の確認\nＡＰＩ設計のレビュー\n<b>タグ</b>はそのまま\n');
        put(place, '2025/03-月報.md', '# 3月\n- api の整理\n');
        put(place, '2025/0311-雑務.txt', '関係のない日\n');
      },
    });
    await page.keyboard.press('Control+Shift+F');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'search-input');
    await page.keyboard.type('api');
    await page.locator('#search-results .search-count', { hasText: '2件 (2件のレポート)' }).waitFor();
    assert.equal(await page.locator('#month-list').isHidden(), true);
    const groups = page.locator('#search-results .search-group');
    assert.deepEqual(await groups.locator('.search-group-date').allTextContents(), ['2025年03月', '2025-03-10']);
    assert.deepEqual(await page.locator('#search-results mark').allTextContents(), ['api', 'ＡＰＩ']);
    await page.screenshot({ path: artefact('search-results.png') });

    await groups.nth(1).locator('.search-hit').click();
    await page.locator('#file-path-display', { hasText: '0310-定例.txt' }).waitFor();
    // The match is selected once the open has finished, after the month list is refreshed.
    await page.waitForFunction(() => {
      const el = document.getElementById('report-editor');
      return document.activeElement === el && el.value.slice(el.selectionStart, el.selectionEnd) === 'ＡＰＩ';
    });

    // Text from a report is shown as text, never as markup.
    await page.locator('#search-input').fill('タグ');
    await page.locator('#search-results .search-count', { hasText: '1件 (1件のレポート)' }).waitFor();
    assert.equal(await page.locator('#search-results b').count(), 0);
    assert.equal(await page.locator('#search-results .search-hit-text').textContent(), '<b>タグ</b>はそのまま');

    await page.locator('#search-input').press('Escape');
    assert.equal(await page.locator('#month-list').isVisible(), true);
    assert.equal(await page.locator('#search-results').isHidden(), true);
    await page.locator('#month-list .nav-item', { hasText: '定例' }).first().waitFor();
  });

  test('Ctrl+F finds a match far down a long report and scrolls to it', { timeout: 60000 }, async (t) => {
    const lines = Array.from({ length: 600 }, (_, i) => `${i + 1}行目の作業メモ`);
    lines[19] = '最初の ﾃｽﾄ 結果';
    lines[499] = '二つ目のテスト結果';
    const { page } = await openApp(browser, t, {
      seed: (place) => put(place, `${year}/${month}${day}-日報.txt`, lines.join('\n')),
    });
    await page.locator('#report-editor').click();
    await page.keyboard.press('Control+f');
    await page.locator('#find-bar').waitFor();
    await page.keyboard.type('テスト');
    await page.locator('#find-count', { hasText: '1/2' }).waitFor();
    await page.keyboard.press('Enter');
    await page.locator('#find-count', { hasText: '2/2' }).waitFor();
    const view = await page.locator('#report-editor').evaluate((el) => ({ top: el.scrollTop, height: el.clientHeight }));
    assert.ok(view.top > 0, `scrolled down (scrollTop ${view.top})`);
    // The focus stays in the find field, so a box marks the current match over the editor.
    const mark = page.locator('.workspace-body > .find-highlight');
    assert.equal(await mark.isVisible(), true);
    const [box, area] = [await mark.boundingBox(), await page.locator('#report-editor').boundingBox()];
    assert.ok(box.y >= area.y && box.y + box.height <= area.y + area.height, 'the box is on the visible text');
    await page.screenshot({ path: artefact('find-bar.png') });
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#find-bar').isHidden(), true);
    assert.equal(await mark.isHidden(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'report-editor');
    assert.equal(await selectedText(page), 'テスト');
    await page.keyboard.press('Shift+F3');
    assert.equal(await selectedText(page), 'ﾃｽﾄ');
  });
});
