// Changes the page did not make itself: another tab of the same shell, another program
// writing the data folder, another process on the same folder. Real backend, real Chromium.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, holdSaves } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey, makeHome, startWebShell, windowsProgram } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
// A shell command, as another program would change the folder.
const sh = (script) => execFileSync('sh', ['-c', script]);
const todayFile = (place, title = '日報') => path.join(place.dataDir, year, `${month}${day}-${title}.txt`);
// A textarea's text is its value, which hasText does not see.
const editorShows = (page, text) =>
  page.waitForFunction((t) => document.getElementById('report-editor').value === t, text, { timeout: 5000 });
const q = (p) => `'${p.replace(/'/g, "'\\''")}'`;

const holds = (file, text) => () => existsSync(file) && readFileSync(file, 'utf8') === text;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// One shell on a fresh home; `tabs` pages open on it, each in a context of its own.
async function openTabs(t, tabs = 2, { place = makeHome(), shell } = {}) {
  const own = !shell;
  if (own) shell = await startWebShell(place);
  const pages = [];
  const pageErrors = [];
  for (let i = 0; i < tabs; i++) {
    const context = await browser.newContext({ viewport: { width: 1120, height: 760 } });
    const page = await context.newPage();
    page.on('pageerror', (err) => pageErrors.push(String(err)));
    t.after(() => context.close());
    await page.goto(shell.url);
    await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 10000 });
    pages.push(page);
  }
  if (own) {
    t.after(async () => {
      await shell.stop();
      place.remove();
      assert.deepEqual(pageErrors, [], 'a page threw');
    });
  }
  return { place, shell, pages };
}

