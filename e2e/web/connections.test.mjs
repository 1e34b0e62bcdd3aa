// The web shell under slow and greedy clients: connections that send their head slowly, or
// nothing, never keep a call from being answered, nor the server from stopping.
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';

import { eventually, makeHome, startWebShell } from './web_shell.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One raw connection; `closed` settles when the server ends it, with what it sent first, and
// `received()` tells what it has sent so far.
function connect(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const received = [];
    socket.on('data', (chunk) => received.push(chunk));
    const closed = new Promise((done) => {
      socket.on('error', () => {});
      socket.on('close', () => done(Buffer.concat(received).toString('utf8')));
    });
    socket.once('connect', () => resolve({ socket, closed, received: () => Buffer.concat(received).toString('utf8') }));
    socket.once('error', reject);
  });
}

// Sends `text` a byte every `everyMs` until it is all sent or the server has closed.
async function trickle(connection, text, everyMs) {
  let open = true;
  connection.closed.then(() => (open = false));
  for (let i = 0; i < text.length && open; i++) {
    connection.socket.write(text[i]);
    await sleep(everyMs);
  }
  return open;
}

function call(port, token, method, { timeoutMs = 10000, agent = false } = {}) {
  return new Promise((resolve, reject) => {
    const body = '[]';
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method: 'POST',
        path: `/api/call/${method}`,
        agent,
        headers: {
          Host: `127.0.0.1:${port}`,
          'Content-Type': 'application/json',
          'X-Tomeliq-Token': token,
          'Content-Length': Buffer.byteLength(body),
        },
      },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('utf8') }));
      },
    );
    req.setTimeout(timeoutMs, () => req.destroy(new Error(`no answer within ${timeoutMs} ms`)));
    req.on('error', reject);
    req.end(body);
  });
}

const slowHead = (port) => `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Slow-1: a\r\nX-Slow-2: b\r\nX-Slow-3: c\r\n\r\n`;

