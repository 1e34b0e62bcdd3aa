// A good client's latency through the web shell while slow and idle clients hold connections:
// 64 "slowloris" connections that send one header line every 3 s (and come back when closed)
// and 1,000 idle connections (reopened when closed), beside the same client on an idle server.
// Each call is a GetTodayDate on a kept-alive connection; a second series opens a connection
// per call. Then 40 slow readers: clients with the token that ask for an 8 MiB report, four
// times pipelined, and read nothing (each replaced after 6 s).
// Every call is bounded (5 s) and so is each series.
//   node bench/shell/web/slow_clients.mjs [--calls N] [--idle N] [--slow N] [--readers N]
// TOMELIQ_WEB points at the binary (default build/tomeliq-web).
import { mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';

import { makeHome, startWebShell } from '../../../e2e/web/web_shell.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const calls = option('--calls', 400);
const idleCount = option('--idle', 1000);
const slowCount = option('--slow', 64);
const readerCount = option('--readers', 40);
const callTimeoutMs = 5000;
const seriesLimitMs = 90000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

function call(shell, agent) {
  return new Promise((resolve) => {
    const start = performance.now();
    const req = http.request(
      {
        host: '127.0.0.1',
        port: shell.port,
        method: 'POST',
        path: '/api/call/GetTodayDate',
        agent,
        headers: {
          Host: `127.0.0.1:${shell.port}`,
          'Content-Type': 'application/json',
          'X-Tomeliq-Token': shell.token,
          'Content-Length': 2,
        },
      },
      (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode === 200 ? performance.now() - start : null));
      },
    );
    req.setTimeout(callTimeoutMs, () => req.destroy(new Error('timeout')));
    req.on('error', () => resolve(null));
    req.end('[]');
  });
}

async function series(shell, agent) {
  const times = [];
  let failed = 0;
  const end = Date.now() + seriesLimitMs;
  for (let i = 0; i < calls && Date.now() < end; i++) {
    const t = await call(shell, agent);
    if (t === null) failed++;
    else times.push(t);
    await sleep(10);
  }
  times.sort((a, b) => a - b);
  return { times, failed };
}

function describe(label, { times, failed }) {
  if (times.length === 0) return `${label}: no call answered, ${failed} failed`;
  const f = (v) => `${v.toFixed(2)} ms`;
  return (
    `${label}: ${times.length} answered, ${failed} failed or over ${callTimeoutMs} ms; ` +
    `p50 ${f(quantile(times, 0.5))}, p99 ${f(quantile(times, 0.99))}, max ${f(times[times.length - 1])}`
  );
}

// Keeps `count` connections of one kind open until stopped, reopening each one the server ends.
function holdConnections(shell, count, onOpen) {
  let running = true;
  const sockets = new Set();
  let opened = 0;
  let refused = 0;
  const open = () => {
    if (!running) return;
    const socket = net.connect(shell.port, '127.0.0.1');
    sockets.add(socket);
    socket.on('connect', () => {
      opened++;
      onOpen?.(socket);
    });
    socket.on('error', () => refused++);
    socket.on('close', () => {
      sockets.delete(socket);
      if (running) setTimeout(open, 50);
    });
  };
  for (let i = 0; i < count; i++) open();
  return {
    stats: () => ({ open: sockets.size, opened, refused }),
    stop() {
      running = false;
      for (const s of sockets) s.destroy();
    },
  };
}

function slowloris(shell) {
  return (socket) => {
    socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${shell.port}\r\n`);
    const timer = setInterval(() => socket.write(`X-Wait-${Date.now()}: 1\r\n`), 3000);
    socket.on('close', () => clearInterval(timer));
  };
}

// Asks for the large report and takes none of the answers; replaced after 6 s, past the
// server's write timeout, so that the pressure lasts.
function slowReader(shell) {
  const body = JSON.stringify(['2031-01-10']);
  const ask =
    `POST /api/call/OpenOrCreateDaily HTTP/1.1\r\nHost: 127.0.0.1:${shell.port}\r\n` +
    `Content-Type: application/json\r\nX-Tomeliq-Token: ${shell.token}\r\n` +
    `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  return (socket) => {
    socket.pause();
    socket.write(ask.repeat(4));
    setTimeout(() => socket.destroy(), 6000);
  };
}

const place = makeHome();
const shell = await startWebShell(place);
try {
  const kept = new http.Agent({ keepAlive: true, maxSockets: 1 });
  await series(shell, kept);  // warm both sides
  const quietKept = await series(shell, kept);
  const quietFresh = await series(shell, false);

  const idle = holdConnections(shell, idleCount);
  const slow = holdConnections(shell, slowCount, slowloris(shell));
  await sleep(1500);
  const before = { idle: idle.stats(), slow: slow.stats() };
  const busyKept = await series(shell, kept);
  const busyFresh = await series(shell, false);
  const afterwards = { idle: idle.stats(), slow: slow.stats() };
  idle.stop();
  slow.stop();

  const large = path.join(place.dataDir, '2031', '0110-日報.txt');
  mkdirSync(path.dirname(large), { recursive: true });
  writeFileSync(large, '大きな日報の一行です。\n'.repeat((8 * 1024 * 1024) / 34));
  await series(shell, kept);  // past the idle connections' close
  const quietAgain = await series(shell, kept);
  const readers = holdConnections(shell, readerCount, slowReader(shell));
  await sleep(1500);
  const readersKept = await series(shell, kept);
  const readersAtEnd = readers.stats();
  readers.stop();
  kept.destroy();

  console.log(`server: ${process.env.TOMELIQ_WEB || 'build/tomeliq-web'}`);
  console.log(describe('idle server, kept-alive connection      ', quietKept));
  console.log(describe(`${slowCount} slow + ${idleCount} idle, kept-alive connection`, busyKept));
  console.log(describe('idle server, a connection per call      ', quietFresh));
  console.log(describe(`${slowCount} slow + ${idleCount} idle, a connection per call`, busyFresh));
  console.log(`attackers open at the start / end: idle ${before.idle.open} / ${afterwards.idle.open}, ` +
    `slow ${before.slow.open} / ${afterwards.slow.open}; connections made ${afterwards.idle.opened + afterwards.slow.opened}`);
  console.log(describe('idle server again, kept-alive connection', quietAgain));
  console.log(describe(`${readerCount} slow readers, kept-alive connection   `, readersKept));
  console.log(`slow readers open at the end ${readersAtEnd.open}; connections made ${readersAtEnd.opened}`);
  const p99 = (s) => (s.times.length ? quantile(s.times, 0.99) : Infinity);
  console.log(`p99 ratio under attack / idle: kept-alive ${(p99(busyKept) / p99(quietKept)).toFixed(2)}x, ` +
    `a connection per call ${(p99(busyFresh) / p99(quietFresh)).toFixed(2)}x, ` +
    `slow readers ${(p99(readersKept) / p99(quietAgain)).toFixed(2)}x`);
} finally {
  await shell.stop('SIGTERM', 5000);
  place.remove();
}
