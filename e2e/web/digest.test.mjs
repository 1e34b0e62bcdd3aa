// The digest of a month or a week in Chromium against the real backend: opened from the list
// and from a 月報, moved by months and weeks, its draft appended to the 月報 file, exported as
// a download and printed to PDF (its text read back with pdftotext).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey, windowsProgram } from './web_shell.mjs';

const put = (place, rel, text) => {
  const file = path.join(place.dataDir, rel);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
};

// January 2026 with one day of December before it: carried lines, a Shift_JIS report, a
// Markdown one on a holiday (成人の日, 12 January), and a CR LF 月報 with text of its own.
function seed(place) {
  put(place, '2025/1230-年末.txt', '- 継続案件\n');
  put(place, '2026/0105-定例.txt', '- 継続案件\n- 設計\n');
  // "- 継続案件\n- 設計\n- 試験" in code page 932.
  put(place, '2026/0106.txt', Buffer.from('2d208c7091b188c48c8f0a2d2090dd8c760a2d208e8e8cb1', 'hex'));
  put(place, '2026/0112-休日出勤.md', '# 障害対応\n**<復旧>** 済み\n');
  put(place, '2026/01-月報.txt', '1月の月報\r\n');
}

const dayHeadings = (page) => page.locator('#digest-days .digest-date').allTextContents();
const digestTitle = (page, text) => page.locator('#digest-title', { hasText: text }).waitFor();

