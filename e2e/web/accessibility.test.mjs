// The page for assistive technology, in Chromium against the real backend: axe-core finds no
// violation of impact serious or critical in six states of the page (main, preview, search
// results, settings, history, find bar).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey } from './web_shell.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const [year, month, day] = localDateKey().split('-');
const todayFile = (dataDir) => path.join(dataDir, year, `${month}${day}-定例.md`);
const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

/** The violations of impact serious or critical on the page as it stands, one line each. */
export async function seriousViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  // No colour is measured halfway through a transition.
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => !(a instanceof CSSTransition) || a.playState !== 'running'),
  );
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => `${n.target.join(' ')} (${(n.any[0] ?? n.all[0] ?? n.none[0])?.message ?? ''})`),
    }));
  });
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.impact} ${v.id}: ${v.nodes.slice(0, 5).join(', ')}${v.nodes.length > 5 ? ` (+${v.nodes.length - 5})` : ''}`);
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe('the page for assistive technology', () => {
  test('has no serious or critical violation in six states', { timeout: 120000 }, async (t) => {
    const { place, page } = await openApp(browser, t, {
      seed: (p) => {
        mkdirSync(path.join(p.dataDir, year), { recursive: true });
        writeFileSync(todayFile(p.dataDir), '# 今日\n\n- 朝会\n- **設計**レビュー\n');
        writeFileSync(path.join(p.dataDir, year, `${month}-月報.md`), '# 月報\n');
      },
    });
    const found = {};
    const file = todayFile(place.dataDir);

    found.main = await seriousViolations(page);

    await page.locator('#btn-mode-preview').click();
    await page.locator('#markdown-preview h1').waitFor();
    found.preview = await seriousViolations(page);
    await page.locator('#btn-mode-edit').click();

    await page.locator('#search-input').fill('朝会');
    await page.locator('#search-results .search-hit').first().waitFor();
    found.search = await seriousViolations(page);
    await page.locator('#search-input').press('Escape');

    await page.locator('#btn-open-settings').click();
    await page.locator('#settings-modal:not(.hidden)').waitFor();
    found.settings = await seriousViolations(page);
    await page.locator('#btn-cancel-settings').click();

    // A saved edit: the session's first write keeps the text before it as a version.
    await page.locator('#report-editor').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('帰宅。');
    await eventually(() => read(file)?.endsWith('帰宅。'), { what: 'the edit on disk' });
    await page.locator('#btn-history').click();
    await page.locator('#history-list .history-item').first().click();
    await page.locator('#history-left .diff-line').first().waitFor();
    found.history = await seriousViolations(page);
    await page.locator('#btn-close-history').click();

    await page.locator('#report-editor').click();
    await page.keyboard.press('Control+f');
    await page.locator('#find-input').fill('朝会');
    await page.locator('#find-count', { hasText: '1/1' }).waitFor();
    // The match is selected: the copy button takes its colours for a selection only on the
    // editor's select event, which comes after the count.
    await page.locator('#btn-copy-monthly.has-selection').waitFor();
    found.findBar = await seriousViolations(page);

    assert.deepEqual(found, { main: [], preview: [], search: [], settings: [], history: [], findBar: [] });
  });
});
