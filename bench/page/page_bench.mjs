// The page at any size: generated data folders of 1, 20 and 100 years, the page in Debian's
// Chromium against the web shell, the desktop window beside a bare WebKitGTK window, and the
// store's full scan beside a raw walk, the digest (a month opened, its draft, a year exported,
// ReadReportRange beside cat), all in one run; every figure printed beside its target.
//   node bench/page/page_bench.mjs [--years 1,20,100] [--no-desktop] [--no-store] [--desktop-only]
// TOMELIQ_WEB points at the web shell (default build/tomeliq-web); TOMELIQ_BENCH_DIR at the
// folder of measured_app_window, peer_window and tomeliq_bench (default build/bench).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../e2e/web/browser.mjs';
import { makeHome, startWebShell } from '../../e2e/web/web_shell.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const benchDir = process.env.TOMELIQ_BENCH_DIR || path.resolve(here, '../../build/bench');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const yearCounts = option('--years', '1,20,100').split(',').map(Number);
const withDesktop = !process.argv.includes('--no-desktop');
const withStore = !process.argv.includes('--no-store');
// Only the data folders and the desktop window: for comparing two builds' windows back to back.
const desktopOnly = process.argv.includes('--desktop-only');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- Data folders ----

const kTitles = ['定例', '打ち合わせ', '作業報告', '出張', '研修', '顧客対応', '設計レビュー'];
const kDays = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const pad = (n, w = 2) => String(n).padStart(w, '0');

// Whole years ending with the current one: 365 titled daily reports and 12 monthly reports a
// year, each a few lines that start with its date key.
function writeReports(dataDir, years, lastYear) {
  let files = 0;
  for (let year = lastYear - years + 1; year <= lastYear; year++) {
    const dir = path.join(dataDir, String(year));
    mkdirSync(dir, { recursive: true });
    for (let month = 1; month <= 12; month++) {
      const ext = month % 2 === 0 ? 'md' : 'txt';
      writeFileSync(path.join(dir, `${pad(month)}-月報.${ext}`), `${year}-${pad(month)}\n# ${month}月の月報\n\n- まとめ\n`);
      files++;
      for (let day = 1; day <= kDays[month - 1]; day++) {
        const title = kTitles[(year * 372 + month * 31 + day) % kTitles.length];
        const dayExt = day % 3 === 0 ? 'md' : 'txt';
        const key = `${year}-${pad(month)}-${pad(day)}`;
        writeFileSync(path.join(dir, `${pad(month)}${pad(day)}-${title}.${dayExt}`), `${key}\n${title}\n\n- 作業内容を記入\n- 明日の予定\n`);
        files++;
      }
    }
  }
  return files;
}

// ---- Figures that the page measures on itself ----

// Before any page script: a mark for the first painted month list, and the next-frame helper.
function pageProbe() {
  const afterFrame = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(0);
      }),
    );
  window.__bench = { afterFrame, listPaintedAt: null, pending: 0 };
  const observer = new MutationObserver(() => {
    const list = document.getElementById('month-list');
    if (!list || list.childElementCount === 0) return;
    observer.disconnect();
    afterFrame().then((t) => (window.__bench.listPaintedAt = t));
  });
  observer.observe(document, { childList: true, subtree: true });
}

// Counts the bridge calls in flight, so that an action is timed until all it started is done.
// The shell's bridge object is frozen; its calls go out through fetch, looked up at each call.
function countCalls() {
  const bench = window.__bench;
  const send = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = typeof input === 'string' ? input : input.url;
    if (!url.includes('/api/call/')) return send(input, init);
    bench.pending++;
    const answer = send(input, init);
    const settle = () => bench.pending--;
    answer.then(settle, settle);
    return answer;
  };
  // Resolves after the next frame once no call has been in flight for a whole task.
  bench.idleFrame = () =>
    new Promise((resolve) => {
      const check = () => {
        if (bench.pending > 0) return setTimeout(check, 0);
        setTimeout(() => (bench.pending > 0 ? check() : bench.afterFrame().then(resolve)), 0);
      };
      check();
    });
}

