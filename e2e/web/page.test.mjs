// The whole page against the real backend through tomeliq-web, in Debian's Chromium.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { holdSaves, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey, shownPath, windowsProgram } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
const todayFile = (dataDir, title = '日報', ext = 'txt') => path.join(dataDir, year, `${month}${day}-${title}.${ext}`);
const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const toastWith = (page, kind, text) => page.locator(`#toast-container .toast.${kind}`, { hasText: text });

describe('the page in a browser', () => {
  test('first start creates today\'s report and lists its month', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    assert.equal(read(todayFile(place.dataDir)), '');
    assert.equal(await page.locator('#file-path-display').textContent(), `${year}/${month}${day}-日報.txt`);
    assert.equal(await page.locator('#doc-badge').textContent(), '日報');
    assert.equal(await page.locator('#doc-title-input').inputValue(), '日報');
    await toastWith(page, 'success', `${today} の日報を新規作成しました`).waitFor();

    const group = page.locator('#month-list .month-group').first();
    assert.match(await group.locator('.month-header').textContent(), new RegExp(`${year}年${month}月`));
    assert.match(await group.locator('.month-count').textContent(), /^1日$/);
    const active = page.locator('#month-list .nav-item.active');
    assert.equal(await active.count(), 1);
    assert.equal(await active.locator('.nav-date').textContent(), `${month}/${day}`);
    assert.equal(await group.locator('.monthly-item .ext-pill').textContent(), '未作成');

    // The token left the address bar for this tab's storage, and a reload still reaches the backend.
    assert.equal(new URL(page.url()).hash, '');
    assert.match(await page.evaluate(() => sessionStorage.getItem('tomeliq.token')), /^[0-9a-f]{64}$/);
    await page.reload();
    await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor();
    // No settings file until the user saves settings.
    assert.equal(existsSync(place.configFile), false);
  });

  test('typing saves the text to the file', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const releaseSaves = await holdSaves(page);
    await page.locator('#report-editor').click();
    await page.keyboard.type('本日の作業');
    await page.keyboard.press('Enter');
    await page.keyboard.type('- 設計 <b>&amp;</b>');
    assert.equal(await page.locator('#save-status').textContent(), '未保存');
    releaseSaves();
    const expected = '本日の作業\n- 設計 <b>&amp;</b>';
    await eventually(() => read(todayFile(place.dataDir)) === expected, { what: 'the typed text on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
    assert.equal(await page.locator('#char-count').textContent(), `${[...expected].length}文字 / 2行`);
  });

  test('closing the tab right after typing keeps the text', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    await page.locator('#report-editor').click();
    await page.keyboard.type('閉じる直前の入力');
    // Well within the 500 ms autosave delay: only the close hook can save this.
    await page.close({ runBeforeUnload: true });
    await eventually(() => read(todayFile(place.dataDir)) === '閉じる直前の入力', { what: 'the text saved on close' });
  });

  test('a title edit renames the file', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    await page.locator('#report-editor').fill('中身');
    await page.locator('#report-editor').dispatchEvent('input');
    await eventually(() => read(todayFile(place.dataDir)) === '中身', { what: 'the text saved' });

    await page.locator('#doc-title-input').fill('設計レビュー');
    await page.locator('#doc-title-input').press('Tab');
    const renamed = todayFile(place.dataDir, '設計レビュー');
    await eventually(() => read(renamed) === '中身', { what: 'the renamed file' });
    assert.equal(existsSync(todayFile(place.dataDir)), false);
    await page.locator('#file-path-display', { hasText: `${month}${day}-設計レビュー.txt` }).waitFor();
    await page.locator('#month-list .nav-item.active .nav-title', { hasText: '設計レビュー' }).waitFor();
  });

  test('a new date carries over the latest earlier report', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t, {
      seed: (p) => {
        mkdirSync(path.join(p.dataDir, '2020'), { recursive: true });
        writeFileSync(path.join(p.dataDir, '2020', '0301-定例.txt'), '引き継ぐ本文\n');
        // Today's report exists already, so the start shows no carry-over of its own.
        mkdirSync(path.join(p.dataDir, year), { recursive: true });
        writeFileSync(todayFile(p.dataDir), '今日の分');
      },
    });
    assert.equal(await page.locator('#report-editor').inputValue(), '今日の分');
    await page.locator('#date-picker').fill('2020-03-04');
    await page.locator('#btn-open-date').click();
    await toastWith(page, 'success', '2020-03-01 の日報から内容とタイトルを引き継ぎました').waitFor();
    assert.equal(read(path.join(place.dataDir, '2020', '0304-定例.txt')), '引き継ぐ本文\n');
    assert.equal(await page.locator('#report-editor').inputValue(), '引き継ぐ本文\n');
    assert.equal(await page.locator('#doc-title-input').inputValue(), '定例');
    await page.locator('#month-list .month-group', { hasText: '2020年03月' }).locator('.nav-item.active', { hasText: '03/04' }).waitFor();
  });

  test('.md with the preview', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    await page.locator('#report-editor').click();
    await page.keyboard.type('# 見出し');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('**太字** と <script>x</script>');
    await page.locator('#btn-ext-md').click();
    await toastWith(page, 'success', 'ファイル形式を .md に変更しました').waitFor();
    const mdFile = todayFile(place.dataDir, '日報', 'md');
    await eventually(() => read(mdFile) === '# 見出し\n\n**太字** と <script>x</script>', { what: 'the .md file with the text' });
    assert.equal(existsSync(todayFile(place.dataDir)), false);
    assert.equal(await page.locator('#btn-ext-md').getAttribute('class'), 'active');

    await page.locator('#preview-toggle-group').waitFor({ state: 'visible' });
    await page.locator('#btn-mode-preview').click();
    const preview = page.locator('#markdown-preview');
    await preview.waitFor({ state: 'visible' });
    assert.equal(await preview.locator('h1').textContent(), '見出し');
    assert.equal(await preview.locator('strong').textContent(), '太字');
    assert.equal(await preview.locator('script').count(), 0);
    assert.match(await preview.textContent(), /<script>x<\/script>/);
    assert.equal(await page.locator('#report-editor').isVisible(), false);
    await page.locator('#btn-mode-edit').click();
    await page.locator('#report-editor').waitFor({ state: 'visible' });
  });

  test('copy to the monthly report', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const editor = page.locator('#report-editor');
    await editor.click();
    await page.keyboard.type('前半 月報に載せる一文 後半');
    await editor.evaluate((el) => {
      const start = el.value.indexOf('月報に載せる一文');
      el.focus();
      el.setSelectionRange(start, start + '月報に載せる一文'.length);
      el.dispatchEvent(new Event('select'));
    });
    await page.locator('#btn-copy-monthly').click();
    await toastWith(page, 'success', `${Number(month)}月の月報へコピーしました`).waitFor();
    const monthly = path.join(place.dataDir, year, `${month}-月報.txt`);
    assert.equal(read(monthly), '月報に載せる一文');
    await page.locator('#month-list .monthly-item .ext-pill', { hasText: '.txt' }).first().waitFor();

    // Nothing selected: a hint, and no call.
    await editor.evaluate((el) => el.setSelectionRange(0, 0));
    await page.locator('#btn-copy-monthly').click();
    await toastWith(page, 'info', '月報へコピーするテキストを選択してください').waitFor();
    assert.equal(read(monthly), '月報に載せる一文');
  });

  test('the settings dialog changes the data folder', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const newDir = path.join(place.root, 'elsewhere', 'reports');
    await page.locator('#btn-open-settings').click();
    await page.locator('#settings-modal').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#settings-data-dir').inputValue(), shownPath(place.dataDir));
    await page.locator('#settings-data-dir').fill(shownPath(newDir));
    await page.locator('#settings-default-title').fill('作業記録');
    await page.locator('#btn-save-settings').click();
    await toastWith(page, 'success', '設定を保存しました').waitFor();
    await page.locator('#settings-modal').waitFor({ state: 'hidden' });

    const stored = JSON.parse(readFileSync(place.configFile, 'utf8'));
    assert.equal(stored.dataDir, shownPath(newDir));
    assert.equal(stored.defaultTitle, '作業記録');
    // Today's report is opened again, now in the new folder, with the new default title.
    await eventually(() => existsSync(todayFile(newDir, '作業記録')), { what: "today's report in the new folder" });
    await page.locator('#file-path-display', { hasText: `${month}${day}-作業記録.txt` }).waitFor();
    assert.equal(await page.locator('#file-path-display').getAttribute('title'), shownPath(todayFile(newDir, '作業記録')));
    // The old folder keeps its report untouched.
    assert.deepEqual(readdirSync(path.join(place.dataDir, year)), [`${month}${day}-日報.txt`]);
  });

  test('a failing call shows its toast', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t);
    await page.locator('#btn-open-settings').click();
    // The Windows program shows the system's chooser instead (its own tests under wine).
    if (!windowsProgram) {
      const before = await page.locator('#settings-data-dir').inputValue();
      await page.locator('#btn-browse-dir').click();
      await toastWith(page, 'error', 'フォルダ選択エラー: Error: ブラウザ版ではフォルダ選択ダイアログを使えません。').waitFor();
      assert.equal(await page.locator('#settings-data-dir').inputValue(), before);
    }

    // A value the bridge cannot decode rejects without running: the settings stay.
    await page.locator('#settings-font-size').fill('14.5');
    await page.locator('#btn-save-settings').click();
    await toastWith(page, 'error', '設定の保存に失敗しました: Error: ').waitFor();
    await page.locator('#settings-modal').waitFor({ state: 'visible' });
  });
});