describe('changes from outside the page', () => {
  test('a font changed in one tab is applied in the other', { timeout: 60000 }, async (t) => {
    const { pages } = await openTabs(t);
    const [a, b] = pages;
    const before = await b.locator('#font-size-value').textContent();
    await a.locator('#btn-font-inc').click();
    await a.locator('#btn-font-inc').click();
    const want = `${Number.parseInt(before, 10) + 2}px`;
    await b.locator('#font-size-value', { hasText: want }).waitFor({ timeout: 5000 });
    assert.equal(await a.locator('#font-size-value').textContent(), want);
  });

  test('two tabs on one report: the second sees the first one\'s text, and nothing is lost', { timeout: 60000 }, async (t) => {
    const { place, pages } = await openTabs(t);
    const [a, b] = pages;
    await a.locator('#report-editor').fill('タブAの本文');
    await editorShows(b, 'タブAの本文');
    assert.equal(await b.locator('#change-bar').isHidden(), true);
    // Both edit now: B's save meets A's write and shows the bar instead of overwriting it.
    const file = todayFile(place);
    const releaseB = await holdSaves(b);
    await a.locator('#report-editor').fill('タブAの二回目');
    await b.locator('#report-editor').fill('タブBの本文');
    await eventually(holds(file, 'タブAの二回目'), { timeoutMs: 10000, what: "A's save" });
    releaseB();
    await b.locator('#change-bar').waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(readFileSync(file, 'utf8'), 'タブAの二回目');
    await b.locator('#btn-change-keep-mine').click();
    await b.locator('#change-bar').waitFor({ state: 'hidden', timeout: 5000 });
    assert.equal(readFileSync(file, 'utf8'), 'タブBの本文');
    const copies = readdirSync(path.dirname(file)).filter((n) => n.includes('.conflict-'));
    assert.equal(copies.length, 1);
    assert.equal(readFileSync(path.join(path.dirname(file), copies[0]), 'utf8'), 'タブAの二回目');
  });

  test('a shell command changes the open report: clean takes it, dirty asks', { timeout: 60000 }, async (t) => {
    const { place, pages } = await openTabs(t, 1);
    const [page] = pages;
    const file = todayFile(place);
    sh(`printf '外で書いた' > ${q(file)}`);
    await editorShows(page, '外で書いた');
    // Typed, not yet saved: the outside write comes first, whenever the autosave runs.
    const releaseSaves = await holdSaves(page);
    await page.locator('#report-editor').fill('画面で書いている');
    sh(`printf 'もう一度外で' > ${q(file)}`);
    releaseSaves();
    await page.locator('#change-bar').waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(await page.locator('#report-editor').inputValue(), '画面で書いている');
    await page.waitForTimeout(1000);
    assert.equal(readFileSync(file, 'utf8'), 'もう一度外で', 'autosave waits for the choice');
    await page.locator('#btn-change-compare').click();
    // Line by line, the lines of one side only marked.
    assert.deepEqual(await page.locator('#compare-mine .diff-removed').allTextContents(), ['画面で書いている']);
    assert.deepEqual(await page.locator('#compare-disk .diff-added').allTextContents(), ['もう一度外で']);
    await page.screenshot({ path: artefact('conflict-compare.png') });
    // Escape closes the comparison only; the choice is still to be made.
    await page.keyboard.press('Escape');
    await page.locator('#change-compare').waitFor({ state: 'hidden' });
    assert.equal(await page.locator('#change-bar').isVisible(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'report-editor');
    await page.locator('#btn-change-take-disk').click();
    await page.locator('#change-bar').waitFor({ state: 'hidden' });
    assert.equal(await page.locator('#report-editor').inputValue(), 'もう一度外で');
    const copies = readdirSync(path.dirname(file)).filter((n) => n.includes('.conflict-'));
    assert.equal(readFileSync(path.join(path.dirname(file), copies[0]), 'utf8'), '画面で書いている');
  });

  // A slow disk: the file is written at once, its answer comes late, and meanwhile the next
  // autosave goes out on the version before it.
  test('a save answered late is no change made elsewhere for the save after it', { timeout: 60000 }, async (t) => {
    const { place, pages } = await openTabs(t, 1);
    const [page] = pages;
    const file = todayFile(place);
    // The first answer is held until the next save has been answered (or 5 s have passed).
    let saves = 0;
    let nextAnswered;
    const next = new Promise((resolve) => (nextAnswered = resolve));
    await page.route('**/api/call/SaveReportChecked', async (route) => {
      const first = saves++ === 0;
      const response = await route.fetch();
      if (first) await Promise.race([next, new Promise((resolve) => setTimeout(resolve, 5000))]);
      await route.fulfill({ response });
      if (!first) nextAnswered();
    });
    await page.locator('#report-editor').fill('一回目');
    await eventually(holds(file, '一回目'), { timeoutMs: 10000, what: 'the first save on disk' });
    await page.locator('#report-editor').fill('一回目と二回目');
    await eventually(holds(file, '一回目と二回目'), { timeoutMs: 10000, what: 'the second save on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor({ timeout: 10000 });
    assert.equal(await page.locator('#change-bar').isHidden(), true, 'the page took its own write for another\'s');
  });

  test('a rename, a deletion and a new file by shell commands', { timeout: 60000 }, async (t) => {
    const { place, pages } = await openTabs(t, 1);
    const [page] = pages;
    const file = todayFile(place);
    const renamed = todayFile(place, '外部変更');
    sh(`mv ${q(file)} ${q(renamed)}`);
    await page.waitForFunction(() => document.getElementById('doc-title-input').value === '外部変更', null, { timeout: 5000 });
    // The title field losing the focus must not rename it back.
    await page.locator('#doc-title-input').focus();
    await page.locator('#report-editor').focus();
    await page.waitForTimeout(500);
    assert.equal(existsSync(renamed), true);
    assert.equal(existsSync(file), false);

    sh(`rm ${q(renamed)}`);
    await page.locator('#change-bar', { hasText: '削除されました' }).waitFor({ timeout: 5000 });
    await page.locator('#report-editor').fill('消された後に書いた');
    await page.locator('#change-bar', { hasText: '作成し直しました' }).waitFor({ timeout: 5000 });
    assert.equal(readFileSync(renamed, 'utf8'), '消された後に書いた', 'made again under the name shown');

    const other = path.join(place.dataDir, year, `${month}${day === '01' ? '02' : '01'}-外で作成.txt`);
    sh(`printf 'x' > ${q(other)}`);
    await page.locator('#month-list .nav-title', { hasText: '外で作成' }).waitFor({ timeout: 5000 });
  });

  test('two web shells on one folder: the clean page takes the other\'s text, the dirty one asks', {
    timeout: 60000,
    skip: windowsProgram && 'the Windows program hands a second start on the same settings over to the first',
  }, async (t) => {
    const place = makeHome();
    const first = await openTabs(t, 1, { place, shell: await startWebShell(place) });
    const second = await openTabs(t, 1, { place, shell: await startWebShell(place) });
    t.after(async () => {
      await first.shell.stop();
      await second.shell.stop();
      place.remove();
    });
    const [a] = first.pages;
    const [b] = second.pages;
    await a.locator('#report-editor').fill('プロセス1');
    await editorShows(b, 'プロセス1');
    await b.locator('#btn-font-inc').click();
    const want = await b.locator('#font-size-value').textContent();
    await a.locator('#font-size-value', { hasText: want }).waitFor({ timeout: 5000 });

    // Both edit; A's save comes first, so B, on the other process, shows the bar instead of
    // writing. B takes A's text, and B's own is kept beside the report.
    const file = todayFile(place);
    const releaseB = await holdSaves(b);
    await a.locator('#report-editor').fill('プロセス1の二回目');
    await b.locator('#report-editor').fill('プロセス2の本文');
    await eventually(holds(file, 'プロセス1の二回目'), { timeoutMs: 10000, what: "A's save" });
    releaseB();
    await b.locator('#change-bar').waitFor({ state: 'visible', timeout: 10000 });
    assert.equal(readFileSync(file, 'utf8'), 'プロセス1の二回目');
    await b.waitForTimeout(1000);
    assert.equal(readFileSync(file, 'utf8'), 'プロセス1の二回目', 'B waits for the choice');
    assert.equal(await b.locator('#report-editor').inputValue(), 'プロセス2の本文');
    await b.locator('#btn-change-take-disk').click();
    await b.locator('#change-bar').waitFor({ state: 'hidden', timeout: 5000 });
    assert.equal(await b.locator('#report-editor').inputValue(), 'プロセス1の二回目');
    const copies = readdirSync(path.dirname(file)).filter((n) => n.includes('.conflict-'));
    assert.equal(copies.length, 1);
    assert.equal(readFileSync(path.join(path.dirname(file), copies[0]), 'utf8'), 'プロセス2の本文');
    assert.equal(readFileSync(file, 'utf8'), 'プロセス1の二回目');
    assert.equal(await a.locator('#change-bar').isHidden(), true);
  });
});
