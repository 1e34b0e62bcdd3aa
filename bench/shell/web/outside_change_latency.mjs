// From a write by another process to the page showing it, through the watcher, the event
// stream and the page: the open report is rewritten from this (node) process N times and each
// time the clock runs until the editor in Chromium holds the new text. Then the watcher's cost
// on a generated 20-year tree: the number of watches and the CPU the shell uses while idle.
//   node bench/shell/web/outside_change_latency.mjs [--writes N] [--idle-seconds S]
// TOMELIQ_WEB points at the binary (default build/tomeliq-web).
import { mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { launchBrowser } from '../../../e2e/web/browser.mjs';
import { localDateKey, makeHome, startWebShell } from '../../../e2e/web/web_shell.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const writes = option('--writes', 40);
const idleSeconds = option('--idle-seconds', 10);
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

// User and system CPU time of the process in clock ticks (100 per second here).
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

const place = makeHome();
const files = makeTree(place.dataDir);
const shell = await startWebShell(place);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(shell.url);
  await page.locator('#file-path-display').filter({ hasText: /\S/ }).waitFor({ timeout: 20000 });
  const [year, month, day] = localDateKey().split('-');
  const file = path.join(place.dataDir, year, readdirSync(path.join(place.dataDir, year)).find((n) => n.startsWith(`${month}${day}`)));
  await page.waitForTimeout(500);

  const times = [];
  for (let i = 0; i < writes; i++) {
    const text = `外からの書き込み ${i}\n`;
    const shown = page.waitForFunction((t) => document.getElementById('report-editor').value === t, text, {
      polling: 'raf',
      timeout: 10000,
    });
    const start = performance.now();
    writeFileSync(file, text);
    await shown;
    times.push(performance.now() - start);
    await page.waitForTimeout(150);
  }
  times.sort((a, b) => a - b);
  console.log(`web: write by another process to the page showing it, ${writes} writes:`);
  console.log(`  median ${quantile(times, 0.5).toFixed(1)} ms, p90 ${quantile(times, 0.9).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`);

  const watches = watchCount(shell.proc.pid);
  await page.waitForTimeout(1000);
  const before = cpuTicks(shell.proc.pid);
  await page.waitForTimeout(idleSeconds * 1000);
  const used = cpuTicks(shell.proc.pid) - before;
  console.log(`watcher on a 20-year tree (${files} reports): ${watches} watches (data folder, year folders, settings folder)`);
  console.log(`  CPU of the idle shell over ${idleSeconds} s with a page open: ${used} ticks (${(used * 10).toFixed(0)} ms)`);
} finally {
  await browser.close();
  await shell.stop();
  place.remove();
}