describe('web shell under slow clients', () => {
  let place;
  let shell;
  const held = [];

  before(async () => {
    place = makeHome();
    shell = await startWebShell(place);
  });
  after(async () => {
    for (const c of held) c.socket.destroy();
    await shell?.stop();
    place?.remove();
  });

  test('idle connections and slow heads, more than there are workers, do not hold up a call', { timeout: 60000 }, async () => {
    for (let i = 0; i < 100; i++) held.push(await connect(shell.port));
    const slow = [];
    for (let i = 0; i < 40; i++) {
      const c = await connect(shell.port);
      held.push(c);
      slow.push(trickle(c, slowHead(shell.port), 400));
    }
    await sleep(300);
    for (let i = 0; i < 5; i++) {
      const res = await call(shell.port, shell.token, 'GetTodayDate', { timeoutMs: 3000 });
      assert.equal(res.status, 200, res.body);
      assert.match(JSON.parse(res.body).result, /^\d{4}-\d{2}-\d{2}$/);
    }
    // The slow heads were cut at their deadline; none of them was served.
    const stillOpen = await Promise.all(slow);
    assert.deepEqual(stillOpen.filter(Boolean), []);
    for (const c of held.splice(0)) c.socket.destroy();
  });

  test('a head that is not whole within its deadline is closed unanswered', { timeout: 30000 }, async () => {
    const c = await connect(shell.port);
    const started = Date.now();
    // A byte every 200 ms would take 15 s for this head; each byte comes well within any
    // per-read timeout, so only a deadline on the whole head ends it.
    const stillOpen = await trickle(c, slowHead(shell.port), 200);
    assert.equal(stillOpen, false, 'the whole head went through');
    assert.equal(await c.closed, '');
    assert.ok(Date.now() - started < 10000);
  });

  test('a head that arrives in pieces within its deadline is answered', { timeout: 30000 }, async () => {
    const c = await connect(shell.port);
    const head = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${shell.port}\r\nConnection: close\r\n\r\n`;
    const pieces = [head.slice(0, 10), head.slice(10, 30), head.slice(30)];
    for (const piece of pieces) {
      c.socket.write(piece);
      await sleep(150);
    }
    assert.match(await c.closed, /^HTTP\/1\.1 200 /);
  });

  test('an idle connection is closed by the server', { timeout: 30000 }, async () => {
    const c = await connect(shell.port);
    const outcome = await Promise.race([c.closed.then(() => 'closed'), sleep(15000).then(() => 'still open')]);
    c.socket.destroy();
    assert.equal(outcome, 'closed');
  });

  test('past the cap on open connections a new one is refused, and served again once some close', { timeout: 60000 }, async () => {
    // Under a limit of 300 open files the cap is 300 less the 128 kept for the program.
    const capped = makeHome();
    const server = await startWebShell(capped, { launcher: ['prlimit', '--nofile=300:300', '--'] });
    const cap = 300 - 128;
    const open = [];
    try {
      for (let i = 0; i < cap; i++) open.push(await connect(server.port));
      await sleep(300);  // the server accepts them all
      // Reset as soon as it is accepted, which may come before or after the connect completes.
      const extra = net.connect(server.port, '127.0.0.1');
      const ended = new Promise((resolve) => {
        let sent = '';
        extra.on('data', (chunk) => (sent += chunk));
        extra.on('error', () => {});
        extra.on('close', () => resolve(`closed:${sent}`));
      });
      const outcome = await Promise.race([ended, sleep(5000).then(() => 'still open')]);
      extra.destroy();
      assert.equal(outcome, 'closed:');
      await assert.rejects(call(server.port, server.token, 'GetTodayDate', { timeoutMs: 5000 }));
      // The ones let in are still served.
      open[0].socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nConnection: close\r\n\r\n`);
      assert.match(await open[0].closed, /^HTTP\/1\.1 200 /);

      for (const c of open.splice(0, 16)) c.socket.destroy();
      await sleep(300);
      const res = await call(server.port, server.token, 'GetTodayDate', { timeoutMs: 5000 });
      assert.equal(res.status, 200);
    } finally {
      for (const c of open) c.socket.destroy();
      await server.stop();
      capped.remove();
    }
  });
});

describe('web shell stopping with slow clients open', () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    test(`${signal} ends it at once while idle, slow-head, slow-body and event-stream connections are open`, { timeout: 30000 }, async () => {
      const place = makeHome();
      const open = [];
      try {
        const shell = await startWebShell(place);
        const slowHeads = [];
        for (let i = 0; i < 4; i++) {
          const c = await connect(shell.port);
          open.push(c);
          slowHeads.push(trickle(c, slowHead(shell.port), 300));
        }
        // A caller with the token whose body stalls after its first bytes.
        const body = c => c.socket.write(
          `POST /api/call/GetConfig HTTP/1.1\r\nHost: 127.0.0.1:${shell.port}\r\nContent-Type: application/json\r\n` +
            `X-Tomeliq-Token: ${shell.token}\r\nContent-Length: 100\r\n\r\n[`,
        );
        const stalled = await connect(shell.port);
        open.push(stalled);
        body(stalled);
        // A page's event stream, which lasts as long as the page.
        const events = await connect(shell.port);
        open.push(events);
        events.socket.write(`GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:${shell.port}\r\nX-Tomeliq-Token: ${shell.token}\r\n\r\n`);
        for (let i = 0; i < 40; i++) open.push(await connect(shell.port));
        // The stream must be open before the signal, or there is nothing for the stop to end.
        await eventually(() => /event: connected/.test(events.received()), { timeoutMs: 10000, what: 'the event stream to open' });
        await sleep(300);

        const ended = await shell.stop(signal, 5000);
        assert.deepEqual(ended, { code: 0, signal: null });
        await Promise.all(open.map((c) => c.closed));
        assert.match(await events.closed, /^HTTP\/1\.1 200 [\s\S]*event: connected/);
        await Promise.all(slowHeads);
      } finally {
        for (const c of open) c.socket.destroy();
        place.remove();
      }
    });
  }
});
