// From a write by another process to the page showing it, through the watcher, the event
// channel and the page, in both shells: the open report is rewritten from this (node) process
// N times and each time the clock runs until the editor holds the new text at an animation
// frame. Web: tomeliq-web and the page in Chromium, through the event stream. Desktop: the
// window under Xvfb (e2e/desktop's page_probe, the same shell and page as build/tomeliq),
// through script evaluation; the probe's answer adds one script round trip to each figure.
// Then the watcher's cost on a generated 20-year tree in each: the number of watches and the
// CPU the process holding the watcher uses while idle with its page open.
//   node bench/shell/outside_change_latency.mjs [--writes N] [--idle-seconds S]
// TOMELIQ_WEB and TOMELIQ_PAGE_PROBE point at the programs (default build/tomeliq-web and
// build/e2e/desktop/page_probe).
import { mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchBrowser } from '../../e2e/web/browser.mjs';
import { localDateKey, makeHome, startWebShell } from '../../e2e/web/web_shell.mjs';
import { openProbeWindow } from './desktop/probe_window.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const writes = option('--writes', 40);
const idleSeconds = option('--idle-seconds', 10);
const targetMs = 200;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const pad2 = (n) => String(n).padStart(2, '0');

// Twenty years of daily reports on weekdays and a monthly report each month, ending this year.
function makeTree(dataDir) {
  const last = new Date().getFullYear();
  let files = 0;
  for (let year = last - 19; year <= last; year++) {
    const dir = path.join(dataDir, String(year));
    mkdirSync(dir, { recursive: true });
    for (let month = 1; month <= 12; month++) {
      writeFileSync(path.join(dir, `${pad2(month)}-月報.md`), '月のまとめ\n');
      files++;
      for (let day = 1; day <= 31; day++) {
        const date = new Date(year, month - 1, day);
        if (date.getMonth() !== month - 1 || date.getDay() === 0 || date.getDay() === 6) continue;
        writeFileSync(path.join(dir, `${pad2(month)}${pad2(day)}-日報.txt`), `${year}-${month}-${day} の作業\n`);
        files++;
      }
    }
  }
  return files;
}

// Today's report, which the page opened (the start makes it when the tree has none).
function todaysFile(dataDir) {
  const [year, month, day] = localDateKey().split('-');
  return path.join(dataDir, year, readdirSync(path.join(dataDir, year)).find((n) => n.startsWith(`${month}${day}`)));
}

// Watches held by the process's inotify instances, from /proc.
function watchCount(pid) {
  let count = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    let target = '';
    try {
      target = readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      continue;
    }
    if (target !== 'anon_inode:inotify') continue;
    count += readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8').split('\n').filter((l) => l.startsWith('inotify wd:')).length;
  }
  return count;
}

// User and system CPU time in clock ticks (100 per second here) of each thread of the process.
function threadTicks(pid) {
  const threads = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    let stat;
    try {
      stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
    } catch {
      continue;  // ended meanwhile
    }
    const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
    threads.set(tid, { comm, ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return threads;
}

// Writes `writes` texts to `file`; `write(text)` resolves to the milliseconds until the page
// showed it. Sorted.
async function timeWrites(write) {
  const times = [];
  for (let i = 0; i < writes; i++) {
    times.push(await write(`外からの書き込み ${i}\n`));
    await sleep(150);
  }
  return times.sort((a, b) => a - b);
}

// User and system CPU time of the whole process in clock ticks, ended threads included.
function processTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// The whole process, and the program's own threads but the main one: the watcher, the feed
// that hands its events on, calls still running and, in the web shell, the connection workers.
// They carry the program's name; GLib's and WebKit's threads name themselves, and the main
// thread runs the window (where the desktop editor's blinking caret costs a little).
async function idleCost(pid) {
  const watches = watchCount(pid);
  await sleep(1000);
  const before = threadTicks(pid);
  const processBefore = processTicks(pid);
  await sleep(idleSeconds * 1000);
  const after = threadTicks(pid);
  const ticks = processTicks(pid) - processBefore;
  const program = after.get(String(pid)).comm;
  let ownTicks = 0;
  for (const [tid, { comm, ticks: now }] of after) {
    if (tid !== String(pid) && comm === program) ownTicks += now - (before.get(tid)?.ticks ?? 0);
  }
  return { watches, ticks, ownTicks };
}

async function measureWeb() {
  const place = makeHome();
  const files = makeTree(place.dataDir);
  const shell = await startWebShell(place);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(shell.url);
    await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 20000 });
    const file = todaysFile(place.dataDir);
    await sleep(500);
    const times = await timeWrites(async (text) => {
      const shown = page.waitForFunction((t) => document.getElementById('report-editor').value === t, text, {
        polling: 'raf',
        timeout: 10000,
      });
      const start = performance.now();
      writeFileSync(file, text);
      await shown;
      return performance.now() - start;
    });
    return { files, times, ...(await idleCost(shell.proc.pid)) };
  } finally {
    await browser.close();
    await shell.stop();
    place.remove();
  }
}

