// Reports in Shift_JIS and in no known encoding, through the real backend in Debian's Chromium.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey, shownPath, windowsProgram } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
const todayFile = (dataDir) => path.join(dataDir, year, `${month}${day}-日報.txt`);

// "日報の本文 ～①ソ表" as Windows writes it in code page 932.
const sjis = Buffer.from('93fa95f182cc967b95b62081608740835c955c', 'hex');
const sjisText = '日報の本文 ～①ソ表';
const neither = Buffer.from('memo \x81\x0a end', 'latin1');

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const seedToday = (bytes) => (place) => {
  mkdirSync(path.join(place.dataDir, year), { recursive: true });
  writeFileSync(todayFile(place.dataDir), bytes);
};

describe('reports in other encodings', () => {
  test('a Shift_JIS report opens as text and every save writes Shift_JIS', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday(sjis) });
    const editor = page.locator('#report-editor');
    assert.equal(await editor.inputValue(), sjisText);
    assert.equal(await page.locator('#doc-encoding').textContent(), 'Shift_JIS');
    assert.equal(await page.locator('#doc-notice').isVisible(), false);

    await editor.click();
    await page.keyboard.press('End');
    await page.keyboard.type('abc');
    await eventually(() => readFileSync(todayFile(place.dataDir)).equals(Buffer.concat([sjis, Buffer.from('abc')])), {
      what: 'the save in Shift_JIS',
    });

    await page.keyboard.insertText('😀');
    await page.locator('#toast-container .toast.error', { hasText: '「😀」(U+1F600)' }).waitFor();
    assert.equal(await page.locator('#save-status').textContent(), '保存エラー');
    assert.ok(readFileSync(todayFile(place.dataDir)).equals(Buffer.concat([sjis, Buffer.from('abc')])));
  });

  test('a report of neither encoding is shown read-only and never written', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t, { seed: seedToday(neither) });
    const editor = page.locator('#report-editor');
    assert.equal(await editor.inputValue(), 'memo \uFFFD\n end');
    assert.equal(await page.locator('#doc-encoding').textContent(), '文字コード不明');
    assert.match(await page.locator('#doc-notice').textContent(), /読み取り専用/);
    assert.equal(await page.locator('#save-status').textContent(), '読み取り専用');
    await page.screenshot({ path: artefact('report-of-unknown-encoding.png') });

    await editor.click();
    await page.keyboard.type('xyz');
    const title = page.locator('#doc-title-input');
    await title.click();
    await page.keyboard.type('別名');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#btn-ext-md').isDisabled(), true);
    await page.waitForTimeout(1500);
    assert.equal(await editor.inputValue(), 'memo \uFFFD\n end');
    assert.ok(readFileSync(todayFile(place.dataDir)).equals(neither));
    assert.equal(await page.locator('#file-path-display').textContent(), `${year}/${month}${day}-日報.txt`);
  });
});

// A machine without a locale (LANG unset, as `su -` or a minimal container leaves it): the names
// are bytes to the Linux program, Japanese or not. Wine needs a UTF-8 locale to name Unix files
// at all, so tomeliq.exe keeps the one its run gives it.
describe('without a locale', () => {
  const noLocale = windowsProgram
    ? process.env
    : Object.fromEntries(
        Object.entries(process.env).filter(([name]) => name !== 'LANG' && name !== 'LANGUAGE' && !name.startsWith('LC_')),
      );

  test('reports with Japanese names in a Japanese folder are created, renamed, saved and listed', { timeout: 60000 }, async (t) => {
    let dataDir;
    const { page } = await openApp(browser, t, {
      env: noLocale,
      seed: (place) => {
        dataDir = path.join(place.home, '業務', '日報');
        mkdirSync(path.join(dataDir, '2020'), { recursive: true });
        writeFileSync(path.join(dataDir, '2020', '0301-定例.txt'), '三月の本文');
        mkdirSync(path.dirname(place.configFile), { recursive: true });
        writeFileSync(place.configFile, JSON.stringify({ dataDir: shownPath(dataDir) }));
      },
    });
    const created = path.join(dataDir, year, `${month}${day}-定例.txt`);
    await page.locator('#file-path-display', { hasText: `${month}${day}-定例.txt` }).waitFor();
    assert.equal(readFileSync(created, 'utf8'), '三月の本文', 'carried over from the earlier report');

    await page.locator('#doc-title-input').fill('設計レビュー');
    await page.locator('#doc-title-input').press('Tab');
    const renamed = path.join(dataDir, year, `${month}${day}-設計レビュー.txt`);
    await eventually(() => existsSync(renamed) && !existsSync(created), { what: 'the file renamed' });
    await page.locator('#report-editor').fill('ロケールなしで保存');
    await page.locator('#report-editor').dispatchEvent('input');
    await eventually(() => readFileSync(renamed, 'utf8') === 'ロケールなしで保存', { what: 'the text saved' });

    await page.locator('#month-list .nav-item.active .nav-title', { hasText: '設計レビュー' }).waitFor();
    await page.locator('#month-list .month-group', { hasText: '2020年03月' }).locator('.nav-title', { hasText: '定例' }).waitFor();
  });
});
