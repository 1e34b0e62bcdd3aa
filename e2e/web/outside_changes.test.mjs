// Changes the page did not make itself: another tab of the same shell, another program
// writing the data folder, another process on the same folder. Real backend, real Chromium.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser } from './browser.mjs';
import { localDateKey, makeHome, startWebShell } from './web_shell.mjs';

const today = localDateKey();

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
    assert.ok(today);
  });
});
