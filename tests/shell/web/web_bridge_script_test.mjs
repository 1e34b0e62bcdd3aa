// Runs the web page's bridge script in a fresh JavaScript context with a fake fetch and checks
// what the page sees. Usage: node --test web_bridge_script_test.mjs (PRINT_WEB_BRIDGE_SCRIPT
// names the program that prints the script).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import vm from 'node:vm';

const script = execFileSync(process.env.PRINT_WEB_BRIDGE_SCRIPT, ['GetConfig', 'SaveReport', 'Bad");globalThis.pwned=1;//'], {
  encoding: 'utf8',
});
const token = 'ab'.repeat(32);

// A page at `hash`: `answer(path, init)` decides what the fake fetch gives back.
function loadPage({ hash = `#token=${token}`, stored = null, answer }) {
  const requests = [];
  const listeners = [];
  const storage = new Map(stored === null ? [] : [['tomeliq.token', stored]]);
  const window = { addEventListener: (type, fn) => listeners.push({ type, fn }) };
  const context = vm.createContext({
    window,
    location: { hash, pathname: '/', search: '' },
    sessionStorage: { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => storage.set(k, v) },
    history: { state: null, replaceState: (state, title, url) => { context.replacedWith = url; } },
    fetch: async (path, init) => {
      requests.push({ path, init });
      return answer(path, init);
    },
    // The stream's retries wait on timers that must not keep the test running.
    setTimeout: (fn, ms) => setTimeout(fn, ms).unref(),
    // The fake stream below gives text already.
    TextDecoderStream: class {},
    TextEncoder, JSON, Promise, Object, Error, Map, console,
  });
  vm.runInContext(script, context);
  const fire = (type) => listeners.filter((l) => l.type === type).forEach((l) => l.fn({}));
  return { window, context, requests, storage, fire };
}

const json = (status, body) => ({ ok: status >= 200 && status < 300, status, json: async () => body });
// The event stream: refused, so the listener only retries; tests end before it does.
const calls = (reply) => (path, init) => (path === '/api/events' ? json(403, null) : reply(path, init));

test('takes the token from the address into the session, and defines only the given methods', () => {
  const { window, context, storage } = loadPage({ answer: calls(() => json(200, { result: null })) });
  assert.equal(storage.get('tomeliq.token'), token);
  assert.equal(context.replacedWith, '/', 'the token leaves the address');
  assert.deepEqual(Object.keys(window.tomeliq.App).sort(), ['GetConfig', 'SaveReport']);
  assert.equal(context.pwned, undefined);
  assert.throws(() => { window.tomeliq.App.GetConfig = null; }, TypeError);
  assert.throws(() => { 'use strict'; Object.defineProperty(window, 'tomeliq', { value: null }); }, TypeError);
});

test('each call posts its arguments with the token, and answers decode to the value or the exact error text', async () => {
  const rows = [
    { reply: () => json(200, { result: { zeta: 1, alpha: 2 } }), value: { zeta: 1, alpha: 2 } },
    { reply: () => json(200, {}), value: null },
    { reply: () => json(200, { error: '日付の形式が正しくありません' }), error: '日付の形式が正しくありません' },
    { reply: () => json(403, null), error: 'Tomeliq のサーバーが呼び出しを受け付けませんでした (HTTP 403)' },
    { reply: () => { throw new Error('refused'); }, error: 'Tomeliq のサーバーに接続できません: refused' },
  ];
  for (const row of rows) {
    const { window, requests } = loadPage({ stored: token, hash: '', answer: calls(row.reply) });
    const promise = window.tomeliq.App.SaveReport('daily', 2026, 1, 5, 'line\n"quoted"');
    if ('error' in row) {
      await assert.rejects(promise, (err) => err.message === row.error && String(err) === `Error: ${row.error}`);
    } else {
      assert.deepEqual(await promise, row.value);
    }
    const sent = requests.find((r) => r.path === '/api/call/SaveReport');
    assert.equal(sent.init.method, 'POST');
    assert.equal(sent.init.headers['X-Tomeliq-Token'], token);
    assert.equal(sent.init.body, '["daily",2026,1,5,"line\\n\\"quoted\\""]');
    assert.equal(sent.init.keepalive, false);
  }
});

test('pagehide starts every before-close function at once, a failing one included, and their saves outlive the page', async () => {
  const { window, requests, fire } = loadPage({ answer: calls(() => json(200, { result: null })) });
  const started = [];
  window.tomeliq.onBeforeClose(() => { started.push('first'); throw new Error('broken'); });
  window.tomeliq.onBeforeClose(() => { started.push('save'); return window.tomeliq.App.SaveReport('x'); });
  window.tomeliq.onBeforeClose(async () => { started.push('async'); throw new Error('rejected'); });
  window.tomeliq.onBeforeClose('not a function');
  fire('beforeunload');
  fire('pagehide');
  assert.deepEqual(started, ['first', 'save', 'async'], 'all started before pagehide returned');
  await new Promise((resolve) => setTimeout(resolve, 0));
  const save = requests.find((r) => r.path === '/api/call/SaveReport');
  assert.equal(save.init.keepalive, true);
});

test('events from the stream reach the functions given to on()', async () => {
  const frames = ['event: connected\ndata: {}\n\n', 'event: reports-changed\ndata: {"n":1}\n\nevent: other\ndata: [2]\n\n'];
  const stream = {
    pipeThrough: () => ({
      getReader: () => ({
        read: async () => (frames.length ? { value: frames.shift(), done: false } : new Promise(() => {})),
      }),
    }),
  };
  const { window, requests } = loadPage({
    answer: (path) => (path === '/api/events' ? { ok: true, status: 200, body: stream } : json(200, { result: null })),
  });
  const seen = [];
  window.tomeliq.on('reports-changed', (data) => seen.push(['reports-changed', data]));
  window.tomeliq.on('other', (data) => seen.push(['other', data]));
  window.tomeliq.on('other', () => { throw new Error('a failing listener'); });
  for (let i = 0; i < 20 && seen.length < 2; i++) await new Promise((resolve) => setTimeout(resolve, 5));
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [['reports-changed', { n: 1 }], ['other', [2]]]);
  assert.equal(requests[0].init.headers['X-Tomeliq-Token'], token);
});
