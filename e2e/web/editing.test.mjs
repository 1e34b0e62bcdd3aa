// Editing as a user meets it in Chromium: the undo history of typing and around Tab, the header at the
// window's smallest size, the month list's mark, the emoji on the buttons, and text composed
// by an input method (driven through the DevTools protocol, as an IME drives the engine).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artefact, openApp } from './app_page.mjs';
import { launchBrowser } from './browser.mjs';
import { eventually, localDateKey } from './web_shell.mjs';

const today = localDateKey();
const [year, month, day] = today.split('-');
const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

// Today's report under `name` (without the folder), holding `text`.
const seedToday = (name, text) => (place) => {
  mkdirSync(path.join(place.dataDir, year), { recursive: true });
  writeFileSync(path.join(place.dataDir, year, name), text);
};

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const editorValue = (page) => page.locator('#report-editor').inputValue();

describe('editing in a browser', () => {
  test('Tab over a selection is undone and redone like any edit', { timeout: 60000 }, async (t) => {
    const original = 'one\ntwo\nthree\nfour';
    const file = `${month}${day}-日報.txt`;
    const { place, page } = await openApp(browser, t, { seed: seedToday(file, original) });
    const editor = page.locator('#report-editor');
    await editor.click();
    await editor.evaluate((el) => el.setSelectionRange(0, 'one\ntwo\nthree'.length));
    await page.keyboard.press('Tab');
    assert.equal(await editorValue(page), '    \nfour');
    await page.keyboard.press('Control+z');
    assert.equal(await editorValue(page), original);
    await page.keyboard.press('Control+Shift+z');
    assert.equal(await editorValue(page), '    \nfour');
    await page.keyboard.press('Control+z');
    assert.equal(await editorValue(page), original);
    await eventually(() => read(path.join(place.dataDir, year, file)) === original, { what: 'the undone text on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
  });

  test('Tab between typing is undone alone, keeping the typing on both sides', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    await page.locator('#report-editor').click();
    await page.keyboard.type('abc');
    await page.keyboard.press('Tab');
    await page.keyboard.type('de');
    assert.equal(await editorValue(page), 'abc    de');
    await page.keyboard.press('Control+z');
    assert.equal(await editorValue(page), 'abc    ');
    await page.keyboard.press('Control+z');
    assert.equal(await editorValue(page), 'abc');
    await page.keyboard.press('Control+y');
    assert.equal(await editorValue(page), 'abc    ');
    const file = path.join(place.dataDir, year, `${month}${day}-日報.txt`);
    await eventually(() => read(file) === 'abc    ', { what: 'the redone Tab on disk' });
    assert.match(await page.locator('#char-count').textContent(), /^7文字/);
  });

  // What each Ctrl+Z leaves after typing through the keyboard, in the app's editor and in a
  // bare textarea of the same browser: the page must not split the typing the browser groups.
  const undoCases = [
    { name: 'one run of keys', keys: [{ type: '本日は顧客訪問 and review' }] },
    // The autosave in the pause writes the status line while the typing is still open.
    { name: 'across an autosave', keys: [{ type: '本日は顧客訪問 and ' }, { pause: 1500 }, { type: 'review' }] },
  ];
  const undoSteps = async (page, selector, keys) => {
    await page.locator(selector).click();
    for (const key of keys) {
      if (key.type) await page.keyboard.type(key.type);
      else await page.waitForTimeout(key.pause);
    }
    const left = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Control+z');
      left.push(await page.locator(selector).inputValue());
    }
    return left;
  };
  for (const { name, keys } of undoCases) {
    test(`typing undone as the browser groups it: ${name}`, { timeout: 60000 }, async (t) => {
      const bare = await browser.newPage();
      t.after(() => bare.close());
      await bare.setContent('<textarea id="bare"></textarea>');
      const expected = await undoSteps(bare, '#bare', keys);
      // The browser takes the Latin words back as one step, then the Japanese character by character.
      assert.equal(expected[0], '本日は顧客訪問');
      const { place, page } = await openApp(browser, t);
      assert.deepEqual(await undoSteps(page, '#report-editor', keys), expected);
      const file = path.join(place.dataDir, year, `${month}${day}-日報.txt`);
      await eventually(() => read(file) === expected.at(-1), { what: 'the undone text on disk' });
    });
  }

  test('only the open file is marked when two files claim its date', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t, {
      seed: (place) => {
        seedToday(`${month}${day}.txt`, '無題の分')(place);
        seedToday(`${month}${day}-開発作業.txt`, '開発の分')(place);
      },
    });
    const shown = await page.locator('#file-path-display').textContent();
    const active = page.locator('#month-list .nav-item.active');
    // The month list may come after the header, on a slow machine (wine) well after.
    await active.first().waitFor();
    assert.equal(await active.count(), 1);
    assert.equal(await active.getAttribute('title'), shown);
    assert.equal(await page.locator('#month-list .nav-item:not(.monthly-item)').count(), 2);
  });

  // The header's controls, each as a box on the page.
  async function headerBoxes(page) {
    return page.evaluate(() => {
      const ids = ['doc-badge', 'doc-date-label', 'doc-title-input', 'btn-copy-monthly', 'btn-ext-txt', 'btn-mode-preview'];
      const header = document.querySelector('.editor-header').getBoundingClientRect();
      const boxes = {};
      for (const id of ids) {
        const el = document.getElementById(id);
        if (el.offsetParent === null) continue;
        const r = el.getBoundingClientRect();
        boxes[id] = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      }
      return { header: { left: header.left, top: header.top, right: header.right, bottom: header.bottom }, boxes };
    });
  }

  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5
    && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

  test('the header wraps at the smallest window instead of overlapping', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t, { viewport: { width: 800, height: 540 } });
    for (const ext of ['txt', 'md']) {
      if (ext === 'md') {
        await page.locator('#btn-ext-md').click();
        await page.locator('#preview-toggle-group').waitFor({ state: 'visible' });
      }
      const { header, boxes } = await headerBoxes(page);
      await page.screenshot({ path: artefact(`header-800x540-${ext}.png`) });
      const names = Object.keys(boxes);
      for (const [i, a] of names.entries()) {
        const box = boxes[a];
        assert.ok(box.left >= header.left && box.right <= header.right + 0.5, `${ext}: ${a} leaves the header: ${JSON.stringify({ box, header })}`);
        for (const b of names.slice(i + 1)) {
          assert.ok(!overlap(box, boxes[b]), `${ext}: ${a} overlaps ${b}: ${JSON.stringify([box, boxes[b]])}`);
        }
      }
    }
  });

  test('the emoji on the buttons are drawn by a colour emoji font', { timeout: 60000 }, async (t) => {
    const { page } = await openApp(browser, t);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    for (const selector of ['#btn-open-folder', '#btn-copy-monthly span']) {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      const families = fonts.map((f) => f.familyName);
      assert.ok(families.includes('Noto Color Emoji'), `${selector} is drawn with ${JSON.stringify(families)}`);
    }
  });
});

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

