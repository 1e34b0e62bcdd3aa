// Runs the desktop bridge script in a fresh JavaScript context with a fake message handler
// and checks what the page sees. Usage: node --test bridge_script_test.mjs (PRINT_BRIDGE_SCRIPT
// names the program that prints the script).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import vm from 'node:vm';

const printer = process.env.PRINT_BRIDGE_SCRIPT;
const output = execFileSync(printer, ['tok3n', 'GetConfig', 'SaveReport', 'Bad");globalThis.pwned=1;//'], {
  encoding: 'utf8',
});
const [script, beforeCloseBody] = output.split('\n//--before-close--\n');

// A page context: `answer(text)` decides what the shell replies to each posted message.
function loadPage({ origin = { protocol: 'tomeliq:', host: 'app' }, subframe = false, answer } = {}) {
  const posted = [];
  const listeners = [];
  const window = { addEventListener: (type, fn, capture) => listeners.push({ type, fn, capture }) };
  const press = () => listeners.filter((l) => l.type === 'keydown').forEach((l) => l.fn({}));
  window.top = subframe ? {} : window;
  window.webkit = {
    messageHandlers: {
      tomeliq: {
        postMessage(text) {
          posted.push(text);
          return Promise.resolve().then(() => answer(text));
        },
      },
    },
  };
  const context = vm.createContext({ window, location: origin, Error, JSON, Promise, Object, setTimeout, Date, Number });
  vm.runInContext(script, context);
  const runBeforeClose = (keysSent = 0) => {
    context.keysSent = keysSent;
    return vm.runInContext(`(async () => { ${beforeCloseBody} })()`, context);
  };
  return { window, posted, context, runBeforeClose, press, listeners };
}

test('defines only the given methods, and nothing the page can replace', () => {
  const { window, context } = loadPage({ answer: () => 'Rnull' });
  assert.deepEqual(Object.keys(window.tomeliq.App).sort(), ['GetConfig', 'SaveReport']);
  assert.equal(context.pwned, undefined);
  assert.throws(() => { window.tomeliq = null; }, TypeError);
  assert.throws(() => { window.tomeliq.App.GetConfig = null; }, TypeError);
  assert.throws(() => { window.tomeliq.App.Extra = () => 1; }, TypeError);
  assert.equal(typeof window.tomeliq.App.GetConfig, 'function');
});

test('each call posts one message: token, method, JSON arguments', async () => {
  const { window, posted } = loadPage({ answer: () => 'Rnull' });
  await window.tomeliq.App.SaveReport('daily', 2026, 1, 5, 'line\nnext "quoted"', undefined);
  await window.tomeliq.App.GetConfig();
  assert.deepEqual(posted, ['tok3n\nSaveReport\n["daily",2026,1,5,"line\\nnext \\"quoted\\"",null]', 'tok3n\nGetConfig\n[]']);
});

test('answers decode to the value or to an Error with exactly the backend text', async () => {
  const rows = [
    { answer: 'R{"zeta":1,"alpha":{"b":2,"a":3}}', value: { zeta: 1, alpha: { b: 2, a: 3 }, }, keys: ['zeta', 'alpha'] },
    { answer: 'R"2026-01-05"', value: '2026-01-05' },
    { answer: 'Rnull', value: null },
    { answer: 'R[1,2]', value: [1, 2] },
    { answer: 'E日付の形式が正しくありません (2026-1-05): bad', error: '日付の形式が正しくありません (2026-1-05): bad' },
    { answer: 'E', error: '' },
    { answer: 42, error: 'unexpected answer from the window shell' },
  ];
  for (const row of rows) {
    const { window } = loadPage({ answer: () => row.answer });
    const promise = window.tomeliq.App.GetConfig();
    if ('error' in row) {
      const err = await promise.then(() => assert.fail(`no rejection for ${row.answer}`), (e) => e);
      assert.ok(err instanceof Error, String(row.answer));
      assert.equal(err.message, row.error);
      assert.equal(String(err), row.error === '' ? 'Error' : `Error: ${row.error}`);
    } else {
      const value = await promise;
      assert.deepEqual(value, row.value);
      if (row.keys) assert.deepEqual(Object.keys(value), row.keys);
    }
  }
});

test('a refused message and an argument that cannot be sent both reject, never throw', async () => {
  const { window } = loadPage({ answer: () => Promise.reject(new Error('refused: the call did not come from the app\'s page')) });
  await assert.rejects(window.tomeliq.App.GetConfig(), { message: 'refused: the call did not come from the app\'s page' });
  const looped = {};
  looped.self = looped;
  const pending = window.tomeliq.App.SaveReport(looped);
  // The page's promises come from its own realm: check the shape, not the class.
  assert.equal(typeof pending.then, 'function');
  await assert.rejects(pending, (err) => /circular/.test(err.message));
});

test('no bridge on another origin or in a frame', () => {
  const rows = [
    { origin: { protocol: 'https:', host: 'example.com' } },
    { origin: { protocol: 'tomeliq:', host: 'app.example.com' } },
    { origin: { protocol: 'file:', host: '' } },
    { subframe: true },
  ];
  for (const row of rows) {
    const { window } = loadPage({ ...row, answer: () => 'Rnull' });
    assert.equal(window.tomeliq, undefined, JSON.stringify(row));
  }
});

test('closing waits for every before-close function, even when one fails', async () => {
  const { window, runBeforeClose } = loadPage({ answer: () => 'Rnull' });
  const done = [];
  window.tomeliq.onBeforeClose(() => new Promise((resolve) => setTimeout(() => { done.push('slow'); resolve(); }, 30)));
  window.tomeliq.onBeforeClose(() => { throw new Error('broken'); });
  window.tomeliq.onBeforeClose(async () => { done.push('async'); throw new Error('rejected'); });
  window.tomeliq.onBeforeClose('not a function');
  assert.equal(await runBeforeClose(), true);
  assert.deepEqual(done.sort(), ['async', 'slow']);
});

test('closing a page that registered nothing finishes at once', async () => {
  const { runBeforeClose } = loadPage({ answer: () => 'Rnull' });
  assert.equal(await runBeforeClose(), true);
});

test('closing first waits for the keys the window already sent to reach the page', async () => {
  const { window, runBeforeClose, press, listeners } = loadPage({ answer: () => 'Rnull' });
  assert.ok(listeners.some((l) => l.type === 'keydown' && l.capture === true));
  const order = [];
  window.tomeliq.onBeforeClose(async () => { order.push('flush'); });
  press();
  const closing = runBeforeClose(3);
  setTimeout(() => { order.push('key'); press(); }, 30);
  setTimeout(() => { order.push('key'); press(); }, 60);
  await closing;
  assert.deepEqual(order, ['key', 'key', 'flush']);
});

test('keys that never arrive hold the close back only for a while', { timeout: 10000 }, async () => {
  const { window, runBeforeClose } = loadPage({ answer: () => 'Rnull' });
  let flushed = false;
  window.tomeliq.onBeforeClose(async () => { flushed = true; });
  const start = Date.now();
  await runBeforeClose(5);
  const waited = Date.now() - start;
  assert.ok(flushed);
  assert.ok(waited >= 2900, `waited only ${waited} ms`);
});
