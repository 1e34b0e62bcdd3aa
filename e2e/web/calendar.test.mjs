// The sidebar's calendar and the day-to-day keys, in Chromium against the real backend: a
// click on a day without a report shows it, not yet written, with the carry-over and creates
// nothing until the first keystroke; Alt+← crosses a year; a holiday carries its name.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { localDateKey } from './web_shell.mjs';

const put = (place, rel, text) => {
  const file = path.join(place.dataDir, rel);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
};
const pad2 = (n) => String(n).padStart(2, '0');

async function openDate(page, key) {
  await page.locator('#date-picker').fill(key);
  await page.locator('#btn-open-date').click();
  const [, m, d] = key.split('-');
  await page.locator('#file-path-display', { hasText: `${m}${d}` }).waitFor();
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('the calendar in a browser', () => {
  test('browsing days creates no file; the first keystroke creates the day with the carry-over', { timeout: 60000 }, async (t) => {
    // A day of the month before today's, so the test holds on any date.
    const [y, m] = localDateKey().split('-').map(Number);
    const prev = m === 1 ? { year: y - 1, month: 12 } : { year: y, month: m - 1 };
    const mm = pad2(prev.month);
    const { page, place } = await openApp(browser, t, {
      seed: (p) => put(p, `${prev.year}/${mm}10-設計レビュー.txt`, '前の日の作業\n'),
    });
    const yearDir = path.join(place.dataDir, String(prev.year));
    await page.locator('#calendar-heading').waitFor();
    await page.locator('#btn-cal-prev').click();
    await page.locator('#calendar-heading', { hasText: `${prev.year}年${prev.month}月` }).waitFor();
    const seeded = page.locator(`#calendar [data-date="${prev.year}-${mm}-10"]`);
    assert.match((await seeded.getAttribute('class')) ?? '', /has-report/);

    // Three days looked at, by click and by Alt+↓: shown as not yet written, nothing made.
    for (const d of ['11', '13', '12']) {
      await page.locator(`#calendar [data-date="${prev.year}-${mm}-${d}"]`).click();
      await page.locator('#file-path-display', { hasText: `${mm}${d}-設計レビュー.txt` }).waitFor();
    }
    await page.keyboard.press('Alt+ArrowDown');
    await page.locator('#file-path-display', { hasText: `${mm}19-設計レビュー.txt` }).waitFor();
    await page.keyboard.press('Alt+ArrowUp');
    await page.locator('#file-path-display', { hasText: `${mm}12-設計レビュー.txt` }).waitFor();
    const editor = page.locator('#report-editor');
    assert.equal(await editor.inputValue(), '前の日の作業\n');
    assert.match((await editor.getAttribute('class')) ?? '', /unwritten/);
    await page.locator('#btn-create-report').waitFor();
    assert.equal(await page.locator('#save-status').textContent(), '未作成');
    await page.screenshot({ path: artefact('calendar-unwritten.png') });
    assert.deepEqual(readdirSync(yearDir), [`${mm}10-設計レビュー.txt`]);
    const day = page.locator(`#calendar [data-date="${prev.year}-${mm}-12"]`);
    assert.doesNotMatch((await day.getAttribute('class')) ?? '', /has-report/);

    // The first keystroke makes it, with the carry-over.
    await editor.click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('今日の作業');
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
    const created = path.join(yearDir, `${mm}12-設計レビュー.txt`);
    assert.equal(readFileSync(created, 'utf8'), '前の日の作業\n今日の作業');
    assert.doesNotMatch((await editor.getAttribute('class')) ?? '', /unwritten/);
    await page.waitForFunction(
      (key) => document.querySelector(`#calendar [data-date="${key}"]`)?.classList.contains('has-report'),
      `${prev.year}-${mm}-12`,
    );
    assert.deepEqual(readdirSync(yearDir).sort(), [`${mm}10-設計レビュー.txt`, `${mm}12-設計レビュー.txt`]);

    // The button makes a day as it stands.
    await page.locator(`#calendar [data-date="${prev.year}-${mm}-14"]`).click();
    await page.locator('#btn-create-report').click();
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
    assert.equal(readFileSync(path.join(yearDir, `${mm}14-設計レビュー.txt`), 'utf8'), '前の日の作業\n今日の作業');
    await page.locator('#calendar').screenshot({ path: artefact('calendar.png') });
    await page.screenshot({ path: artefact('calendar-page.png') });
  });

  test('Alt+← and Alt+→ cross a year boundary, Alt+↑ and Alt+↓ move a week', { timeout: 60000 }, async (t) => {
    const { page, place } = await openApp(browser, t, {
      seed: (p) => {
        put(p, '2020/1228-年末.txt', '年末の作業\n');
        put(p, '2021/0104-仕事始め.txt', '年始の作業\n');
      },
    });
    await openDate(page, '2021-01-04');
    await page.locator('#report-editor').click();
    await page.keyboard.press('End');
    await page.keyboard.type('追記');
    await page.keyboard.press('Alt+ArrowLeft');
    await page.locator('#file-path-display', { hasText: '1228-年末.txt' }).waitFor();
    await page.locator('#calendar-heading', { hasText: '2020年12月' }).waitFor();
    // The edit made just before the move was saved first.
    assert.equal(readFileSync(path.join(place.dataDir, '2021', '0104-仕事始め.txt'), 'utf8'), '年始の作業\n追記');

    await page.keyboard.press('Alt+ArrowRight');
    await page.locator('#file-path-display', { hasText: '0104-仕事始め.txt' }).waitFor();
    await page.keyboard.press('Alt+ArrowUp');
    await page.locator('#file-path-display', { hasText: '1228-年末.txt' }).waitFor();
    await page.keyboard.press('Alt+ArrowDown');
    await page.locator('#file-path-display', { hasText: '0104-仕事始め.txt' }).waitFor();
    await page.keyboard.press('Alt+ArrowDown');
    await page.locator('#file-path-display', { hasText: '0111-仕事始め.txt' }).waitFor();
    // Shown as the day would be made, not made.
    assert.equal(existsSync(path.join(place.dataDir, '2021', '0111-仕事始め.txt')), false);
  });

  test('a holiday is red and carries its name', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t, {
      seed: (p) => put(p, '2026/0511-定例.txt', '定例\n'),
    });
    await openDate(page, '2026-05-11');
    await page.locator('#calendar-heading', { hasText: '2026年5月' }).waitFor();
    const holiday = page.locator('#calendar [data-date="2026-05-06"]');
    await holiday.hover();
    assert.equal(await holiday.getAttribute('title'), 'こどもの日 振替休日');
    const colours = await page.evaluate(() => {
      const colour = (key) => getComputedStyle(document.querySelector(`#calendar [data-date="${key}"]`)).color;
      return { holiday: colour('2026-05-06'), sunday: colour('2026-05-10'), saturday: colour('2026-05-09'), weekday: colour('2026-05-07') };
    });
    assert.equal(colours.holiday, colours.sunday);
    assert.notEqual(colours.holiday, colours.weekday);
    assert.notEqual(colours.saturday, colours.weekday);
    assert.notEqual(colours.saturday, colours.holiday);
    assert.equal(await page.locator('#calendar [data-date="2026-05-07"]').getAttribute('title'), null);
  });
});
