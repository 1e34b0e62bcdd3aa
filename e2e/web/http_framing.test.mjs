// The web shell's HTTP/1.1 reading under hostile bytes on a raw socket: framing that two readers
// could take two ways, malformed heads, the token and Host rules, page paths, limits and
// half-closed connections. Each row sends its bytes, reads every answer, then offers one plain
// request more: a connection refused mid-request must not answer it, one that is sound must.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { eventually, makeHome, startWebShell } from './web_shell.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The headers this server ever sends; any other would be one a request put there.
const knownHeaders = new Set(['content-type', 'content-length', 'transfer-encoding', 'cache-control',
  'x-content-type-options', 'connection', 'keep-alive', 'allow']);

// The answers whole in `bytes`, interim 100s included; bodies by Content-Length only.
function parseAnswers(bytes) {
  const answers = [];
  let at = 0;
  for (;;) {
    const end = bytes.indexOf('\r\n\r\n', at);
    if (end < 0) break;
    const lines = bytes.subarray(at, end).toString('latin1').split('\r\n');
    const status = Number(lines[0].split(' ')[1]);
    const headers = {};
    for (const line of lines.slice(1)) headers[line.slice(0, line.indexOf(':')).toLowerCase()] = line.slice(line.indexOf(':') + 1).trim();
    const bodyStart = end + 4;
    const length = status === 100 ? 0 : Number(headers['content-length'] ?? 0);
    if (bytes.length < bodyStart + length) break;
    answers.push({ status, headers, body: bytes.subarray(bodyStart, bodyStart + length).toString('utf8') });
    at = bodyStart + length;
  }
  return answers;
}

// Sends `pieces` (strings or Buffers, `gapMs` apart), waits for `answers` answers or the
// server's close, then sends `followUp` unless the row half-closes; answers what came back.
async function exchange(port, pieces, { answers, followUp, halfClose = false, gapMs = 0, waitMs = 4000 }) {
  const socket = net.connect(port, '127.0.0.1');
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  });
  const received = [];
  let closed = false;
  let onChange = () => {};
  socket.on('data', (chunk) => {
    received.push(chunk);
    onChange();
  });
  socket.on('error', () => {});
  socket.on('close', () => {
    closed = true;
    onChange();
  });
  const until = (done, ms) =>
    new Promise((resolve) => {
      const timer = setTimeout(resolve, ms);
      onChange = () => {
        if (done()) {
          clearTimeout(timer);
          resolve();
        }
      };
      onChange();
    });
  const got = () => parseAnswers(Buffer.concat(received));
  for (const piece of pieces) {
    if (closed) break;
    socket.write(piece);
    if (gapMs) await sleep(gapMs);
  }
  if (halfClose) socket.end();
  await until(() => closed || got().length >= answers, waitMs);
  let followed = false;
  if (!closed && !halfClose) {
    followed = true;
    socket.write(followUp);
    socket.end();
  }
  await until(() => closed, waitMs);
  socket.destroy();
  return { answers: got(), closed, followed };
}

