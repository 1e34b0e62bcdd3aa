// The app's desktop window under a private Xvfb display, through e2e/desktop's page_probe:
// the same shell and page as build/tomeliq, with scripts run in the page on request.
// TOMELIQ_PAGE_PROBE points at the program (default build/e2e/desktop/page_probe).
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageProbePath = process.env.TOMELIQ_PAGE_PROBE || path.resolve(here, '../../../build/e2e/desktop/page_probe');

function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let number = '';
  const display = new Promise((resolve, reject) => {
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) resolve(`:${number.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return { xvfb, display: await withTimeout(display, 15000, 'Xvfb') };
}

// Opens the window on `place` (see e2e/web/web_shell.mjs makeHome). `ask(body)` runs an async
// function body in the page and resolves to { value, at }: its result and the process.hrtime
// (ns) at which the answer arrived here. `pid` is the window's process, where the watcher runs.
export async function openProbeWindow(place, { width = 1120, height = 760 } = {}) {
  if (!existsSync(pageProbePath)) throw new Error(`no page_probe at ${pageProbePath}: build the page_probe target`);
  const { xvfb, display } = await startDisplay();
  const env = {
    ...process.env,
    HOME: place.home,
    XDG_CONFIG_HOME: place.configHome,
    XDG_DATA_HOME: place.dataHome,
    DISPLAY: display,
    LC_ALL: 'C.UTF-8',
    // No session bus: a Tomeliq window the user has open must not take this start over.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(place.root, 'no-session-bus')}`,
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    GTK_IM_MODULE: 'gtk-im-context-simple',
  };
  const proc = spawn(pageProbePath, [String(width), String(height), '-'], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.setEncoding('utf8');
  proc.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  const waiting = [];
  createInterface({ input: proc.stdout }).on('line', (line) => {
    const at = process.hrtime.bigint();
    waiting.shift()?.({ line, at });
  });
  const nextLine = () => new Promise((resolve) => waiting.push(resolve));

  const stop = async () => {
    if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM');
    const timer = setTimeout(() => proc.kill('SIGKILL'), 10000);
    await exited;
    clearTimeout(timer);
    xvfb.kill('SIGTERM');
  };
  try {
    const { line } = await withTimeout(Promise.race([nextLine(), exited.then(() => ({ line: 'ended' }))]), 30000, 'the window');
    if (line !== 'ready') throw new Error(`the window did not open its page: ${line}; stderr: ${stderr}`);
  } catch (err) {
    await stop();
    throw err;
  }

  return {
    pid: proc.pid,
    async ask(body, timeoutMs = 15000) {
      const answer = nextLine();
      proc.stdin.write(`${body.replace(/\n/g, ' ')}\n`);
      const { line, at } = await withTimeout(answer, timeoutMs, 'the page');
      if (!line.startsWith('probe ')) throw new Error(`the page: ${line}`);
      return { value: JSON.parse(line.slice('probe '.length)), at };
    },
    stop,
  };
}
