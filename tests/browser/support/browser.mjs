// The browsers the tests drive through puppeteer-core: Debian's Chromium, headless, over CDP,
// and Debian's Firefox ESR, headed on an X server of its own (Xvfb), over WebDriver BiDi: headless
// Firefox has no WebGL here. Each runs on a profile of its own, and it, its profile and its X
// server end with the test's process. And the waits, which are on something the page shows or
// reports, within a bound.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

// The bound of every wait on the page: it ends only a wait that failed.
export const kBound = 30_000;

// The browsers to test in: both, or those RING_SCENE_BROWSERS names (chromium,firefox).
export const browserNames = (process.env.RING_SCENE_BROWSERS || 'chromium,firefox')
  .split(',').map((b) => b.trim()).filter(Boolean);

// An Xvfb that picks its own display number (-displayfd) and ends with the returned stop().
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.env.RING_SCENE_XVFB || 'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let number = '', errors = '';
    const timer = setTimeout(() => { server.kill(); reject(new Error('Xvfb reported no display within 30 s')); }, 30_000);
    server.stderr.on('data', (d) => { errors += d; });
    server.stdio[3].on('data', (d) => {
      number += d;
      if (!number.includes('\n')) return;
      clearTimeout(timer);
      resolve({ display: `:${number.trim()}`, pid: server.pid, stop: () => server.kill() });
    });
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended (${code}): ${errors}`)); });
  });
}

async function launchChromium(profile, webgl) {
  const args = [
    // WebGL through SwiftShader; --use-gl=swiftshader gives none.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // This machine's network is closed: nothing may be fetched in the background.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic',
    // Timers and frames of a page that is not in front would otherwise be slowed down.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (!webgl) args.push('--disable-3d-apis');
  return puppeteer.launch({
    browser: 'chrome', executablePath: process.env.RING_SCENE_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profile, args, defaultViewport: { width: 1000, height: 700 },
  });
}

async function launchFirefox(profile, display, webgl) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: process.env.RING_SCENE_FIREFOX || '/usr/bin/firefox-esr',
    headless: false, userDataDir: profile, defaultViewport: { width: 1000, height: 700 },
    env: { ...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: '1' },
    extraPrefsFirefox: {
      // WebGL on Mesa's software rasterizer, which Firefox would otherwise refuse.
      'webgl.force-enabled': webgl,
      'webgl.disabled': !webgl,
      // Full screen at once, with no notice over the page.
      'full-screen-api.transition-duration.enter': '0 0',
      'full-screen-api.transition-duration.leave': '0 0',
      'full-screen-api.warning.timeout': 0,
      // Timers of a window that is not in front are not slowed down.
      'dom.min_background_timeout_value': 0,
      'browser.shell.checkDefaultBrowser': false,
    },
  });
}

// Ties what a test starts to the test's own process: a guard of its own process group reads
// a pipe from this process, and when the pipe ends, because the test closed it or because the
// test's process died (killed on its time limit, say), the guard kills the browser's process
// group (puppeteer makes the browser lead one) and the X server, and removes the profile.
function tieToThisProcess({ browserGroup, xvfb, profile }) {
  const guard = spawn('bash', ['-c', 'read -r _; [ -z "$1" ] || kill -KILL -- "-$1"; [ -z "$2" ] || kill -KILL "$2"; rm -rf "$3"',
    'guard', String(browserGroup ?? ''), String(xvfb ?? ''), profile],
  { detached: true, stdio: ['pipe', 'ignore', 'ignore'] });
  guard.unref();
  guard.stdin.unref?.();
  return () => guard.stdin.end();
}

// One browser by name, with its profile (and for Firefox its X server) removed on close(), or
// when the test's process ends however it ends; with webgl false, one that has no WebGL.
export async function launchBrowser(name = 'chromium', { webgl = true } = {}) {
  const profile = mkdtempSync(join(tmpdir(), `ring-scene-${name}-`));
  const xvfb = name === 'firefox' ? await startXvfb() : null;
  let browser;
  try {
    browser = name === 'firefox' ? await launchFirefox(profile, xvfb.display, webgl)
      : await launchChromium(profile, webgl);
  } catch (e) {
    xvfb?.stop();
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const untie = tieToThisProcess({ browserGroup: browser.process()?.pid, xvfb: xvfb?.pid, profile });
  const close = async () => {
    await browser.close().catch(() => {});
    xvfb?.stop();
    rmSync(profile, { recursive: true, force: true });
    untie();
  };
  return { name, browser, newPage: () => browser.newPage(), close };
}

// Waits until the function, run in the page, returns something truthy, and returns it; fails
// naming what did not happen. A wait on what the browser itself is slow to do may be given a
// longer bound.
export async function waitInPage(page, what, fn, arg, bound = kBound) {
  try {
    const handle = await page.waitForFunction(fn, { timeout: bound, polling: 10 }, arg);
    return await handle.jsonValue();
  } catch (e) {
    throw new Error(`${what} did not happen within ${bound / 1000} s (${e.message.split('\n')[0]})`);
  }
}

// The page's main-thread CPU so far, in seconds, as Chromium counts its tasks: a function to
// call at each end of a span. Firefox has no such count over WebDriver BiDi: null there.
export async function mainThreadCpu(page) {
  if (/firefox/i.test(await page.browser().version())) return null;
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  return async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
}

// Counts every WebGL call the page makes, by method, and the bytes it hands to buffers and
// textures, by wrapping the context's methods before the page's code runs (puppeteer's
// evaluateOnNewDocument).
// Unlike times, these counts repeat exactly from run to run. In the page,
// window.webglCalls.reset() starts again from zero and window.webglCalls.read() gives
// { calls, bytes, byMethod }.
export function countWebGLCalls() {
  let byMethod = {}, calls = 0, bytes = 0;
  const uploads = new Set(['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D',
    'compressedTexImage2D', 'compressedTexSubImage2D']);
  // The bytes an upload passes: its typed array or buffer, or an image's pixels as RGBA.
  const uploaded = (args) => {
    for (const a of args) {
      if (ArrayBuffer.isView(a) || a instanceof ArrayBuffer) return a.byteLength;
      if (a && typeof a === 'object' && 'width' in a && 'height' in a) return a.width * a.height * 4;
    }
    return 0; // bufferData with a size only allocates
  };
  const wrap = (proto) => {
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (name === 'constructor' || typeof d.value !== 'function') continue;
      const method = d.value;
      proto[name] = function (...args) {
        calls++;
        byMethod[name] = (byMethod[name] || 0) + 1;
        if (uploads.has(name)) bytes += uploaded(args);
        return method.apply(this, args);
      };
    }
  };
  wrap(WebGLRenderingContext.prototype);
  if (typeof WebGL2RenderingContext !== 'undefined') wrap(WebGL2RenderingContext.prototype);
  window.webglCalls = {
    reset() { byMethod = {}; calls = 0; bytes = 0; },
    read() { return { calls, bytes, byMethod: { ...byMethod } }; },
  };
}

// The WebGL calls and uploaded bytes of exactly one frame of a paused page (opened with
// countWebGLCalls): an Up arrow asks for it, and nothing else draws meanwhile.
export async function countOneFrame(page) {
  const frames = await page.evaluate(() => {
    window.webglCalls.reset();
    return Module.glutCounters().frames;
  });
  await page.keyboard.press('ArrowUp');
  return waitInPage(page, 'the frame after an Up arrow',
    (n) => Module.glutCounters().frames === n + 1 && window.webglCalls.read(), frames);
}