async function openJanuary(page) {
  const january = page.locator('.month-group', { hasText: '2026年01月' });
  await january.locator('.month-digest-link').click();
  await digestTitle(page, '2026年01月');
  await page.locator('#digest-days .digest-day').first().waitFor();
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('the digest in a browser', () => {
  test('opens from the list and from a 月報, and moves by months and weeks', { timeout: 90000 }, async (t) => {
    const { page } = await openApp(browser, t, { seed });
    await openJanuary(page);
    assert.deepEqual(await dayHeadings(page), [
      '2026/01/05 (月) 定例',
      '2026/01/06 (火)',
      '2026/01/12 (月) 成人の日 休日出勤',
    ]);
    assert.equal(await page.locator('.digest-day[data-date="2026-01-06"] .digest-text').textContent(), '- 継続案件\n- 設計\n- 試験');
    assert.equal(await page.locator('.digest-day[data-date="2026-01-12"] .digest-text h1').textContent(), '障害対応');
    assert.equal(await page.locator('.digest-day[data-date="2026-01-12"] strong').textContent(), '<復旧>');
    // 元日 and the weekends are no working days; 7 January is one without a report.
    assert.equal(await page.locator('.digest-missing[data-date="2026-01-07"]').textContent(), '2026/01/07 (水) 未作成');
    assert.equal(await page.locator('.digest-missing[data-date="2026-01-01"]').count(), 0);
    assert.equal(await page.locator('.digest-missing[data-date="2026-01-10"]').count(), 0);

    await page.locator('#digest-prev').click();
    await digestTitle(page, '2025年12月');
    await page.locator('.digest-day[data-date="2025-12-30"]').waitFor();
    await page.locator('#digest-next').click();
    await page.locator('#digest-next').click();
    await digestTitle(page, '2026年02月');

    await page.locator('#digest-this-week').click();
    const today = localDateKey();
    await page.waitForFunction(
      (key) => document.getElementById('digest-from').value <= key && key <= document.getElementById('digest-to').value,
      today,
    );
    const thisWeek = await page.locator('#digest-from').inputValue();
    assert.equal(new Date(`${thisWeek}T00:00:00`).getDay(), 0, 'a week starts on Sunday');
    await page.locator('#digest-last-week').click();
    await page.waitForFunction((from) => document.getElementById('digest-to').value < from, thisWeek);
    await page.locator('#digest-next').click();
    await page.waitForFunction((from) => document.getElementById('digest-from').value === from, thisWeek);

    // Escape returns to the report that was open; from a 月報, its header opens its month.
    await page.keyboard.press('Escape');
    await page.locator('#digest').waitFor({ state: 'hidden' });
    await page.locator('#report-editor').waitFor();
    const january = page.locator('.month-group', { hasText: '2026年01月' });
    await january.locator('.monthly-item').click();
    await page.locator('#file-path-display', { hasText: '01-月報.txt' }).waitFor();
    await page.locator('#btn-month-digest').click();
    await digestTitle(page, '2026年01月');
    await page.locator('.digest-day').first().waitFor();
    assert.equal((await dayHeadings(page)).length, 3);
  });

  test('adds the draft to the 月報 file once, in its own line breaks', { timeout: 60000 }, async (t) => {
    const { page, place } = await openApp(browser, t, { seed });
    await openJanuary(page);
    const draft = '■ 01/05 (月) 定例\n- 設計\n\n■ 01/06 (火)\n- 試験\n\n■ 01/12 (月) 休日出勤\n# 障害対応\n**<復旧>** 済み';
    await page.locator('#digest-draft-preview', { hasText: '■ 01/12' }).waitFor();
    assert.equal(await page.locator('#digest-draft-preview').textContent(), draft);
    await page.locator('#btn-digest-draft').click();
    const monthly = path.join(place.dataDir, '2026', '01-月報.txt');
    const want = `1月の月報\r\n${draft.replaceAll('\n', '\r\n')}`;
    await eventually(() => readFileSync(monthly, 'utf8') === want, { what: 'the draft in the 月報 file' });
    await page.locator('.toast', { hasText: '2026年1月の月報に下書きを追加しました' }).waitFor();

    await page.locator('#btn-digest-draft').click();
    await page.locator('#btn-digest-draft', { hasText: '月報は既にこの下書きで終わっています' }).waitFor();
    assert.equal(readFileSync(monthly, 'utf8'), want, 'a second click adds nothing');
  });

  test('exports the period as a Markdown download', { timeout: 60000, skip: windowsProgram && 'the Windows program asks its save dialog' }, async (t) => {
    const { page } = await openApp(browser, t, { seed });
    await openJanuary(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btn-digest-export').click()]);
    assert.equal(download.suggestedFilename(), '日報_20260101-20260131.md');
    const file = artefact('digest-export.md');
    await download.saveAs(file);
    assert.equal(
      readFileSync(file, 'utf8'),
      '# 日報 2026/01/01〜2026/01/31\n\n' +
        '## 2026/01/05 (月) 定例\n\n- 継続案件\n- 設計\n\n' +
        '## 2026/01/06 (火)\n\n- 継続案件\n- 設計\n- 試験\n\n' +
        '## 2026/01/12 (月) 休日出勤\n\n# 障害対応\n**<復旧>** 済み\n',
    );
  });

  test('prints to PDF with every day\'s heading and none of the controls', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t, { seed });
    await openJanuary(page);
    const pdf = artefact('digest-print.pdf');
    await page.pdf({ path: pdf, format: 'A4' });
    const text = execFileSync('pdftotext', ['-raw', pdf, '-'], { encoding: 'utf8' });
    for (const heading of ['2026/01/05 (月) 定例', '2026/01/06 (火)', '2026/01/12 (月) 成人の日 休日出勤', '障害対応']) {
      assert.ok(text.includes(heading), `the PDF lacks ${heading}:\n${text}`);
    }
    for (const control of ['月報に下書きを追加', '書き出し', '今日の日報を開く']) {
      assert.ok(!text.includes(control), `the PDF shows ${control}`);
    }

    // The open report alone, from its own sheet.
    await page.keyboard.press('Escape');
    await page.locator('#report-editor').fill('印刷する本文\n二行目');
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    const single = artefact('report-print.pdf');
    await page.pdf({ path: single, format: 'A4' });
    const report = execFileSync('pdftotext', ['-raw', single, '-'], { encoding: 'utf8' });
    assert.match(report, /印刷する本文\s+二行目/);
    assert.ok(!report.includes('全文検索'), 'the sidebar is not printed');
  });
});