async function measureDesktop() {
  const place = makeHome();
  const files = makeTree(place.dataDir);
  const window = await openProbeWindow(place);
  try {
    const file = todaysFile(place.dataDir);
    await sleep(500);
    const times = await timeWrites(async (text) => {
      // The page starts looking before the write, so the answer comes as soon as it shows it.
      await window.ask(
        `const want = ${JSON.stringify(text)};` +
          `window.benchShown = new Promise((resolve) => {` +
          `  const until = performance.now() + 10000;` +
          `  const look = () => {` +
          `    if (document.getElementById('report-editor').value === want) resolve(true);` +
          `    else if (performance.now() > until) resolve(false);` +
          `    else requestAnimationFrame(look);` +
          `  };` +
          `  look();` +
          `});` +
          `return true;`,
      );
      const start = process.hrtime.bigint();
      writeFileSync(file, text);
      const { value, at } = await window.ask('return await window.benchShown;');
      if (value !== true) throw new Error(`the window did not show ${JSON.stringify(text)} within 10 s`);
      return Number(at - start) / 1e6;
    });
    return { files, times, ...(await idleCost(window.pid)) };
  } finally {
    await window.stop();
    place.remove();
  }
}

const report = (name, result) => {
  const { times } = result;
  console.log(`${name}: write by another process to the page showing it, ${writes} writes:`);
  console.log(`  median ${quantile(times, 0.5).toFixed(1)} ms, p90 ${quantile(times, 0.9).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`);
  console.log(`  watcher on a 20-year tree (${result.files} reports): ${result.watches} watches (data folder, year folders, settings folder)`);
  console.log(`  CPU while idle over ${idleSeconds} s with its page open: process ${result.ticks * 10} ms, its own threads but the main one ${result.ownTicks * 10} ms`);
};

const web = await measureWeb();
report('web shell (tomeliq-web, page in Chromium)', web);
const desktop = await measureDesktop();
report('desktop window (WebKitGTK under Xvfb)', desktop);

const webMedian = quantile(web.times, 0.5);
const desktopMedian = quantile(desktop.times, 0.5);
const verdict = (ms) => (ms <= targetMs ? 'within' : 'OVER');
console.log(`median, write by another process to the page showing it (target <= ${targetMs} ms):`);
console.log(`  web     ${webMedian.toFixed(1).padStart(7)} ms  ${verdict(webMedian)}`);
console.log(`  desktop ${desktopMedian.toFixed(1).padStart(7)} ms  ${verdict(desktopMedian)}  (desktop / web ${(desktopMedian / webMedian).toFixed(2)})`);
console.log(`own threads but the main one (watcher, feed) while idle over ${idleSeconds} s (target 0): web ${web.ownTicks * 10} ms, desktop ${desktop.ownTicks * 10} ms`);
console.log(`whole process while idle: web ${web.ticks * 10} ms, desktop ${desktop.ticks * 10} ms; watches: web ${web.watches}, desktop ${desktop.watches}`);
