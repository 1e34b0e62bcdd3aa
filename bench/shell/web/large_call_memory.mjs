// Peak memory of the web shell for large SaveReport calls: one call with a body just under the
// 64 MiB limit, then several at once, each on a fresh server, read from the kernel's high-water
// mark (VmHWM) of the server process. Prints the peak above the idle server and its ratio to the
// bodies sent, and the resident memory (VmRSS) before the calls and a second after them: what a
// session keeps of the texts it saved. --after 3 saves three more large days, one by one, first.
// --method SaveReportChecked saves as the page does (a new report at its path, no echo).
// --over saves each report once first and measures the save that replaces it (with the version
// the first answered, for SaveReportChecked): the page's saves while typing. The high-water mark
// is reset between the two (/proc/PID/clear_refs), and "idle" is then what the server held.
// --existing writes the reports to the data folder before the server starts, so that the save
// replaces a report this session never saved (yesterday's large report, opened and changed):
// the history then keeps the text it replaces. SaveReport only.
//   node bench/shell/web/large_call_memory.mjs [--at-once 1,8,32] [--mib 63] [--after 3] [--method M] [--over | --existing]
// TOMELIQ_WEB points at the binary (default build/tomeliq-web).
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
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
const over = process.argv.includes('--over');
const existing = process.argv.includes('--existing');
if (existing && (over || method !== 'SaveReport')) throw new Error('--existing goes with SaveReport alone');

const line = '本日の作業: 設計レビューと実装、テストの追加。' + 'x'.repeat(40) + '\n';
const content = line.repeat(Math.floor((mib * 1024 * 1024) / Buffer.byteLength(line)));
// The text once, shared by every call; each call differs only in its day. A replacing save
// sends another text of the same length.
const text = Buffer.from(JSON.stringify(content));
const changedText = Buffer.from(JSON.stringify('改' + content.slice(1)));

function kib(pid, field) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

// Answers the status, the bytes received and, for a checked save, the version written.
function save(shell, day, dataDir, { version = null, body = text } = {}) {
  const fullPath = `${dataDir}/2030/06${String(day).padStart(2, '0')}.txt`;
  const checked = method === 'SaveReportChecked';
  const head = Buffer.from(checked ? `[${JSON.stringify(fullPath)},${JSON.stringify(version)},` : `["daily",2030,6,${day},`);
  const tail = Buffer.from(']');
  const length = head.length + body.length + tail.length;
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
        const kept = [];
        res.on('data', (c) => {
          received += c.length;
          if (checked) kept.push(c);
        });
        res.on('end', () => {
          const answer = checked ? JSON.parse(Buffer.concat(kept).toString('utf8')) : null;
          resolve({ status: res.statusCode, received, version: answer?.result?.record?.version ?? null });
        });
      },
    );
    req.setTimeout(300000, () => req.destroy(new Error('timeout')));
    req.on('error', (err) => resolve({ status: 0, error: err.message }));
    req.write(head);
    req.write(body);
    req.end(tail);
  });
}

console.log(
  `server: ${process.env.TOMELIQ_WEB || 'build/tomeliq-web'}; ${method}${over ? ' over the report saved before' : ''}; ` +
    `body ${(text.length / 1048576).toFixed(1)} MiB`,
);
for (const n of atOnce) {
  const place = makeHome();
  if (existing) {
    mkdirSync(`${place.dataDir}/2030`, { recursive: true });
    for (let i = 0; i < n; i++) writeFileSync(`${place.dataDir}/2030/06${String(i + 1).padStart(2, '0')}.txt`, content);
  }
  const shell = await startWebShell(place);
  try {
    await new Promise((r) => setTimeout(r, 300));
    const versions = [];
    if (over) {
      for (let i = 0; i < n; i++) versions.push((await save(shell, i + 1, place.dataDir)).version);
      await new Promise((r) => setTimeout(r, 1000));
      writeFileSync(`/proc/${shell.proc.pid}/clear_refs`, '5');
    }
    const idle = kib(shell.proc.pid, 'VmHWM');
    const rssBefore = kib(shell.proc.pid, 'VmRSS');
    const started = Date.now();
    const results = await Promise.all(
      Array.from({ length: n }, (_, i) =>
        save(shell, i + 1, place.dataDir, over ? { version: versions[i], body: changedText } : existing ? { body: changedText } : {}),
      ),
    );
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