async function openPage(browser, shell) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(pageProbe);
  await page.goto(shell.url);
  await page.waitForFunction(() => window.__bench.listPaintedAt !== null, null, { timeout: 120000 });
  await page.waitForFunction(() => document.getElementById('report-editor')?.value !== '', null, { timeout: 60000 });
  await page.evaluate(countCalls);
  await page.evaluate(() => window.__bench.idleFrame());
  return page;
}

// The daily items of the first months, which are on screen and built in every version.
function dailyItemAt(index) {
  const items = document.querySelectorAll('#month-list .nav-item:not(.monthly-item)');
  return items[index];
}

async function clickReport(page, index) {
  return page.evaluate(
    async ([i, dailyItemSource]) => {
      const dailyItem = new Function(`return (${dailyItemSource})`)();
      const item = dailyItem(i);
      const start = performance.now();
      item.click();
      const end = await window.__bench.idleFrame();
      return end - start;
    },
    [index, dailyItemAt.toString()],
  );
}

async function clickButton(page, id) {
  return page.evaluate(async (buttonId) => {
    const start = performance.now();
    document.getElementById(buttonId).click();
    const end = await window.__bench.idleFrame();
    return end - start;
  }, id);
}

// A move of the calendar by a month: the script alone, and until the next frame is painted.
async function calendarMove(page, id) {
  return page.evaluate(async (buttonId) => {
    const start = performance.now();
    document.getElementById(buttonId).click();
    const script = performance.now() - start;
    const end = await window.__bench.afterFrame();
    return { script, frame: end - start };
  }, id);
}

// Blur commits the typed title at once; timed until the open report's item shows it.
async function commitTitle(page, title) {
  return page.evaluate(async (typed) => {
    const field = document.getElementById('doc-title-input');
    field.focus();
    field.value = typed;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    const start = performance.now();
    field.blur();
    const shown = () => document.querySelector('#month-list .nav-item.active .nav-title')?.textContent === typed;
    await new Promise((resolve) => {
      const poll = () => (shown() ? resolve() : setTimeout(poll, 0));
      poll();
    });
    const end = await window.__bench.afterFrame();
    await window.__bench.idleFrame();
    return end - start;
  }, title);
}

async function appendSelection(page) {
  return page.evaluate(async () => {
    const editor = document.getElementById('report-editor');
    editor.focus();
    editor.setSelectionRange(0, 10);
    editor.dispatchEvent(new Event('select'));
    const start = performance.now();
    document.getElementById('btn-copy-monthly').click();
    const end = await window.__bench.idleFrame();
    return end - start;
  });
}

// Keydown to the frame after it, for real key presses into the editor.
async function typing(page, keys) {
  await page.evaluate(() => {
    window.__bench.keyTimes = [];
    document.getElementById('report-editor').addEventListener(
      'keydown',
      (event) => {
        const start = event.timeStamp;
        window.__bench.afterFrame().then((end) => window.__bench.keyTimes.push(end - start));
      },
      { capture: true },
    );
    document.getElementById('report-editor').focus();
  });
  await page.evaluate(() => {
    const editor = document.getElementById('report-editor');
    editor.setSelectionRange(editor.value.length, editor.value.length);
  });
  // The gaps vary, the same way at every size, so that the presses fall at every point of
  // the frame: with one fixed gap they land at a few phases only, and the figure follows
  // where those happen to lie more than what the page does.
  let seed = 12345;
  for (const key of keys) {
    await page.keyboard.press(key);
    seed = (seed * 1103515245 + 12345) % 2147483648;
    await sleep(30 + (seed % 25));
  }
  await sleep(200);
  const times = await page.evaluate(() => window.__bench.keyTimes);
  await page.evaluate(() => window.__bench.idleFrame());
  return times;
}

const domNodes = (page) =>
  page.evaluate(() => {
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
    let count = 0;
    while (walker.nextNode()) count++;
    return count;
  });

// ---- The digest: open a month, build its draft, export a year ----

// The first month of the list (December of the last year, 31 days): click on its まとめ link to
// the frame after its days are drawn.
async function openMonthDigest(page) {
  return page.evaluate(async () => {
    const link = document.querySelector('.month-group .month-digest-link');
    const start = performance.now();
    link.click();
    const end = await window.__bench.idleFrame();
    const days = document.querySelectorAll('#digest .digest-day').length;
    if (days !== 31) throw new Error(`the digest of ${document.getElementById('digest-title').textContent} shows ${days} days`);
    return end - start;
  });
}

