// The web shell's refusals: each one runs nothing and leaves the data folder as it was.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { addressLine, eventually, makeHome, snapshotTree, startWebShell, windowsProgram } from './web_shell.mjs';

function send(port, { method = 'POST', path: target, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.setTimeout(30000, () => req.destroy(new Error('request timed out')));
    // A server that refuses before reading the body may close while we still write it.
    req.on('error', (err) => (err.code === 'EPIPE' || err.code === 'ECONNRESET' ? null : reject(err)));
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// For bodies the server refuses part-way: it answers and closes while we still write, which
// node:http reports as EPIPE without the answer, so this reads the raw reply instead.
function sendLarge(port, { method = 'POST', path: target, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const data = Buffer.from(body, 'utf8');
    const chunked = headers['Content-Length'] === undefined;
    let head = `${method} ${target} HTTP/1.1\r\n`;
    for (const [name, value] of Object.entries(headers)) head += `${name}: ${value}\r\n`;
    if (chunked) head += 'Transfer-Encoding: chunked\r\n';
    head += '\r\n';
    const received = [];
    let answered = false;
    socket.setTimeout(30000, () => socket.destroy(new Error('no answer within 30 s')));
    socket.on('data', (chunk) => {
      answered = true;
      received.push(chunk);
    });
    socket.on('error', (err) => (answered || err.code === 'EPIPE' || err.code === 'ECONNRESET' ? null : reject(err)));
    socket.on('close', () => {
      const text = Buffer.concat(received).toString('utf8');
      const [statusLine, ...headerLines] = text.slice(0, text.indexOf('\r\n\r\n')).split('\r\n');
      const parsed = {};
      for (const line of headerLines) parsed[line.slice(0, line.indexOf(':')).toLowerCase()] = line.slice(line.indexOf(':') + 1).trim();
      resolve({ status: Number(statusLine.split(' ')[1]), headers: parsed, body: text.slice(text.indexOf('\r\n\r\n') + 4) });
    });
    socket.write(head);
    const step = 1 << 20;
    let offset = 0;
    const pump = () => {
      while (!answered && !socket.destroyed && offset < data.length) {
        const piece = data.subarray(offset, offset + step);
        offset += piece.length;
        const framed = chunked ? Buffer.concat([Buffer.from(piece.length.toString(16) + '\r\n'), piece, Buffer.from('\r\n')]) : piece;
        if (!socket.write(framed)) return socket.once('drain', pump);
      }
      if (!answered && !socket.destroyed && offset >= data.length && chunked) socket.write('0\r\n\r\n');
    };
    pump();
  });
}

function corsHeaders(headers) {
  return Object.keys(headers).filter((name) => name.startsWith('access-control-'));
}

describe('web shell refusals', () => {
  let place;
  let shell;
  let good;
  const createsReport = JSON.stringify(['2030-06-15']);
  const createdFile = () => path.join(place.dataDir, '2030', '0615-日報.txt');

  before(async () => {
    place = makeHome();
    shell = await startWebShell(place);
    // The start makes the data folder, then the settings folder its watcher follows; both must
    // be there before a row compares the trees, or the start's own work looks like a refused call's.
    await eventually(() => existsSync(place.dataDir), { what: 'the data folder made at start' });
    await eventually(() => existsSync(path.dirname(place.configFile)), { what: 'the settings folder made at start' });
    good = {
      Host: `127.0.0.1:${shell.port}`,
      'Content-Type': 'application/json',
      'X-Tomeliq-Token': shell.token,
    };
  });
  after(async () => {
    await shell?.stop();
    place?.remove();
  });

  // One valid argument padded past the limit: run, it would create the report.
  const huge = () => JSON.stringify(['2030-06-15' + ' '.repeat(64 * 1024 * 1024)]);
  const rows = [
    { what: 'no token', status: 403, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'X-Tomeliq-Token': undefined } }) },
    { what: 'wrong token', status: 403, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'X-Tomeliq-Token': 'f'.repeat(64) } }) },
    { what: 'token of another start', status: 403, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'X-Tomeliq-Token': shell.token.slice(1) + '0' } }) },
    { what: 'foreign Host', status: 403, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, Host: `evil.example:${shell.port}` } }) },
    { what: 'Host with another port', status: 403, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, Host: `127.0.0.1:${shell.port + 1}` } }) },
    { what: 'foreign Host for the page', status: 403, method: 'GET', req: () => ({ path: '/', headers: { Host: 'rebound.example' } }) },
    { what: 'unknown method', status: 404, req: () => ({ path: '/api/call/RemoveAll', headers: good }) },
    { what: 'path below a method', status: 404, req: () => ({ path: '/api/call/OpenOrCreateDaily/x', headers: good }) },
    { what: 'file outside the page', status: 404, method: 'GET', req: () => ({ path: '/../../etc/passwd', headers: { Host: good.Host } }) },
    { what: 'settings file', status: 404, method: 'GET', req: () => ({ path: '/config.json', headers: { Host: good.Host } }) },
    { what: 'PUT a call', status: 405, method: 'PUT', req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: good }) },
    { what: 'GET a call', status: 405, method: 'GET', req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: good, body: null }) },
    { what: 'DELETE the page', status: 405, method: 'DELETE', req: () => ({ path: '/', headers: { Host: good.Host } }) },
    { what: 'text body', status: 415, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'Content-Type': 'text/plain' } }) },
    { what: 'form body', status: 415, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'Content-Type': 'application/x-www-form-urlencoded' } }) },
    { what: 'no content type', status: 415, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'Content-Type': undefined } }) },
    { what: 'chunked body over 64 MiB', status: 413, large: true, req: () => ({ path: '/api/call/OpenOrCreateDaily', headers: good, body: huge() }) },
    {
      what: 'declared body over 64 MiB',
      status: 413,
      large: true,
      req: () => {
        const body = huge();
        return { path: '/api/call/OpenOrCreateDaily', headers: { ...good, 'Content-Length': Buffer.byteLength(body) }, body };
      },
    },
  ];

  for (const row of rows) {
    test(`${row.what}: ${row.status}, nothing runs`, { timeout: 60000 }, async () => {
      const beforeData = snapshotTree(place.dataDir);
      const beforeConfig = snapshotTree(place.configHome);
      const { path: target, headers, body } = row.req();
      const cleanHeaders = Object.fromEntries(Object.entries(headers).filter(([, v]) => v !== undefined));
      const payload = body === undefined ? createsReport : body === null ? undefined : body;
      const res = await (row.large ? sendLarge : send)(shell.port, { method: row.method || 'POST', path: target, headers: cleanHeaders, body: payload });
      assert.equal(res.status, row.status, res.body);
      assert.deepEqual(corsHeaders(res.headers), []);
      assert.doesNotMatch(res.body, /"result"/);
      assert.deepEqual(snapshotTree(place.dataDir), beforeData);
      assert.deepEqual(snapshotTree(place.configHome), beforeConfig);
      assert.equal(existsSync(createdFile()), false);
    });
  }

  test('a preflight from another site gets no CORS grant', async () => {
    const res = await send(shell.port, {
      method: 'OPTIONS',
      path: '/api/call/OpenOrCreateDaily',
      headers: {
        Host: good.Host,
        Origin: 'http://evil.example',
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'content-type,x-tomeliq-token',
      },
    });
    assert.notEqual(res.status, 200);
    assert.deepEqual(corsHeaders(res.headers), []);
  });

  // The same request with everything right does change the folder, so the rows above prove
  // something.
  test('the well-formed call runs and creates the report', async () => {
    const res = await send(shell.port, { path: '/api/call/OpenOrCreateDaily', headers: good, body: createsReport });
    assert.equal(res.status, 200, res.body);
    const answer = JSON.parse(res.body);
    assert.equal(answer.result.dateKey, '2030-06-15');
    assert.equal(answer.result.isCreated, true);
    assert.ok(existsSync(createdFile()));
    assert.deepEqual(corsHeaders(res.headers), []);
  });

  test('localhost is this server too', async () => {
    const res = await send(shell.port, { path: '/api/call/GetTodayDate', headers: { ...good, Host: `localhost:${shell.port}` }, body: '[]' });
    assert.equal(res.status, 200, res.body);
    assert.match(JSON.parse(res.body).result, /^\d{4}-\d{2}-\d{2}$/);
  });

  test('a failing call answers its error text and no result', async () => {
    const rows = [
      { body: Buffer.from('["2026-1-05"]'), quoted: /2026-1-05/ },
      // Ill-formed UTF-8 quoted by the error still makes a JSON answer the page can read.
      { body: Buffer.from([0x5b, 0x22, 0x32, 0x30, 0x32, 0x36, 0x2d, 0xff, 0x22, 0x5d]), quoted: /2026-\uFFFD/ },
    ];
    for (const row of rows) {
      const res = await send(shell.port, { path: '/api/call/OpenOrCreateDaily', headers: good, body: row.body });
      assert.equal(res.status, 200);
      assert.match(res.headers['content-type'], /^application\/json/);
      const answer = JSON.parse(res.body);
      assert.deepEqual(Object.keys(answer), ['error']);
      assert.match(answer.error, row.quoted);
    }
  });

  test('listens on 127.0.0.1 only', () => {
    const hexPort = shell.port.toString(16).toUpperCase().padStart(4, '0');
    const listening = (file) =>
      readFileSync(file, 'utf8')
        .split('\n')
        .slice(1)
        .map((line) => line.trim().split(/\s+/))
        .filter((f) => f.length > 3 && f[1].endsWith(':' + hexPort) && f[3] === '0A')
        .map((f) => f[1].split(':')[0]);
    assert.deepEqual(listening('/proc/net/tcp'), ['0100007F']);
    if (existsSync('/proc/net/tcp6')) assert.deepEqual(listening('/proc/net/tcp6'), []);
  });
});

