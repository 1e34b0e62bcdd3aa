// The data folder as the user may find it: reports and folders the user may not write, as a
// real unprivileged user, and a folder that is missing at start (an unplugged drive).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { localDateKey } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');

// CI runs as root, which every permission lets through: the server then runs as "nobody",
// through setpriv, on a home handed to that user.
const asRoot = process.getuid?.() === 0;
const unprivileged = asRoot ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--'] : [];
const handOver = (place) => {
  if (asRoot) execFileSync('chown', ['-R', 'nobody:nogroup', place.root]);
};

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('the data folder', () => {
  test('a report the user may not write opens read-only, and a folder that takes no file is named', { timeout: 60000 }, async (t) => {
    let report, locked;
    const seed = (place) => {
      report = path.join(place.dataDir, year, `${month}${day}-日報.txt`);
      mkdirSync(path.dirname(report), { recursive: true });
      writeFileSync(report, '読み取り専用の本文');
      // A year folder of the past that takes no new file.
      locked = path.join(place.dataDir, '2001');
      mkdirSync(locked);
      handOver(place);
      chmodSync(report, 0o444);
      chmodSync(locked, 0o555);
    };
    const { page } = await openApp(browser, t, { seed, launcher: unprivileged });
    await page.waitForFunction(() => document.getElementById('report-editor').value === '読み取り専用の本文', null, {
      timeout: 10000,
    });
    await page.locator('#doc-notice').waitFor({ state: 'visible', timeout: 5000 });
    assert.equal(await page.locator('#doc-notice').textContent(), 'このファイルは読み取り専用です');
    assert.equal(await page.locator('#report-editor').evaluate((e) => e.readOnly), true);
    assert.equal(await page.locator('#save-status').textContent(), '読み取り専用');
    await page.locator('#report-editor').press('x');
    await page.waitForTimeout(1000);
    assert.equal(readFileSync(report, 'utf8'), '読み取り専用の本文');
    await page.screenshot({ path: artefact('read-only-report.png') });

    // A new day there: the error names the folder, not a temporary file in it.
    await page.locator('#date-picker').fill('2001-05-05');
    await page.locator('#btn-open-date').click();
    const toast = page.locator('#toast-container .toast.error').last();
    await toast.waitFor({ timeout: 5000 });
    const text = await toast.textContent();
    assert.match(text, new RegExp(`create a file in ${locked.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: Permission denied`));
    assert.doesNotMatch(text, /\.tomeliq-/);
    assert.deepEqual(readdirSync(locked), []);
  });

  test('a folder missing at start is not made again: the bar asks, and makes it when told', { timeout: 60000 }, async (t) => {
    let away;
    const seed = (place) => {
      // On a drive that is away: not even its parent is there.
      away = path.join(place.root, 'usb', 'reports');
      mkdirSync(path.dirname(place.configFile), { recursive: true });
      writeFileSync(place.configFile, JSON.stringify({ dataDir: away }));
    };
    const { place, page } = await openApp(browser, t, { seed, opened: false });
    await page.locator('#data-dir-bar').waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(await page.locator('#data-dir-bar-message').textContent(), `データフォルダが見つかりません: ${away}`);
    await page.waitForTimeout(1000);
    assert.equal(existsSync(path.join(place.root, 'usb')), false, 'nothing is written on the local disk');
    await page.screenshot({ path: artefact('data-folder-missing.png') });

    await page.locator('#btn-data-dir-retry').click();
    await page.waitForTimeout(500);
    assert.equal(await page.locator('#data-dir-bar').isVisible(), true);
    assert.equal(existsSync(path.join(place.root, 'usb')), false);

    await page.locator('#btn-data-dir-create').click();
    await page.locator('#data-dir-bar').waitFor({ state: 'hidden', timeout: 5000 });
    await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 10000 });
    assert.equal(existsSync(path.join(away, year, `${month}${day}-日報.txt`)), true);
  });
});