// The draft built and shown again, as a change of its rules does: the script's time alone.
async function buildDraft(page) {
  return page.evaluate(() => {
    const box = document.getElementById('digest-skip-carried');
    box.checked = !box.checked;
    const start = performance.now();
    box.dispatchEvent(new Event('change'));
    return performance.now() - start;
  });
}

async function closeDigest(page) {
  await page.evaluate(async () => {
    document.getElementById('digest-close').click();
    await window.__bench.idleFrame();
  });
}

// The last year's 365 reports opened as one period, then written out: the click on 書き出し
// to the browser's download (the web shell has no save dialog).
async function exportYear(page, year) {
  const openedMs = await page.evaluate(async (y) => {
    const from = document.getElementById('digest-from');
    const to = document.getElementById('digest-to');
    from.value = `${y}-01-01`;
    to.value = `${y}-12-31`;
    const start = performance.now();
    to.dispatchEvent(new Event('change'));
    const end = await window.__bench.idleFrame();
    if (document.querySelectorAll('#digest .digest-day').length !== 365) throw new Error('the year is not whole');
    return end - start;
  }, year);
  const start = performance.now();
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btn-digest-export').click()]);
  const exportMs = performance.now() - start;
  await download.delete();
  return { openedMs, exportMs };
}

// ---- The web shell from a bare client, and the floor of a file walk ----

function callDirect(shell, agent, method, body = '[]') {
  return new Promise((resolve, reject) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port: shell.port,
        method: 'POST',
        path: `/api/call/${method}`,
        agent,
        headers: { 'Content-Type': 'application/json', 'X-Tomeliq-Token': shell.token },
      },
      (res) => {
        let bytes = 0;
        res.on('data', (chunk) => (bytes += chunk.length));
        // A build without the method answers an error: no size to speak of.
        res.on('end', () => resolve(res.statusCode === 200 ? bytes : -1));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

// ReadReportRange of a month through the web shell, beside `cat` of the same files, in turns.
async function readRangeFigures(shell, dataDir, year, turns = 15) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const body = JSON.stringify([`${year}-05-01`, `${year}-05-31`]);
  const dir = path.join(dataDir, String(year));
  const files = readdirSync(dir).filter((n) => /^05\d\d-/.test(n)).map((n) => path.join(dir, n));
  if (files.length !== 31) throw new Error(`May has ${files.length} files`);
  for (let i = 0; i < 3; i++) await callDirect(shell, agent, 'ReadReportRange', body);
  const rangeTimes = [];
  const catTimes = [];
  for (let i = 0; i < turns; i++) {
    let start = process.hrtime.bigint();
    await callDirect(shell, agent, 'ReadReportRange', body);
    rangeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
    start = process.hrtime.bigint();
    execFileSync('cat', files, { maxBuffer: 1 << 24 });
    catTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  agent.destroy();
  const spread = (values) => `${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)}`;
  return { rangeMs: median(rangeTimes), catMs: median(catTimes), rangeSpread: spread(rangeTimes), catSpread: spread(catTimes) };
}

async function listMonthsFigures(shell, dataDir, turns = 15) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  let size = 0;
  for (let i = 0; i < 3; i++) size = await callDirect(shell, agent, 'ListMonths');
  const listTimes = [];
  const findTimes = [];
  for (let i = 0; i < turns; i++) {
    let start = process.hrtime.bigint();
    await callDirect(shell, agent, 'ListMonths');
    listTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
    start = process.hrtime.bigint();
    execFileSync('find', [dataDir, '-type', 'f'], { maxBuffer: 1 << 28 });
    findTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  // The page's first listing call now: the outline, without the records.
  const outlineTimes = [];
  let outlineSize = await callDirect(shell, agent, 'ListMonthOutline');
  for (let i = 0; outlineSize >= 0 && i < turns; i++) {
    const start = process.hrtime.bigint();
    outlineSize = await callDirect(shell, agent, 'ListMonthOutline');
    outlineTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  agent.destroy();
  return { listMs: median(listTimes), findMs: median(findTimes), size, outlineMs: outlineSize >= 0 ? median(outlineTimes) : undefined, outlineSize };
}

// ---- The desktop window beside the bare WebKitGTK window ----

function startXvfb() {
  return new Promise((resolve, reject) => {
    const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    proc.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ proc, display: `:${text.trim()}` });
    });
    proc.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const out = [];
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    out.push(pid);
    todo.push(...(children.get(pid) ?? []));
  }
  return out;
}

