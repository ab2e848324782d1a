// The web page's pace and cost in headless Chromium: idle steps and frames a second over a few
// seconds, and the browser's main-thread CPU over the same span paused and running.
//
//   node bench/page_bench.mjs PAGE.html [seconds]
import { pathToFileURL } from 'node:url';
import { launchBrowser, mainThreadCpu, waitInPage } from '../tests/browser/browser.mjs';

const [page_, secondsText = '3'] = process.argv.slice(2);
const seconds = Number(secondsText);
if (!page_ || !(seconds > 0 && seconds <= 60)) {
  console.error('usage: node bench/page_bench.mjs PAGE.html [seconds, up to 60]');
  process.exit(2);
}

const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(pathToFileURL(page_).href);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  const cpu = await mainThreadCpu(page);
  const span = async () => {
    const c0 = await page.evaluate(() => Module.glutCounters());
    const t0 = await cpu();
    const start = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const c1 = await page.evaluate(() => Module.glutCounters());
    const elapsed = (Date.now() - start) / 1000;
    return { steps: (c1.steps - c0.steps) / elapsed, frames: (c1.frames - c0.frames) / elapsed,
      cpu: (await cpu()) - t0 };
  };
  const running = await span();
  await page.locator('#canvas').click();
  await page.keyboard.press(' ');
  await waitInPage(page, 'the pause', () => Module.sceneState().animating === 0);
  await span(); // the pause's own last frame and step settle in a first span
  const paused = await span();
  console.log(`page steps per second ${running.steps.toFixed(1)}, frames per second ${running.frames.toFixed(1)}`);
  console.log(`page main-thread CPU over ${seconds} s: running ${running.cpu.toFixed(3)} s, paused ${paused.cpu.toFixed(3)} s`);
} finally {
  await browser.close();
}