describe('web shell start and stop', () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    test(`${signal} ends it with status 0 after one line of output`, { timeout: 30000 }, async () => {
      const place = makeHome();
      try {
        const shell = await startWebShell(place);
        const res = await send(shell.port, { method: 'GET', path: '/', headers: { Host: `127.0.0.1:${shell.port}` } });
        assert.equal(res.status, 200);
        const ended = await shell.stop(signal);
        assert.deepEqual(ended, { code: 0, signal: null });
        const { stdout, stderr } = shell.output();
        const lines = stdout.split('\n');
        assert.equal(lines.length, 2, stdout);
        assert.match(lines[0], addressLine);
        assert.equal(lines[1], '');
        assert.equal(stderr, '');
      } finally {
        place.remove();
      }
    });
  }

  test('a call running when SIGTERM arrives finishes and is answered', { timeout: 60000 }, async () => {
    const place = makeHome();
    try {
      const shell = await startWebShell(place);
      const content = 'a'.repeat(40 * 1024 * 1024) + '\n最後の行';
      const body = JSON.stringify(['daily', 2030, 6, 15, content]);
      const answer = new Promise((resolve, reject) => {
        const req = http.request(
          {
            host: '127.0.0.1',
            port: shell.port,
            method: 'POST',
            path: '/api/call/SaveReport',
            agent: false,
            headers: {
              Host: `127.0.0.1:${shell.port}`,
              'Content-Type': 'application/json',
              'X-Tomeliq-Token': shell.token,
              'Content-Length': Buffer.byteLength(body),
            },
          },
          (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('utf8') }));
          },
        );
        req.on('error', reject);
        // The signal comes once the whole call has been sent, while the server works on it.
        req.on('finish', () => shell.proc.kill('SIGTERM'));
        req.end(body);
      });
      const res = await answer;
      assert.equal(res.status, 200);
      assert.equal(JSON.parse(res.body).result.dateKey, '2030-06-15');
      assert.equal(readFileSync(path.join(place.dataDir, '2030', '0615-日報.txt'), 'utf8'), content);
      assert.deepEqual(await shell.exited, { code: 0, signal: null });
    } finally {
      place.remove();
    }
  });

  // The desktop's browser for http addresses, as GIO finds it: a stand-in desktop entry made the
  // default in the home's own mimeapps.list, with no system applications beside it.
  function registerStandInBrowser(place, script) {
    const apps = path.join(place.dataHome, 'applications');
    mkdirSync(apps, { recursive: true });
    mkdirSync(place.configHome, { recursive: true });
    const program = path.join(place.root, 'browser');
    writeFileSync(program, script);
    chmodSync(program, 0o755);
    writeFileSync(
      path.join(apps, 'tomeliq-standin-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Stand-in\nExec=${program} %u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n`,
    );
    writeFileSync(
      path.join(place.configHome, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/http=tomeliq-standin-browser.desktop\n',
    );
  }
  const bareDesktop = (place) => ({
    ...process.env,
    XDG_DATA_DIRS: path.join(place.root, 'no-apps'),
    XDG_CONFIG_DIRS: path.join(place.root, 'no-apps'),
    XDG_CURRENT_DESKTOP: '',
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(place.root, 'no-bus')}`,
  });

  test('without --no-open it hands the address to the desktop\'s browser as one argument, with no shell', {
    timeout: 30000,
    skip: windowsProgram && 'the Windows program opens Edge, tested under wine through a fake msedge.exe',
  }, async () => {
    const place = makeHome();
    try {
      // A stand-in browser that records its arguments one per line and prints to both streams.
      const record = path.join(place.root, 'opened');
      registerStandInBrowser(
        place,
        `#!/bin/sh\nprintf '%s\\n' "$#" "$@" > '${record}.tmp' && mv '${record}.tmp' '${record}'\necho opener-output\necho opener-error >&2\n`,
      );
      const shell = await startWebShell(place, { args: [], env: bareDesktop(place) });
      const opened = await eventually(() => existsSync(record) && readFileSync(record, 'utf8'), { what: 'the browser to run' });
      assert.equal(opened, `1\n${shell.url}\n`);
      assert.deepEqual(await shell.stop(), { code: 0, signal: null });
      const { stdout, stderr } = shell.output();
      assert.equal(stdout, `Tomeliq: ${shell.url}\n`);
      assert.equal(stderr, '');
    } finally {
      place.remove();
    }
  });

  test('with no browser on the desktop it says so and prints the address to open by hand', {
    timeout: 30000,
    skip: windowsProgram && 'the Windows program opens Edge, tested under wine through a fake msedge.exe',
  }, async () => {
    const place = makeHome();
    try {
      const shell = await startWebShell(place, { args: [], env: bareDesktop(place) });
      const said = await eventually(() => shell.output().stderr, { what: 'the message' });
      assert.equal(said, `Tomeliq: ブラウザーを開くプログラムが見つかりません。次のアドレスをブラウザーで開いてください: ${shell.url}\n`);
      assert.deepEqual(await shell.stop(), { code: 0, signal: null });
      assert.equal(shell.output().stdout, `Tomeliq: ${shell.url}\n`);
    } finally {
      place.remove();
    }
  });

  // Two homes: the Windows program hands a second start on the same settings over to the first.
  test('every start has a new token', async () => {
    const place = makeHome();
    const otherPlace = makeHome();
    try {
      const first = await startWebShell(place);
      const second = await startWebShell(otherPlace);
      assert.notEqual(first.token, second.token);
      assert.notEqual(first.port, second.port);
      // The token of one start opens nothing on the other.
      const res = await send(second.port, {
        path: '/api/call/GetConfig',
        headers: { Host: `127.0.0.1:${second.port}`, 'Content-Type': 'application/json', 'X-Tomeliq-Token': first.token },
        body: '[]',
      });
      assert.equal(res.status, 403);
      await first.stop();
      await second.stop();
    } finally {
      place.remove();
      otherPlace.remove();
    }
  });

  test('--port gives that port; a port in use fails with one line on standard error and status 1', { timeout: 30000 }, async () => {
    const place = makeHome();
    const otherPlace = makeHome();
    try {
      const first = await startWebShell(place);
      const second = await startWebShell(otherPlace, { args: ['--no-open', '--port', String(first.port)] }).catch((err) => err);
      assert.ok(second instanceof Error);
      assert.match(second.message, /exited with 1/);
      assert.match(second.message, new RegExp(`Error: listen 127\\.0\\.0\\.1:${first.port}: `));
      await first.stop();
      const again = await startWebShell(place, { args: ['--port', String(first.port), '--no-open'] });
      assert.equal(again.port, first.port);
      await again.stop();
    } finally {
      place.remove();
      otherPlace.remove();
    }
  });

  test('the page carries the bridge before its own script and the assets their types', async () => {
    const place = makeHome();
    try {
      const shell = await startWebShell(place);
      const host = { Host: `127.0.0.1:${shell.port}` };
      const page = await send(shell.port, { method: 'GET', path: '/', headers: host });
      assert.equal(page.status, 200);
      assert.match(page.headers['content-type'], /^text\/html/);
      const bridgeAt = page.body.indexOf('window.tomeliq');
      const scriptAt = page.body.search(/<script type="module"[^>]*src="\/assets\/[^"]+\.js"/);
      assert.ok(bridgeAt > 0 && scriptAt > bridgeAt, page.body.slice(0, 400));
      const scriptPath = /src="(\/assets\/[^"]+\.js)"/.exec(page.body)[1];
      const script = await send(shell.port, { method: 'GET', path: scriptPath, headers: host });
      assert.equal(script.status, 200);
      assert.match(script.headers['content-type'], /^text\/javascript/);
      await shell.stop();
    } finally {
      place.remove();
    }
  });
});