describe('input-method composition in a browser', () => {
  // The year folder's names, polled throughout, and a composer on the page's engine.
  async function composingSession(t, page, yearDir) {
    const seen = new Set(readdirSync(yearDir));
    const watch = setInterval(() => readdirSync(yearDir).forEach((n) => seen.add(n)), 20);
    t.after(() => clearInterval(watch));
    const cdp = await page.context().newCDPSession(page);
    return {
      seen,
      show: (text) => cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length }),
      commit: (text) => cdp.send('Input.insertText', { text }),
    };
  }

  test('the report is not saved until the composition ends', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const report = path.join(place.dataDir, year, `${month}${day}-日報.txt`);
    const ime = await composingSession(t, page, path.join(place.dataDir, year));
    await page.locator('#report-editor').click();
    for (const shown of ['ｎ', 'にｋ', 'にっぽう']) {
      await ime.show(shown);
      await pause(800);
    }
    assert.equal(await page.locator('#report-editor').inputValue(), 'にっぽう');
    assert.equal(read(report), '', 'saved mid-composition');
    assert.equal(await page.locator('#save-status').textContent(), '未保存');
    await ime.commit('日報');
    await eventually(() => read(report) === '日報', { what: 'the committed text on disk' });
    await page.locator('#save-status', { hasText: '保存済み' }).waitFor();
  });

  test('the file is not renamed until the title\'s composition ends', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const ime = await composingSession(t, page, path.join(place.dataDir, year));
    await page.locator('#doc-title-input').click();
    await page.keyboard.press('Control+a');
    for (const shown of ['ｔ', 'ていれい', '懐疑']) {
      await ime.show(shown);
      await pause(1000);
    }
    assert.deepEqual([...ime.seen].sort(), [`${month}${day}-日報.txt`], 'renamed mid-composition');
    await ime.commit('定例');
    await eventually(() => existsSync(path.join(place.dataDir, year, `${month}${day}-定例.txt`)), { what: 'the file renamed to the committed title' });
    await pause(100);
    assert.deepEqual([...ime.seen].sort(), [`${month}${day}-定例.txt`, `${month}${day}-日報.txt`]);
  });

  test('a switch of report mid-composition saves the text as it stands', { timeout: 60000 }, async (t) => {
    const { place, page } = await openApp(browser, t);
    const cdp = await page.context().newCDPSession(page);
    await page.locator('#report-editor').click();
    await cdp.send('Input.imeSetComposition', { text: 'にっぽう', selectionStart: 4, selectionEnd: 4 });
    await page.locator('#date-picker').fill('2020-03-04');
    await page.locator('#btn-open-date').click();
    await page.locator('#file-path-display', { hasText: '2020/0304' }).waitFor();
    assert.equal(read(path.join(place.dataDir, year, `${month}${day}-日報.txt`)), 'にっぽう');
  });
});

