// Headless Chromium for the tests, through Playwright, on a profile of its own that ends with
// it; and the waits, which are on something the page shows or reports, within a bound.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

// The bound of every wait on the page: it ends only a wait that failed.
export const kBound = 30_000;

export async function launchBrowser() {
  const executablePath = process.env.RING_SCENE_CHROMIUM || '/usr/bin/chromium';
  const profile = mkdtempSync(join(tmpdir(), 'ring-scene-chromium-'));
  const args = [
    // WebGL through SwiftShader; --use-gl=swiftshader gives none.
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // This machine's network is closed: nothing may be fetched in the background.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic',
    // Timers and frames of a page that is not in front would otherwise be slowed down.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, args, headless: true,
    viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1,
  });
  const close = async () => {
    await context.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Waits until the function, run in the page, returns something truthy, and returns it; fails
// naming what did not happen.
export async function waitInPage(page, what, fn, arg) {
  try {
    const handle = await page.waitForFunction(fn, arg, { timeout: kBound, polling: 10 });
    return await handle.jsonValue();
  } catch (e) {
    throw new Error(`${what} did not happen within ${kBound / 1000} s (${e.message.split('\n')[0]})`);
  }
}

// The page's main-thread CPU so far, in seconds, as Chromium counts its tasks: a function to
// call at each end of a span.
export async function mainThreadCpu(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
}

// Counts every WebGL call the page makes, by method, and the bytes it hands to buffers and
// textures, by wrapping the context's methods before the page's code runs (page.addInitScript).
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