function treeFigures(root) {
  let pssKiB = 0;
  let privateKiB = 0;
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      pssKiB += field('Pss');
      privateKiB += field('Private_Clean') + field('Private_Dirty');
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return { pssMiB: pssKiB / 1024, privateMiB: privateKiB / 1024, cpuMs: ticks * 10 };
}

// Spawned and read up to its marker line.
async function startWindow(binary, env, marker, args = []) {
  const started = performance.now();
  const proc = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no '${marker}' from ${binary}`)), 120000);
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      const markers = Array.isArray(marker) ? marker : [marker];
      if (out.split('\n').some((line) => markers.some((m) => line === m || (!Array.isArray(marker) && line.startsWith(m))))) {
        clearTimeout(timer);
        resolve();
      }
    });
    proc.on('exit', (code) => reject(new Error(`${binary} exited with ${code}`)));
  });
  return { proc, started, answeredMs: performance.now() - started, busyUntil: performance.now() };
}

// Both windows run side by side until each has been settled for three seconds in a row (under
// 20 ms of CPU a second, memory within 2 MiB), at most a minute; then both are sampled at the
// same moments, so that pages shared with other programs count alike for both. The medians of
// five samples a second apart.
async function settledSideBySide(windows) {
  let last = windows.map((w) => treeFigures(w.proc.pid));
  const quiet = windows.map(() => 0);
  for (let i = 0; i < 60 && quiet.some((q) => q < 3); i++) {
    await sleep(1000);
    const now = windows.map((w) => treeFigures(w.proc.pid));
    now.forEach((figures, k) => {
      if (figures.cpuMs - last[k].cpuMs < 20 && Math.abs(figures.pssMiB - last[k].pssMiB) < 2) {
        quiet[k]++;
      } else {
        quiet[k] = 0;
        windows[k].busyUntil = performance.now();
      }
    });
    last = now;
  }
  const samples = windows.map(() => []);
  for (let i = 0; i < 5; i++) {
    windows.forEach((w, k) => samples[k].push(treeFigures(w.proc.pid)));
    await sleep(1000);
  }
  return windows.map((w, k) => ({
    answeredMs: w.answeredMs,
    busyMs: w.busyUntil - w.started,
    pssMiB: median(samples[k].map((f) => f.pssMiB)),
    privateMiB: median(samples[k].map((f) => f.privateMiB)),
  }));
}

// The term searched in the window after start: it is in every daily report.
const kSearchTerm = '作業内容';

// `searchAfterStart`: the app's window searches once its first listing is answered, and is
// measured after that.
async function desktopFigures(place, searchAfterStart = false) {
  const xvfb = await startXvfb();
  const bareHome = mkdtempSync(path.join(tmpdir(), 'tomeliq-peer-'));
  mkdirSync(path.join(bareHome, 'home'));
  const windows = [];
  try {
    const env = (home) => ({
      PATH: process.env.PATH,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '..', 'config'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      XDG_DATA_HOME: path.join(home, '.local', 'share'),
      DISPLAY: xvfb.display,
    });
    windows.push(await startWindow(path.join(benchDir, 'peer_window'), env(path.join(bareHome, 'home')), 'answered'));
    // The page's first listing call: the whole listing before, the outline since.
    windows.push(searchAfterStart
      ? await startWindow(path.join(benchDir, 'measured_app_window'), env(place.home), 'searched ', ['--search', kSearchTerm])
      : await startWindow(path.join(benchDir, 'measured_app_window'), env(place.home), ['answered ListMonths', 'answered ListMonthOutline']));
    const [peer, app] = await settledSideBySide(windows);
    return { app, peer };
  } finally {
    for (const w of windows) w.proc.kill('SIGTERM');
    await Promise.all(windows.map((w) => (w.proc.exitCode === null ? new Promise((r) => w.proc.once('exit', r)) : null)));
    rmSync(bareHome, { recursive: true, force: true });
    xvfb.proc.kill('SIGTERM');
  }
}

function storeFigures() {
  const binary = path.join(benchDir, 'tomeliq_bench');
  const json = execFileSync(
    binary,
    // Repetitions of the scan and of the walk alternate in a random order, so that the
    // machine's drift over the run (the walk is nearly all kernel time) weighs on both alike.
    [
      '--benchmark_filter=^(BM_RawWalk|BM_ScanAllReports|BM_ListMonths)$',
      '--benchmark_format=json',
      '--benchmark_repetitions=10',
      '--benchmark_enable_random_interleaving=true',
      '--benchmark_report_aggregates_only=true',
    ],
    { maxBuffer: 1 << 24, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const figures = {};
  for (const row of JSON.parse(json).benchmarks) {
    if (row.aggregate_name === 'median') figures[row.run_name] = row.real_time;
  }
  return figures;
}

// ---- The run ----

const lastYear = new Date().getFullYear();
const results = {};
const browser = await launchBrowser();
const places = [];
try {
  for (const years of yearCounts) {
    const place = makeHome();
    places.push(place);
    const files = writeReports(place.dataDir, years, lastYear);
    if (desktopOnly) continue;
    const shell = await startWebShell(place);
    try {
      const r = { files };
      const page = await openPage(browser, shell);
      r.listPaintedMs = await page.evaluate(() => window.__bench.listPaintedAt);
      r.domNodes = await domNodes(page);
      r.todayMs = median([await clickButton(page, 'btn-today'), await clickButton(page, 'btn-today'), await clickButton(page, 'btn-today')]);
      const clicks = [];
      for (const index of [5, 9, 13, 7, 11]) clicks.push(await clickReport(page, index));
      r.clickMs = median(clicks);
      r.reopenMs = median([await clickReport(page, 11), await clickReport(page, 11), await clickReport(page, 11)]);
      const moves = [];
      for (const id of ['btn-cal-prev', 'btn-cal-prev', 'btn-cal-next', 'btn-cal-prev', 'btn-cal-next', 'btn-cal-next']) {
        moves.push(await calendarMove(page, id));
      }
      r.calendarScriptMs = median(moves.map((m) => m.script));
      r.calendarFrameMs = median(moves.map((m) => m.frame));
      const titles = [];
      for (let i = 0; i < 3; i++) titles.push(await commitTitle(page, `計測${years}年-${i}`));
      r.titleMs = median(titles);
      r.formatMs = median([await clickButton(page, 'btn-ext-md'), await clickButton(page, 'btn-ext-txt'), await clickButton(page, 'btn-ext-md')]);
      r.appendMs = await appendSelection(page);
      const digestOpens = [];
      const drafts = [];
      for (let i = 0; i < 5; i++) {
        digestOpens.push(await openMonthDigest(page));
        for (let k = 0; k < 4; k++) drafts.push(await buildDraft(page));
        await closeDigest(page);
      }
      r.digestOpenMs = median(digestOpens);
      r.digestOpenSpread = [Math.min(...digestOpens), Math.max(...digestOpens)];
      r.draftMs = median(drafts);
      await openMonthDigest(page);
      Object.assign(r, await exportYear(page, lastYear));
      await closeDigest(page);
      await clickReport(page, 15);
      // A press waits for the next frame: between none and a whole frame, so one figure is
      // the mean of many presses, with the median and the slowest tenth beside it.
      const keyTimes = await typing(page, [...'abcdefghijklmnopqrstuvwxyz'.repeat(8)]);
      r.typingMs = mean(keyTimes);
      r.typingMedianMs = median(keyTimes);
      r.typingP90Ms = quantile(keyTimes, 0.9);
      await page.close();
      Object.assign(r, await listMonthsFigures(shell, place.dataDir));
      Object.assign(r, await readRangeFigures(shell, place.dataDir, lastYear));
      results[years] = r;
      console.log(`${years} y (${files} files): ${JSON.stringify(r)}`);
    } finally {
      await shell.stop();
    }
  }
  if (withDesktop && yearCounts.includes(100)) {
    results.desktop = await desktopFigures(places[yearCounts.indexOf(100)]);
    console.log(`desktop at 100 y: ${JSON.stringify(results.desktop)}`);
    results.desktopSearched = await desktopFigures(places[yearCounts.indexOf(100)], true);
    console.log(`desktop at 100 y after a search: ${JSON.stringify(results.desktopSearched)}`);
  }
  if (withStore && !desktopOnly) {
    results.store = storeFigures();
    console.log(`store: ${JSON.stringify(results.store)}`);
  }
} finally {
  await browser.close();
  for (const place of places) place.remove();
}

// ---- Each figure beside its target ----

const rows = [];
const pageYears = yearCounts.filter((years) => results[years]);
const ms = (v) => (v === undefined ? 'n/a' : `${v.toFixed(1)} ms`);
const x = (v) => (Number.isFinite(v) ? `${v.toFixed(2)}x` : 'n/a');
const verdict = (ok) => (ok === undefined ? '' : ok ? 'met' : 'MISSED');
const at = (years) => results[years];
const row = (measure, figure, target, ok) => rows.push([measure, figure, target, verdict(ok)]);

for (const years of pageYears) {
  const r = at(years);
  row(`click on a report -> next frame, ${years} y`, ms(r.clickMs), years === 20 ? '<= 50 ms' : years === 100 ? '<= 100 ms' : '',
    years === 20 ? r.clickMs <= 50 : years === 100 ? r.clickMs <= 100 : undefined);
}
for (const years of pageYears) row(`click on 今日 (re-open) -> next frame, ${years} y`, ms(at(years).todayMs), '', undefined);
for (const years of pageYears) row(`re-open of the same report -> next frame, ${years} y`, ms(at(years).reopenMs), '', undefined);
for (const years of pageYears) {
  const r = at(years);
  row(`title commit -> list updated, ${years} y`, ms(r.titleMs), years === 100 ? '<= 50 ms' : '', years === 100 ? r.titleMs <= 50 : undefined);
}
for (const years of pageYears) {
  const r = at(years);
  row(`calendar: move a month (drawn anew), script, ${years} y`, ms(r.calendarScriptMs), years === 100 ? '<= 5 ms' : '',
    years === 100 ? r.calendarScriptMs <= 5 : undefined);
}
for (const years of pageYears) row(`calendar: move a month -> next frame, ${years} y`, ms(at(years).calendarFrameMs), '', undefined);
for (const years of pageYears) row(`format switch -> next frame, ${years} y`, ms(at(years).formatMs), '', undefined);
for (const years of pageYears) row(`append to the monthly report -> next frame, ${years} y`, ms(at(years).appendMs), '', undefined);
if (at(1) && at(100)) {
  const ratio = at(100).typingMs / at(1).typingMs;
  row('typing keydown -> next frame (mean of 208 presses), 100 y / 1 y', `${ms(at(100).typingMs)} / ${ms(at(1).typingMs)} = ${x(ratio)}`, '<= 1.3x', ratio <= 1.3);
}
for (const years of pageYears) {
  const r = at(years);
  row(`typing keydown -> next frame, median and slowest tenth, ${years} y`, `${ms(r.typingMedianMs)}, ${ms(r.typingP90Ms)}`, '', undefined);
}
for (const years of pageYears) {
  const r = at(years);
  row(`start -> month list painted, ${years} y`, ms(r.listPaintedMs), years === 100 ? '<= 1000 ms' : '', years === 100 ? r.listPaintedMs <= 1000 : undefined);
}
for (const years of pageYears) {
  const r = at(years);
  const ratio = r.listMs / r.findMs;
  row(`ListMonths through the web shell / find -type f, ${years} y`, `${ms(r.listMs)} / ${ms(r.findMs)} = ${x(ratio)}`,
    years === 20 ? '<= 2x' : '', years === 20 ? ratio <= 2 : undefined);
}
for (const years of pageYears) row(`ListMonths reply size, ${years} y`, `${(at(years).size / 1024).toFixed(0)} KiB`, '', undefined);
for (const years of pageYears) {
  const r = at(years);
  const figure = r.outlineMs === undefined ? 'n/a' : `${ms(r.outlineMs)}, ${(r.outlineSize / 1024).toFixed(0)} KiB`;
  row(`ListMonthOutline through the web shell, reply size, ${years} y`, figure, '', undefined);
}
for (const years of pageYears) row(`DOM nodes, ${years} y`, String(at(years).domNodes), '', undefined);
for (const years of pageYears) {
  const r = at(years);
  const spread = r.digestOpenSpread ? ` (${r.digestOpenSpread.map((v) => v.toFixed(1)).join('–')})` : '';
  row(`digest of a 31-day month: click -> painted, ${years} y`, `${ms(r.digestOpenMs)}${spread}`, years === 100 ? '<= 100 ms' : '',
    years === 100 ? r.digestOpenMs <= 100 : undefined);
}
if (at(1) && at(100)) {
  const ratio = at(100).digestOpenMs / at(1).digestOpenMs;
  row('digest of a month, 100 y / 1 y', `${ms(at(100).digestOpenMs)} / ${ms(at(1).digestOpenMs)} = ${x(ratio)}`, '<= 1.3x', ratio <= 1.3);
}
for (const years of pageYears) {
  const r = at(years);
  row(`月報 draft of a month built and shown, script, ${years} y`, ms(r.draftMs), '<= 20 ms', r.draftMs <= 20);
}
for (const years of pageYears) {
  const r = at(years);
  row(`export of a year (365 reports): click -> download, ${years} y`, `${ms(r.exportMs)} (the year opened in ${ms(r.openedMs)})`, '<= 1000 ms',
    r.exportMs <= 1000);
}
for (const years of pageYears) {
  const r = at(years);
  const ratio = r.rangeMs / r.catMs;
  row(`ReadReportRange of a month through the web shell / cat of its 31 files, ${years} y`,
    `${ms(r.rangeMs)} (${r.rangeSpread}) / ${ms(r.catMs)} (${r.catSpread}) = ${x(ratio)}`, '<= 3x', ratio <= 3);
}
if (results.desktop) {
  const { app, peer } = results.desktop;
  const ratio = app.pssMiB / peer.pssMiB;
  row('desktop window PSS at 100 y, settled / bare WebKitGTK window', `${app.pssMiB.toFixed(0)} MiB / ${peer.pssMiB.toFixed(0)} MiB = ${x(ratio)}`, '<= 1.3x', ratio <= 1.3);
  row('  the same, private memory only', `${app.privateMiB.toFixed(0)} MiB / ${peer.privateMiB.toFixed(0)} MiB = ${x(app.privateMiB / peer.privateMiB)}`, '', undefined);
  row('desktop window at 100 y: start -> first listing answered, busy until', `${ms(app.answeredMs)}, ${ms(app.busyMs)} (bare: ${ms(peer.answeredMs)}, ${ms(peer.busyMs)})`, '', undefined);
}
if (results.desktopSearched) {
  const { app, peer } = results.desktopSearched;
  const ratio = app.pssMiB / peer.pssMiB;
  row(`desktop window PSS at 100 y after a search for ${kSearchTerm}, settled / bare window`, `${app.pssMiB.toFixed(0)} MiB / ${peer.pssMiB.toFixed(0)} MiB = ${x(ratio)}`, '<= 1.4x', ratio <= 1.4);
  row('  the same, private memory only', `${app.privateMiB.toFixed(0)} MiB / ${peer.privateMiB.toFixed(0)} MiB = ${x(app.privateMiB / peer.privateMiB)}`, '', undefined);
}
if (results.store) {
  const s = results.store;
  const ratio = s.BM_ScanAllReports / s.BM_RawWalk;
  row('store BM_ScanAllReports / BM_RawWalk (20 y)', `${(s.BM_ScanAllReports / 1000).toFixed(2)} ms / ${(s.BM_RawWalk / 1000).toFixed(2)} ms = ${x(ratio)}`, '<= 1.5x', ratio <= 1.5);
  row('store BM_ListMonths (20 y)', `${(s.BM_ListMonths / 1000).toFixed(2)} ms`, '', undefined);
}

const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length), 6));
console.log('');
for (const r of rows) console.log(r.map((cell, i) => cell.padEnd(widths[i])).join(' | '));
