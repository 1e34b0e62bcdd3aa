// One start of the app on a fresh home, with the page open on it in a browser context of
// its own; everything is stopped and removed when the test ends.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { makeHome, startWebShell } from './web_shell.mjs';

// Where tests leave pictures worth a look (the build's e2e folder under ctest).
export const artefactDir = process.env.TOMELIQ_E2E_ARTEFACTS || path.resolve('artifacts');

export function artefact(name) {
  mkdirSync(artefactDir, { recursive: true });
  return path.join(artefactDir, name);
}

// `launcher` runs the server through another program (startWebShell); `opened` false does not
// wait for a report to open, for a start that shows a bar instead.
export async function openApp(
  browser,
  t,
  { seed, viewport = { width: 1120, height: 760 }, env, launcher = [], opened = true } = {},
) {
  const place = makeHome();
  if (seed) seed(place);
  const shell = await startWebShell(place, { env, launcher });
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (err) => pageErrors.push(String(err)));
  t.after(async () => {
    await context.close();
    await shell.stop();
    place.remove();
    assert.deepEqual(pageErrors, [], 'the page threw');
  });
  await page.goto(shell.url);
  if (!opened) return { place, shell, page };
  await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 10000 });
  // The start's open ends by putting the focus in the editor, after the month list: a key sent
  // before that (Ctrl+Shift+F) would have its field's focus taken away.
  await page.waitForFunction(() => document.activeElement?.id === 'report-editor', null, { timeout: 10000 });
  return { place, shell, page };
}

// Holds the page's saves until the function this answers is called: what happens first is then
// the test's to say, not the autosave timer's on a loaded machine.
export async function holdSaves(page) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route('**/api/call/SaveReportChecked', async (route) => {
    await released;
    await route.continue();
  });
  return release;
}
