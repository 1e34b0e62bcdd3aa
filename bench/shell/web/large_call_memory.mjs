// Peak memory of the web shell for large SaveReport calls: one call with a body just under the
// 64 MiB limit, then several at once, each on a fresh server, read from the kernel's high-water
// mark (VmHWM) of the server process. Prints the peak above the idle server and its ratio to the
// bodies sent, and the resident memory (VmRSS) before the calls and a second after them: what a
// session keeps of the texts it saved. --after 3 saves three more large days, one by one, first.
// --method SaveReportChecked saves as the page does (a new report at its path, no echo).
//   node bench/shell/web/large_call_memory.mjs [--at-once 1,8,32] [--mib 63] [--after 3] [--method M]
// TOMELIQ_WEB points at the binary (default build/tomeliq-web).
import { readFileSync } from 'node:fs';
import http from 'node:http';

import { makeHome, startWebShell } from '../../../e2e/web/web_shell.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const atOnce = option('--at-once', '1,8,32').split(',').map(Number);
const mib = Number(option('--mib', '63'));
const after = Number(option('--after', '0'));
const method = option('--method', 'SaveReport');

const line = '本日の作業: 設計レビューと実装、テストの追加。' + 'x'.repeat(40) + '\n';
const content = line.repeat(Math.floor((mib * 1024 * 1024) / Buffer.byteLength(line)));
// The text once, shared by every call; each call differs only in its day.
const text = Buffer.from(JSON.stringify(content));

function kib(pid, field) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

function save(shell, day, dataDir) {
  const fullPath = `${dataDir}/2030/06${String(day).padStart(2, '0')}.txt`;
  const head = Buffer.from(method === 'SaveReportChecked' ? `[${JSON.stringify(fullPath)},null,` : `["daily",2030,6,${day},`);
  const tail = Buffer.from(']');
  const length = head.length + text.length + tail.length;
  return new Promise((resolve) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port: shell.port,
        method: 'POST',
        path: `/api/call/${method}`,
        agent: false,
        headers: {
          Host: `127.0.0.1:${shell.port}`,
          'Content-Type': 'application/json',
          'X-Tomeliq-Token': shell.token,
          'Content-Length': length,
        },
      },
      (res) => {
        let received = 0;
        res.on('data', (c) => (received += c.length));
        res.on('end', () => resolve({ status: res.statusCode, received }));
      },
    );
    req.setTimeout(300000, () => req.destroy(new Error('timeout')));
    req.on('error', (err) => resolve({ status: 0, error: err.message }));
    req.write(head);
    req.write(text);
    req.end(tail);
  });
}

console.log(`server: ${process.env.TOMELIQ_WEB || 'build/tomeliq-web'}; ${method}; body ${(text.length / 1048576).toFixed(1)} MiB`);
for (const n of atOnce) {
  const place = makeHome();
  const shell = await startWebShell(place);
  try {
    await new Promise((r) => setTimeout(r, 300));
    const idle = kib(shell.proc.pid, 'VmHWM');
    const rssBefore = kib(shell.proc.pid, 'VmRSS');
    const started = Date.now();
    const results = await Promise.all(Array.from({ length: n }, (_, i) => save(shell, i + 1, place.dataDir)));
    const seconds = (Date.now() - started) / 1000;
    const peak = kib(shell.proc.pid, 'VmHWM');
    for (let i = 0; i < after; i++) results.push(await save(shell, n + i + 1, place.dataDir));
    await new Promise((r) => setTimeout(r, 1000));
    const rssAfter = kib(shell.proc.pid, 'VmRSS');
    const ok = results.filter((r) => r.status === 200).length;
    const total = results.length;
    const above = (peak - idle) / 1024;
    const bodies = (n * text.length) / 1048576;
    console.log(
      `${n} at once: ${ok}/${total} answered 200 in ${seconds.toFixed(1)} s; peak ${(peak / 1024).toFixed(0)} MiB ` +
        `(idle ${(idle / 1024).toFixed(0)} MiB), ${above.toFixed(0)} MiB above idle = ${(above / bodies).toFixed(2)}x the bodies sent, ` +
        `${(above / (text.length / 1048576)).toFixed(2)}x one body; ` +
        `RSS ${(rssBefore / 1024).toFixed(0)} MiB before, ${(rssAfter / 1024).toFixed(0)} MiB a second after ` +
        `${n + after} saves (+${((rssAfter - rssBefore) / 1024).toFixed(0)} MiB)`,
    );
  } finally {
    await shell.stop('SIGTERM', 30000);
    place.remove();
  }
}
