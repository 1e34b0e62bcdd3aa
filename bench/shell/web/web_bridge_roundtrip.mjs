// Bridge round trip through the web shell: 1,000 sequential GetConfig calls made by the page
// in Debian's Chromium, each awaited before the next; prints the median per call. The same
// calls from a bare keep-alive HTTP client show how much of it is the server's.
//   node bench/shell/web/web_bridge_roundtrip.mjs [--calls N] [--runs N]
// TOMELIQ_WEB points at the binary (default build/tomeliq-web).
import http from 'node:http';

import { launchBrowser } from '../../../e2e/web/browser.mjs';
import { makeHome, startWebShell } from '../../../e2e/web/web_shell.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const calls = option('--calls', 1000);
const runs = option('--runs', 5);

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (v) => `${v.toFixed(3)} ms`;

const place = makeHome();
const shell = await startWebShell(place);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(shell.url);
  await page.waitForFunction(() => window.tomeliq && window.tomeliq.App);
  // Warm the connection and both sides' code paths before measuring.
  await page.evaluate(async () => {
    for (let i = 0; i < 50; i++) await window.tomeliq.App.GetConfig();
  });
  const medians = [];
  for (let run = 0; run < runs; run++) {
    const times = await page.evaluate(async (n) => {
      const out = new Array(n);
      for (let i = 0; i < n; i++) {
        const start = performance.now();
        await window.tomeliq.App.GetConfig();
        out[i] = performance.now() - start;
      }
      return out;
    }, calls);
    times.sort((a, b) => a - b);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    medians.push(quantile(times, 0.5));
    console.log(
      `run ${run + 1}: ${calls} sequential GetConfig calls: median ${ms(quantile(times, 0.5))}, ` +
        `p90 ${ms(quantile(times, 0.9))}, p99 ${ms(quantile(times, 0.99))}, min ${ms(times[0])}, mean ${ms(mean)}`,
    );
  }
  medians.sort((a, b) => a - b);
  console.log(`web shell bridge round trip, median per call (median of ${runs} runs): ${ms(quantile(medians, 0.5))}`);

  // The browser's own floor: a plain fetch of the page document, no bridge and no backend.
  const floor = await page.evaluate(async (n) => {
    const out = new Array(n);
    for (let i = 0; i < n; i++) {
      const start = performance.now();
      await (await fetch('/', { cache: 'no-store' })).text();
      out[i] = performance.now() - start;
    }
    return out.sort((a, b) => a - b);
  }, calls);
  console.log(`plain fetch of the page document from the page: median ${ms(quantile(floor, 0.5))}`);

  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const headers = { 'Content-Type': 'application/json', 'X-Tomeliq-Token': shell.token };
  const direct = () =>
    new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port: shell.port, method: 'POST', path: '/api/call/GetConfig', agent, headers }, (res) => {
        res.resume();
        res.on('end', resolve);
      });
      req.on('error', reject);
      req.end('[]');
    });
  for (let i = 0; i < 50; i++) await direct();
  const times = [];
  for (let i = 0; i < calls; i++) {
    const start = process.hrtime.bigint();
    await direct();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  agent.destroy();
  times.sort((a, b) => a - b);
  console.log(`server alone (Node keep-alive client, no browser): median ${ms(quantile(times, 0.5))}, p90 ${ms(quantile(times, 0.9))}`);
} finally {
  await browser.close();
  await shell.stop();
  place.remove();
}