describe('web shell HTTP framing', () => {
  let place;
  let shell;
  let script; // the page's largest file, for the slow readers

  const created = () => path.join(place.dataDir, '2030', '0615-日報.txt');

  before(async () => {
    place = makeHome();
    shell = await startWebShell(place);
    await eventually(() => existsSync(place.dataDir), { what: 'the data folder made at start' });
    const page = await fetch(`${shell.origin}/`).then((r) => r.text());
    script = /src="(\/assets\/[^"]+\.js)"/.exec(page)[1];
  });
  after(async () => {
    await shell?.stop();
    place?.remove();
  });

  const host = () => `Host: 127.0.0.1:${shell.port}\r\n`;
  const get = (target, extra = '') => `GET ${target} HTTP/1.1\r\n${host()}${extra}\r\n`;
  const callHead = (method, extra = '') =>
    `POST /api/call/${method} HTTP/1.1\r\n${host()}Content-Type: application/json\r\nX-Tomeliq-Token: ${shell.token}\r\n${extra}`;
  const call = (method = 'GetTodayDate', body = '[]', extra = '') =>
    `${callHead(method, extra)}Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  const chunked = (method, wire, extra = '') => `${callHead(method, extra)}Transfer-Encoding: chunked\r\n\r\n${wire}`;
  // A call that, were it run, would create a report: the request a smuggler hides.
  const hidden = () => call('OpenOrCreateDaily', JSON.stringify(['2030-06-15']));
  const tokenCall = (tokenLines, target = '/api/call/GetTodayDate') =>
    `POST ${target} HTTP/1.1\r\n${host()}Content-Type: application/json\r\n${tokenLines}Content-Length: 2\r\n\r\n[]`;
  const hostCall = (hostLines) =>
    `POST /api/call/GetTodayDate HTTP/1.1\r\n${hostLines}Content-Type: application/json\r\nX-Tomeliq-Token: ${shell.token}\r\nContent-Length: 2\r\n\r\n[]`;
  const manyHeaders = (n) => Array.from({ length: n }, (_, i) => `X-H${i}: v\r\n`).join('');

  // `statuses`: what the row's bytes are answered with, in order. `kept`: whether the
  // connection still serves the plain request sent after them.
  const rows = [
    // Framing two readers could take two ways.
    { what: 'Content-Length with Transfer-Encoding', wire: () => [`${callHead('GetTodayDate')}Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n${hidden()}`], statuses: [400], kept: false },
    { what: 'Transfer-Encoding before Content-Length', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n${hidden()}`], statuses: [400], kept: false },
    { what: 'two different Content-Lengths', wire: () => [`${callHead('GetTodayDate')}Content-Length: 2\r\nContent-Length: 40\r\n\r\n[]${hidden()}`], statuses: [400], kept: false },
    { what: 'the same Content-Length twice', wire: () => [`${callHead('GetTodayDate')}Content-Length: 2\r\nContent-Length: 2\r\n\r\n[]`], statuses: [200], kept: true },
    { what: 'Content-Length as a list', wire: () => [`${callHead('GetTodayDate')}Content-Length: 2, 2\r\n\r\n[]`], statuses: [400], kept: false },
    { what: 'Content-Length with a sign', wire: () => [`${callHead('GetTodayDate')}Content-Length: +2\r\n\r\n[]`], statuses: [400], kept: false },
    { what: 'Content-Length in hex', wire: () => [`${callHead('GetTodayDate')}Content-Length: 0x2\r\n\r\n[]`], statuses: [400], kept: false },
    { what: 'Transfer-Encoding gzip', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: gzip\r\n\r\n${hidden()}`], statuses: [501], kept: false },
    { what: 'Transfer-Encoding identity', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: identity\r\n\r\n${hidden()}`], statuses: [501], kept: false },
    { what: 'Transfer-Encoding chunked, identity', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: chunked, identity\r\n\r\n${hidden()}`], statuses: [501], kept: false },
    { what: 'Transfer-Encoding xchunked', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: xchunked\r\n\r\n${hidden()}`], statuses: [501], kept: false },
    // Two lines combine to "chunked, chunked": chunked applied twice, which no sender may do.
    { what: 'Transfer-Encoding chunked on two lines', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n[]\r\n0\r\n\r\n`], statuses: [400], kept: false },
    { what: 'Transfer-Encoding folded onto a second line', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding:\r\n chunked\r\n\r\n0\r\n\r\n`], statuses: [400], kept: false },
    { what: 'Transfer-Encoding with a space before its colon', wire: () => [`${callHead('GetTodayDate')}Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n`], statuses: [400], kept: false },
    { what: 'Transfer-Encoding on HTTP/1.0', wire: () => [`${callHead('GetTodayDate').replace('HTTP/1.1', 'HTTP/1.0')}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n`], statuses: [400], kept: false },
    { what: 'chunk size past 64 bits', wire: () => [chunked('GetTodayDate', `10000000000000002\r\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    { what: 'chunk size of 2^64-1', wire: () => [chunked('GetTodayDate', `ffffffffffffffff\r\n[]\r\n0\r\n\r\n`)], statuses: [413], kept: false },
    { what: 'negative chunk size', wire: () => [chunked('GetTodayDate', `-2\r\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    { what: 'chunk size written 0x2', wire: () => [chunked('GetTodayDate', `0x2\r\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    { what: 'chunk longer than its size', wire: () => [chunked('GetTodayDate', `1\r\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    { what: 'chunk extension with no name', wire: () => [chunked('GetTodayDate', `2;\r\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    { what: 'bare LF after a chunk size', wire: () => [chunked('GetTodayDate', `2\n[]\r\n0\r\n\r\n`)], statuses: [400], kept: false },
    // The last chunk without its blank line: what follows is no trailer field.
    { what: 'last chunk with a request where its trailers go', wire: () => [chunked('GetTodayDate', `2\r\n[]\r\n0\r\n${get('/')}`)], statuses: [400], kept: false },
    { what: 'trailer fields are read past', wire: () => [chunked('GetTodayDate', `2\r\n[]\r\n0\r\nX-Sum: 1\r\n\r\n`)], statuses: [200], kept: true },
    { what: 'a chunked call then a pipelined call', wire: () => [chunked('GetTodayDate', `2\r\n[]\r\n0\r\n\r\n`) + call()], statuses: [200, 200], kept: true },
    { what: 'a call then a pipelined call', wire: () => [call() + call()], statuses: [200, 200], kept: true },
    { what: 'a request after one that asked to close', wire: () => [get('/', 'Connection: close\r\n') + call('OpenOrCreateDaily', JSON.stringify(['2030-06-15']))], statuses: [200], kept: false },
    { what: 'a request after an HTTP/1.0 one', wire: () => [get('/').replace('HTTP/1.1', 'HTTP/1.0') + call('OpenOrCreateDaily', JSON.stringify(['2030-06-15']))], statuses: [200], kept: false },
    { what: 'a request inside a body stays body', wire: () => [call('GetTodayDate', hidden())], statuses: [200], kept: true },
    { what: 'declared body over 64 MiB then a request', wire: () => [`${callHead('GetTodayDate')}Content-Length: ${64 * 1024 * 1024 + 1}\r\n\r\n${hidden()}`], statuses: [413], kept: false },
    { what: 'chunk over 64 MiB then a request', wire: () => [chunked('GetTodayDate', `${(64 * 1024 * 1024 + 1).toString(16)}\r\n${hidden()}`)], statuses: [413], kept: false },
    { what: 'a body on a page GET is not taken for a request', wire: () => [`GET / HTTP/1.1\r\n${host()}Content-Length: ${Buffer.byteLength(hidden())}\r\n\r\n${hidden()}`], statuses: [200], kept: false },
    { what: '100-continue for a call with the token', wire: () => [call('GetTodayDate', '[]', 'Expect: 100-continue\r\n')], statuses: [100, 200], kept: true },
    { what: 'no 100-continue without the token', wire: () => [`POST /api/call/GetTodayDate HTTP/1.1\r\n${host()}Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n`], statuses: [403], kept: false },

    // Heads that are not well formed.
    { what: 'bare LF line ends', wire: () => [`GET / HTTP/1.1\n${host().trim()}\n\n`], statuses: [400], kept: false },
    { what: 'a head ended by LF CRLF', wire: () => [`GET / HTTP/1.1\r\n${host().trim()}\n\r\n`], statuses: [400], kept: false },
    { what: 'bare LF inside a CRLF head', wire: () => [`GET / HTTP/1.1\r\n${host().trim()}\nX-A: b\r\n\r\n`], statuses: [400], kept: false },
    { what: 'bare CR inside a value', wire: () => [`GET / HTTP/1.1\r\n${host()}X-A: a\rb\r\n\r\n`], statuses: [400], kept: false },
    { what: 'obsolete line folding', wire: () => [get('/', 'X-A: a\r\n b\r\n')], statuses: [400], kept: false },
    { what: 'Host folded onto a second line', wire: () => [`GET / HTTP/1.1\r\nHost:\r\n 127.0.0.1:${shell.port}\r\n\r\n`], statuses: [400], kept: false },
    { what: 'NUL in a value', wire: () => [get('/', 'X-A: a\0b\r\n')], statuses: [400], kept: false },
    { what: 'control byte in a name', wire: () => [get('/', 'X-\x01A: a\r\n')], statuses: [400], kept: false },
    { what: 'DEL in a value', wire: () => [get('/', 'X-A: a\x7fb\r\n')], statuses: [400], kept: false },
    { what: 'NUL in the target', wire: () => [get('/index.html\0')], statuses: [400], kept: false },
    { what: 'space before a colon', wire: () => [get('/', 'X-A : a\r\n')], statuses: [400], kept: false },
    { what: 'blank lines before the request line are skipped', wire: () => ['\r\n\r\n' + get('/')], statuses: [200], kept: true },
    { what: 'space before the request line', wire: () => [' ' + get('/')], statuses: [400], kept: false },
    // The target's authority stands for the Host, which the RFC has a server ignore then.
    { what: 'absolute-form target', wire: () => [get(`http://127.0.0.1:${shell.port}/`)], statuses: [200], kept: true },
    { what: 'absolute-form target of another host', wire: () => [get('http://evil.example/')], statuses: [403], kept: false },
    { what: 'absolute-form call of another host', wire: () => [call().replace('/api/call/GetTodayDate', 'http://evil.example/api/call/GetTodayDate')], statuses: [403], kept: false },
    { what: 'OPTIONS *', wire: () => [`OPTIONS * HTTP/1.1\r\n${host()}\r\n`], statuses: [405], kept: false },
    { what: 'HTTP/2 preface', wire: () => ['PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n'], statuses: [400], kept: false },
    { what: 'HTTP/1.2 is read as 1.1', wire: () => [get('/').replace('HTTP/1.1', 'HTTP/1.2')], statuses: [200], kept: true },
    { what: 'HTTP/2.0', wire: () => [get('/').replace('HTTP/1.1', 'HTTP/2.0')], statuses: [505], kept: false },
    { what: '100 header lines', wire: () => [get('/', manyHeaders(99))], statuses: [200], kept: true },
    { what: '101 header lines', wire: () => [get('/', manyHeaders(100))], statuses: [431], kept: false },
    { what: 'a head of 15 KiB', wire: () => [get('/', `X-Pad: ${'a'.repeat(15 * 1024)}\r\n`)], statuses: [200], kept: true },
    { what: 'a head past 16 KiB', wire: () => [get('/', `X-Pad: ${'a'.repeat(17 * 1024)}\r\n`)], statuses: [431], kept: false },

    // The token: only its own header, only its exact value.
    { what: 'token in the query', wire: () => [tokenCall('', `/api/call/GetTodayDate?token=${shell.token}`)], statuses: [403], kept: false },
    { what: 'token as a cookie', wire: () => [tokenCall(`Cookie: token=${shell.token}\r\n`)], statuses: [403], kept: false },
    { what: 'token as a bearer', wire: () => [tokenCall(`Authorization: Bearer ${shell.token}\r\n`)], statuses: [403], kept: false },
    { what: 'token in upper case', wire: () => [tokenCall(`X-Tomeliq-Token: ${shell.token.toUpperCase()}\r\n`)], statuses: [403], kept: false },
    { what: 'token with a byte more', wire: () => [tokenCall(`X-Tomeliq-Token: ${shell.token}0\r\n`)], statuses: [403], kept: false },
    { what: 'token a byte short', wire: () => [tokenCall(`X-Tomeliq-Token: ${shell.token.slice(1)}\r\n`)], statuses: [403], kept: false },
    { what: 'token header name in lower case', wire: () => [tokenCall(`x-tomeliq-token: ${shell.token}\r\n`)], statuses: [200], kept: true },
    { what: 'token and a wrong token', wire: () => [tokenCall(`X-Tomeliq-Token: ${shell.token}\r\nX-Tomeliq-Token: ${'0'.repeat(64)}\r\n`)], statuses: [400], kept: false },

    // Host: this server by its address or localhost, with its port, once.
    { what: 'Host LOCALHOST', wire: () => [hostCall(`Host: LOCALHOST:${shell.port}\r\n`)], statuses: [200], kept: true },
    { what: 'Host with a trailing dot', wire: () => [hostCall(`Host: localhost.:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host address with a trailing dot', wire: () => [hostCall(`Host: 127.0.0.1.:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host without its port', wire: () => [hostCall('Host: 127.0.0.1\r\n')], statuses: [403], kept: false },
    { what: 'Host with a leading zero in its port', wire: () => [hostCall(`Host: 127.0.0.1:0${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host as an IPv6 literal', wire: () => [hostCall(`Host: [::1]:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host in short form', wire: () => [hostCall(`Host: 127.1:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host with user info', wire: () => [hostCall(`Host: evil.example@127.0.0.1:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'Host as a URL', wire: () => [hostCall(`Host: http://127.0.0.1:${shell.port}\r\n`)], statuses: [403], kept: false },
    { what: 'own Host then a foreign one', wire: () => [hostCall(`Host: 127.0.0.1:${shell.port}\r\nHost: evil.example\r\n`)], statuses: [400], kept: false },
    { what: 'foreign Host then its own', wire: () => [hostCall(`Host: evil.example\r\nHost: 127.0.0.1:${shell.port}\r\n`)], statuses: [400], kept: false },
    // A request may carry one Host line only, and HTTP/1.1 one always.
    { what: 'the same Host twice', wire: () => [hostCall(`Host: 127.0.0.1:${shell.port}\r\nHost: 127.0.0.1:${shell.port}\r\n`)], statuses: [400], kept: false },
    { what: 'no Host on HTTP/1.1', wire: () => [hostCall('')], statuses: [400], kept: false },

    // Page paths: the page's own files by their exact names, nothing decoded or joined.
    { what: 'encoded dots', wire: () => [get('/%2e%2e/%2e%2e/etc/passwd')], statuses: [404], kept: false },
    { what: 'encoded slashes', wire: () => [get('/assets/..%2f..%2f..%2fetc%2fpasswd')], statuses: [404], kept: false },
    { what: 'backslashes', wire: () => [get('/..\\..\\..\\etc\\passwd')], statuses: [404], kept: false },
    { what: 'backslash back to the index', wire: () => [get('/assets\\..\\index.html')], statuses: [404], kept: false },
    { what: 'encoded NUL before an extension', wire: () => [get('/index.html%00.js')], statuses: [404], kept: false },
    { what: 'double slash', wire: () => [get('//etc/passwd')], statuses: [404], kept: false },
    { what: 'dot segment', wire: () => [get('/./index.html')], statuses: [404], kept: false },
    { what: 'dots below the call prefix', wire: () => [get('/api/call/../../index.html')], statuses: [404], kept: false },
    { what: 'a query with dots', wire: () => [get('/index.html?x=../../etc/passwd')], statuses: [200], kept: true },
    { what: 'encoded CRLF in the path is not echoed', wire: () => [get('/x%0d%0aSet-Cookie:%20a=b')], statuses: [404], kept: false },

    // CORS: never granted.
    { what: 'the page asked for from a foreign origin', wire: () => [get('/', 'Origin: http://evil.example\r\n')], statuses: [200], kept: true },
    { what: 'a preflight for a call', wire: () => [`OPTIONS /api/call/GetTodayDate HTTP/1.1\r\n${host()}Origin: http://evil.example\r\nAccess-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: x-tomeliq-token\r\n\r\n`], statuses: [405], kept: false },

    // Half-closed connections: what was sent whole is answered, nothing else is run.
    { what: 'a request then half-close', halfClose: true, wire: () => [get('/')], statuses: [200] },
    { what: 'two pipelined requests then half-close', halfClose: true, wire: () => [get('/') + call()], statuses: [200, 200] },
    { what: 'part of a head then half-close', halfClose: true, wire: () => [`GET / HTTP/1.1\r\n${host()}`], statuses: [] },
    { what: 'part of a body then half-close', halfClose: true, wire: () => [call('OpenOrCreateDaily', JSON.stringify(['2030-06-15'])).slice(0, -3)], statuses: [] },
  ];

  for (const row of rows) {
    test(`${row.what}: ${row.statuses.join(', ') || 'no answer'}${row.halfClose ? '' : row.kept ? ', kept' : ', closed'}`, { timeout: 30000 }, async () => {
      const followUp = `GET /index.html HTTP/1.1\r\n${host()}Connection: close\r\n\r\n`;
      const got = await exchange(shell.port, row.wire(), { answers: row.statuses.length, followUp, halfClose: row.halfClose });
      const expected = [...row.statuses, ...(row.kept ? [200] : [])];
      assert.deepEqual(got.answers.map((a) => a.status), expected, got.answers.map((a) => a.body.slice(0, 80)).join(' | '));
      assert.equal(got.closed, true, 'the server ends the connection');
      for (const answer of got.answers) {
        assert.deepEqual(Object.keys(answer.headers).filter((name) => !knownHeaders.has(name)), [], 'only the headers this server sends');
      }
      for (const answer of got.answers.slice(0, row.statuses.length)) {
        if (answer.status !== 100 && row.kept === false) assert.equal(answer.headers.connection, 'close', 'an answer that ends the connection says so');
      }
      assert.equal(existsSync(created()), false, 'a hidden request never runs');
    });
  }

  // Answers go out on a worker; clients that ask for many and take none, reconnecting as each
  // is dropped, must not hold up the page's calls: the page's files need no token, so any
  // local process can be such a client.
  test('clients that pipeline page requests and read nothing do not hold up a call', { timeout: 120000 }, async () => {
    // Each reader asks for more than the socket buffers hold, then is replaced after 8 s (past the write timeout), so
    // the workers are kept busy writing to clients that never read for as long as the test runs.
    const readers = new Set();
    let attacking = true;
    const many = get(script).repeat(60);
    const open = () => {
      const socket = net.connect(shell.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.pause();
      socket.write(many);
      readers.add(socket);
      setTimeout(() => {
        readers.delete(socket);
        socket.destroy();
        if (attacking) open();
      }, 8000);
    };
    try {
      for (let i = 0; i < 100; i++) open();
      await sleep(1000);
      for (let round = 0; round < 3; round++) {
        const got = await exchange(shell.port, [call()], { answers: 1, followUp: '', halfClose: true, waitMs: 2000 });
        assert.deepEqual(got.answers.map((a) => a.status), [200], `call ${round + 1} while the readers hold their answers`);
      }
    } finally {
      attacking = false;
      for (const socket of readers) socket.destroy();
    }
  });

  // A client with the token that asks for a large report and never reads its answer must not
  // keep a worker waiting on its socket: forty of them outnumber the workers.
  test('clients with the token that take none of their large answers do not hold up a call', { timeout: 60000 }, async () => {
    const large = path.join(place.dataDir, '2031', '0110-日報.txt');
    mkdirSync(path.dirname(large), { recursive: true });
    writeFileSync(large, '大きな日報の一行です。\n'.repeat(8 * 1024 * 1024 / 34));
    const ask = call('OpenOrCreateDaily', JSON.stringify(['2031-01-10'])).repeat(4);
    const readers = [];
    try {
      for (let i = 0; i < 40; i++) {
        const socket = net.connect(shell.port, '127.0.0.1');
        socket.on('error', () => {});
        socket.pause();
        socket.write(ask);
        readers.push(socket);
      }
      await sleep(1000);
      for (let round = 0; round < 3; round++) {
        const got = await exchange(shell.port, [call()], { answers: 1, followUp: '', halfClose: true, waitMs: 2000 });
        assert.deepEqual(got.answers.map((a) => a.status), [200], `call ${round + 1} while the readers hold their answers`);
      }
    } finally {
      for (const socket of readers) socket.destroy();
    }
  });
});
