// Two programs on one data folder: two tomeliq-web processes, a page on each, typing a line of
// the same length into one report at the same moment, round after round. Every typed line
// must end on disk or in a conflict copy, and the page whose line is not on disk says so.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey, makeHome, startWebShell } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
const rounds = 10;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

async function pageOn(t, shell) {
  const context = await browser.newContext({ viewport: { width: 1120, height: 760 } });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (err) => pageErrors.push(String(err)));
  t.after(async () => {
    await context.close();
    assert.deepEqual(pageErrors, [], 'a page threw');
  });
  await page.goto(shell.url);
  await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 10000 });
  return page;
}

// How a round ended on one page: its save went through (保存済み, no bar), or the bar says
// its text met another's.
async function outcome(page) {
  return eventually(
    () =>
      page.evaluate(() => {
        const bar = document.getElementById('change-bar');
        if (!bar.classList.contains('hidden')) return 'bar';
        return document.getElementById('save-status').textContent === '保存済み' ? 'saved' : '';
      }),
    { timeoutMs: 15000, what: 'the save or the bar' },
  );
}

describe('two programs on one folder', () => {
  test('same-length lines typed at once in two processes: none is lost unseen', { timeout: 240000 }, async (t) => {
    const place = makeHome();
    const first = await startWebShell(place);
    const second = await startWebShell(place);
    t.after(async () => {
      await first.stop();
      await second.stop();
      place.remove();
    });
    const pages = [await pageOn(t, first), await pageOn(t, second)];
    const file = path.join(place.dataDir, year, `${month}${day}-日報.txt`);
    const folder = path.dirname(file);
    const copies = () =>
      readdirSync(folder)
        .filter((n) => n.includes('.conflict-'))
        .map((n) => readFileSync(path.join(folder, n), 'utf8'));

    let bars = 0;
    for (let round = 1; round <= rounds; round++) {
      const lines = pages.map((_, i) => `第${String(round).padStart(2, '0')}回 プロセス${i + 1}の行`);
      // Both type at the same moment: each page's whole text becomes its line.
      await Promise.all(pages.map((page, i) => page.locator('#report-editor').fill(lines[i])));
      const ends = await Promise.all(pages.map(outcome));
      const onDisk = existsSync(file) ? readFileSync(file, 'utf8') : '';
      ends.forEach((end, i) => {
        if (end === 'saved') {
          assert.equal(onDisk, lines[i], `round ${round}: page ${i + 1} said 保存済み but its line is not on disk`);
        }
      });
      assert.ok(ends.includes('saved') || ends.includes('bar'), `round ${round}: ${ends}`);
      // The page that lost keeps its line beside the report and takes the disk's.
      for (const [i, page] of pages.entries()) {
        if (ends[i] !== 'bar') continue;
        bars++;
        await page.locator('#btn-change-take-disk').click();
        await page.locator('#change-bar').waitFor({ state: 'hidden', timeout: 5000 });
      }
      for (const [i, line] of lines.entries()) {
        const kept = readFileSync(file, 'utf8') === line || copies().includes(line);
        assert.ok(kept, `round ${round}: page ${i + 1}'s line is neither on disk nor in a conflict copy`);
      }
      // Both pages show the same text before the next round.
      const shown = readFileSync(file, 'utf8');
      for (const page of pages) {
        await page.waitForFunction((text) => document.getElementById('report-editor').value === text, shown, {
          timeout: 10000,
        });
      }
    }
    assert.ok(bars > 0, 'the two pages never met: the test proved nothing');
  });
});
