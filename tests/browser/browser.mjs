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
