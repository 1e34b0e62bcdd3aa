// Starts build/tomeliq-web on a throw-away HOME and XDG_CONFIG_HOME and reads its one line.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const webShellPath = process.env.TOMELIQ_WEB || path.resolve(here, '../../build/tomeliq-web');
// A program that runs the server for every start, as a JSON array (the program and its first
// arguments): e.g. '["e2e/web/wine_server.sh"]' with TOMELIQ_WEB naming tomeliq.exe.
const serverLauncher = process.env.TOMELIQ_WEB_LAUNCHER ? JSON.parse(process.env.TOMELIQ_WEB_LAUNCHER) : [];
// Set to "windows" when the server is tomeliq.exe under wine: it shows paths in the Windows form
// and has a folder chooser and a window of its own.
export const windowsProgram = process.env.TOMELIQ_WEB_KIND === 'windows';

// `file` as the server shows and takes it: under wine the Unix root is drive Z:.
export function shownPath(file) {
  return windowsProgram ? 'Z:' + file.replaceAll('/', '\\') : file;
}

export const addressLine = /^Tomeliq: http:\/\/127\.0\.0\.1:(\d+)\/#token=([0-9a-f]{64})$/;

// A fresh home with its configuration and data folders; `dataDir` is where the defaults put
// reports, `historyFile` where the history keeps their earlier versions.
export function makeHome() {
  const root = mkdtempSync(path.join(tmpdir(), 'tomeliq-e2e-'));
  const home = path.join(root, 'home');
  const configHome = path.join(root, 'config');
  const dataHome = path.join(root, 'share');
  return {
    root,
    home,
    configHome,
    dataHome,
    historyFile: path.join(dataHome, 'Brivane', 'history.sqlite3'),
    dataDir: path.join(home, 'Documents', 'DailyReport'),
    configFile: path.join(configHome, 'Brivane', 'config.json'),
    remove() {
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// `launcher` runs the server through another program, e.g. ['prlimit', '--nofile=300:300', '--'];
// `env` is the environment it starts from instead of this process's.
export async function startWebShell(
  place,
  { args = ['--no-open'], timeoutMs = 15000, launcher = [], env = process.env } = {},
) {
  if (!existsSync(webShellPath)) throw new Error(`no web shell at ${webShellPath}: build the tomeliq-web target`);
  const command = [...launcher, ...serverLauncher, webShellPath, ...args];
  const proc = spawn(command[0], command.slice(1), {
    env: { ...env, HOME: place.home, XDG_CONFIG_HOME: place.configHome, XDG_DATA_HOME: place.dataHome },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  proc.stdout.setEncoding('utf8');
  proc.stderr.setEncoding('utf8');
  proc.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));

  const firstLine = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address line within ${timeoutMs} ms; stderr: ${stderr}`)), timeoutMs);
    proc.stdout.on('data', (chunk) => {
      stdout += chunk;
      const end = stdout.indexOf('\n');
      if (end >= 0) {
        clearTimeout(timer);
        resolve(stdout.slice(0, end));
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`tomeliq-web exited with ${code} before printing its address; stderr: ${stderr}`));
    });
  });
  const match = addressLine.exec(firstLine);
  if (!match) throw new Error(`unexpected first line: ${JSON.stringify(firstLine)}`);
  const port = Number(match[1]);
  return {
    proc,
    url: firstLine.slice('Tomeliq: '.length),
    origin: `http://127.0.0.1:${port}`,
    port,
    token: match[2],
    output: () => ({ stdout, stderr }),
    exited,
    // Ends the server with `signal` and answers how it ended, killing it if it hangs.
    async stop(signal = 'SIGTERM', waitMs = 10000) {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill(signal);
      const timer = setTimeout(() => proc.kill('SIGKILL'), waitMs);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
}

// Every file and folder under `dir` with its size, mode, modification time and content, to
// show that a refused request changed nothing.
export function snapshotTree(dir) {
  const entries = {};
  const walk = (current) => {
    if (!existsSync(current)) return;
    for (const name of readdirSync(current).sort()) {
      const full = path.join(current, name);
      const info = statSync(full);
      const rel = path.relative(dir, full);
      if (info.isDirectory()) {
        entries[rel + '/'] = `${info.mode}`;
        walk(full);
      } else {
        entries[rel] = `${info.mode} ${info.size} ${info.mtimeMs} ${readFileSync(full, 'base64')}`;
      }
    }
  };
  walk(dir);
  return entries;
}

// The local date as YYYY-MM-DD, as the backend's GetTodayDate gives it.
export function localDateKey(date = new Date()) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// Polls `check` until it gives a truthy value or `timeoutMs` passes.
export async function eventually(check, { timeoutMs = 5000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${last}`);
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}
