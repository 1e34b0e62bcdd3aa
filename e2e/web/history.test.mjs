// The history against the real backend through tomeliq-web, in Debian's Chromium: a paragraph
// deleted by mistake comes back from the panel, and the file holds it again.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
const todayFile = (dataDir) => path.join(dataDir, year, `${month}${day}-定例.txt`);
const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

const paragraphs = '朝会で進捗を共有した。\n\n設計レビューで <b>指摘</b> を三件受けた。\n\n午後は実装。\n';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const seedToday = (place) => {
  mkdirSync(path.join(place.dataDir, year), { recursive: true });
  writeFileSync(todayFile(place.dataDir), paragraphs);
};

// Types 帰宅。 at the end of the seeded report and waits until it is saved.
async function typeSavedLine(page, file) {
  await page.locator('#report-editor').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type('帰宅。');
  await eventually(() => read(file) === `${paragraphs}帰宅。`, { what: 'the edit on disk' });
  await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
}

describe('the history in a browser', () => {
  test('a deleted paragraph comes back from the history panel', { timeout: 90000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday });
    const file = todayFile(place.dataDir);
    const editor = page.locator('#report-editor');

    // An edit, saved: the session's first write keeps the text as it was.
    await typeSavedLine(page, file);

    // The review paragraph deleted by mistake, saved too.
    const withoutReview = '朝会で進捗を共有した。\n\n午後は実装。\n帰宅。';
    await editor.fill(withoutReview);
    await editor.dispatchEvent('input');
    await eventually(() => read(file) === withoutReview, { what: 'the deletion on disk' });
    assert.ok(existsSync(place.historyFile), 'the history lives outside the data folder');
    assert.equal(existsSync(path.join(place.dataDir, 'history.sqlite3')), false);

    await page.locator('#btn-history').click();
    const items = page.locator('#history-list .history-item');
    await items.first().waitFor();
    assert.equal(await items.count(), 1);
    assert.match(await items.first().locator('.history-time').textContent(), /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}$/);
    assert.equal(await items.first().locator('.history-added').textContent(), '+1');
    assert.equal(await items.first().locator('.history-removed').textContent(), '\u22122');
    await items.first().click();
    const removed = page.locator('#history-left .diff-removed');
    await removed.first().waitFor();
    assert.deepEqual(await removed.allTextContents(), ['設計レビューで <b>指摘</b> を三件受けた。', '\u200b']);
    assert.deepEqual(await page.locator('#history-right .diff-added').allTextContents(), ['帰宅。']);
    assert.equal(await page.locator('#history-modal b').count(), 0, 'report text stays text');
    await page.screenshot({ path: artefact('history-panel.png') });

    await page.locator('#btn-history-restore').click();
    await page.locator('#toast-container .toast.success', { hasText: 'の版に戻しました' }).waitFor();
    await eventually(() => read(file) === paragraphs, { what: 'the paragraph back in the file' });
    assert.equal(await editor.inputValue(), paragraphs);
    // The text it replaced is a version of its own now.
    await eventually(async () => (await items.count()) === 2, { what: 'the replaced text in the list' });
  });

  test('the open panel follows a write from outside, and Escape closes it', { timeout: 90000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday });
    const file = todayFile(place.dataDir);
    const editor = page.locator('#report-editor');
    await typeSavedLine(page, file);

    await page.locator('#btn-history').click();
    const items = page.locator('#history-list .history-item');
    await items.first().waitFor();
    await items.first().click();
    await page.locator('#history-right .diff-added', { hasText: '帰宅。' }).waitFor();

    // Another program rewrites the report while the panel is open: the list and the diff follow it.
    writeFileSync(file, `${paragraphs}<i>外から</i>追記\n`);
    await page.locator('#history-right .diff-added', { hasText: '<i>外から</i>追記' }).waitFor({ timeout: 5000 });
    // The line typed here is an earlier version now, listed first; the pick stays on its version.
    await eventually(async () => (await items.count()) === 2, { what: 'the typed text listed' });
    assert.equal(await items.nth(1).getAttribute('aria-selected'), 'true', 'the pick stays');
    assert.equal(await items.nth(1).locator('.history-added').textContent(), '+1');
    await items.first().click();
    await page.locator('#history-left .diff-removed', { hasText: '帰宅。' }).waitFor();
    assert.equal(await page.locator('#history-modal i').count(), 0, 'report text stays text');
    assert.equal(await editor.inputValue(), `${paragraphs}<i>外から</i>追記\n`);
    await page.screenshot({ path: artefact('history-followed.png') });

    await page.keyboard.press('Escape');
    await page.locator('#history-modal').waitFor({ state: 'hidden' });
    // The focus goes back to what opened the panel.
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'btn-history');
  });

  test('a restore that meets a write from outside asks in the bar, as a save does', { timeout: 90000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday });
    const file = todayFile(place.dataDir);
    const editor = page.locator('#report-editor');
    await editor.fill('書き換えた本文');
    await editor.dispatchEvent('input');
    await eventually(() => read(file) === '書き換えた本文', { what: 'the edit on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();

    await page.locator('#btn-history').click();
    const items = page.locator('#history-list .history-item');
    await items.first().waitFor();
    await items.first().click();
    await page.locator('#history-left .diff-removed').first().waitFor();
    // Another program writes the report just before the restore reaches the backend.
    await page.route('**/api/call/RestoreSnapshot', async (route) => {
      writeFileSync(file, '外で書いた');
      await route.continue();
    });
    await page.locator('#btn-history-restore').click();
    await page.locator('#change-bar', { hasText: '別の場所で変更されました' }).waitFor({ timeout: 5000 });
    await page.locator('#history-modal').waitFor({ state: 'hidden' });
    assert.equal(await editor.inputValue(), paragraphs, 'the version waits in the editor');
    assert.equal(read(file), '外で書いた', 'nothing written before the choice');
    await page.locator('#btn-change-compare').click();
    await page.locator('#compare-disk .diff-added', { hasText: '外で書いた' }).waitFor();
    await page.screenshot({ path: artefact('history-restore-conflict.png') });

    await page.locator('#btn-change-keep-mine').click();
    await page.locator('#change-bar').waitFor({ state: 'hidden', timeout: 5000 });
    await eventually(() => read(file) === paragraphs, { what: 'the version in the file' });
    const copies = readdirSync(path.dirname(file)).filter((n) => n.includes('.conflict-'));
    assert.equal(copies.length, 1);
    assert.equal(readFileSync(path.join(path.dirname(file), copies[0]), 'utf8'), '外で書いた');
  });

  test('a report deleted from outside is listed and comes back under its name', { timeout: 90000 }, async (t) => {
    const { place, page } = await openApp(browser, t, {
      seed: (p) => {
        seedToday(p);
        writeFileSync(path.join(p.dataDir, year, '0101-新年.txt'), '');
      },
    });
    // Open the other report and save it once, so that its text has a snapshot.
    const other = path.join(place.dataDir, year, '0101-新年.txt');
    writeFileSync(other, '一月一日の本文');
    await page.locator('#date-picker').fill(`${year}-01-01`);
    await page.locator('#btn-open-date').click();
    await page.locator('#file-path-display', { hasText: '0101-新年.txt' }).waitFor();
    await page.locator('#report-editor').fill('一月一日の本文 追記');
    await page.locator('#report-editor').dispatchEvent('input');
    await eventually(() => read(other) === '一月一日の本文 追記', { what: 'the save' });
    await page.locator('#date-picker').fill(today);
    await page.locator('#btn-open-date').click();
    await page.locator('#file-path-display', { hasText: `${month}${day}-定例.txt` }).waitFor();
    rmSync(other);

    await page.locator('#btn-history').click();
    await page.locator('#btn-history-deleted').click();
    const item = page.locator('#history-list .history-item', { hasText: `${year}/0101-新年.txt` });
    await item.waitFor();
    await item.click();
    await page.locator('#history-left .diff-line', { hasText: '一月一日の本文 追記' }).waitFor();
    await page.screenshot({ path: artefact('history-deleted.png') });
    await page.locator('#btn-history-restore', { hasText: 'このレポートを復元' }).click();
    // With the last text typed, not the text before this session.
    await eventually(() => read(other) === '一月一日の本文 追記', { what: 'the report created again' });
    await page.locator('#file-path-display', { hasText: '0101-新年.txt' }).waitFor();
    assert.equal(await page.locator('#report-editor').inputValue(), '一月一日の本文 追記');
  });

  test('a report deleted from its header goes to the deleted reports and comes back', { timeout: 90000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday });
    const file = todayFile(place.dataDir);
    await typeSavedLine(page, file);

    page.once('dialog', async (dialog) => {
      assert.match(dialog.message(), new RegExp(`「${month}${day}-定例.txt」を削除しますか？`));
      await dialog.accept();
    });
    await page.locator('#btn-delete-report').click();
    await page.locator('#toast-container .toast.success', { hasText: 'を削除しました' }).waitFor();
    assert.equal(existsSync(file), false);
    assert.deepEqual(readdirSync(path.dirname(file)), []);
    // The day stays on the page, not yet written.
    await page.locator('#btn-create-report').waitFor();
    assert.equal(await page.locator('#save-status').textContent(), '未作成');
    await page.screenshot({ path: artefact('history-deleted-own.png') });

    await page.locator('#btn-history').click();
    await page.locator('#btn-history-deleted').click();
    const item = page.locator('#history-list .history-item', { hasText: `${year}/${month}${day}-定例.txt` });
    await item.click();
    await page.locator('#history-left .diff-line', { hasText: '帰宅。' }).waitFor();
    await page.locator('#btn-history-restore', { hasText: 'このレポートを復元' }).click();
    await eventually(() => read(file) === `${paragraphs}帰宅。`, { what: 'the report created again' });
    await page.locator('#btn-create-report').waitFor({ state: 'hidden' });
    await eventually(async () => (await page.locator('#report-editor').inputValue()) === `${paragraphs}帰宅。`, {
      what: 'the restored text in the editor',
    });
  });
});
