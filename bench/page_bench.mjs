// The web page's cost and pace in each browser the tests use (headless Chromium, and Firefox ESR
// headed on an X server of its own), one after the other:
//   - one frame's WebGL calls by method and the bytes it uploads, counted by wrapping the
//     context's methods before the program starts: like instruction counts, these repeat
//     exactly from run to run, so they are the page's headline figures;
//   - first contentful paint, the program's start and its first frame, from the page's
//     opening, and the paint's share of the time to the first frame;
//   - idle steps and frames a second over a few seconds, and the browser's main-thread CPU over
//     the same span, running and paused;
//   - the share of the main thread's busy time spent in the program's once-a-frame glGetError,
//     from a CPU profile while running (Chromium only: Firefox gives none over WebDriver BiDi).
//
//   node bench/page_bench.mjs PAGE.html [seconds]
import { pathToFileURL } from 'node:url';
import { browserNames, countOneFrame, countWebGLCalls, launchBrowser, mainThreadCpu, waitInPage } from '../tests/browser/support/browser.mjs';

const [pageFile, secondsText = '3'] = process.argv.slice(2);
const seconds = Number(secondsText);
if (!pageFile || !(seconds > 0 && seconds <= 60)) {
  console.error('usage: node bench/page_bench.mjs PAGE.html [seconds, up to 60]');
  process.exit(2);
}

// Time spent under functions of the given name, and in all but the idle nodes, from a CPU
// profile: each sample's time delta goes to the node it hit and to that node's callers.
function profileShare(profile, name) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  let busy = 0, under = 0;
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i + 1] ?? 0;
    if (byId.get(id).callFrame.functionName === '(idle)') return;
    busy += dt;
    for (let at = id; at !== undefined; at = parent.get(at)) {
      if (byId.get(at).callFrame.functionName === name) { under += dt; break; }
    }
  });
  return { busy: busy / 1e6, under: under / 1e6 };
}

for (const name of browserNames) {
const browser = await launchBrowser(name);
const row = (text) => console.log(`${name} ${text}`);
try {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countWebGLCalls);
  await page.goto(pathToFileURL(pageFile).href);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  const opening = await page.evaluate(() => ({
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
    start: performance.getEntriesByName('program-start')[0]?.startTime,
    frame: Module.glutCounters().firstFrameAt,
  }));
  const cpu = await mainThreadCpu(page);
  const span = async () => {
    const c0 = await page.evaluate(() => Module.glutCounters());
    const t0 = cpu ? await cpu() : 0;
    const start = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const c1 = await page.evaluate(() => Module.glutCounters());
    const elapsed = (Date.now() - start) / 1000;
    return { steps: (c1.steps - c0.steps) / elapsed, frames: (c1.frames - c0.frames) / elapsed,
      cpu: cpu ? (await cpu()) - t0 : null, framesDrawn: c1.frames - c0.frames };
  };
  const running = await span();

  let errorCheck = null;
  if (cpu) {
    const cdp = await page.createCDPSession();
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const { profile } = await cdp.send('Profiler.stop');
    errorCheck = profileShare(profile, '_glGetError');
  }

  await page.click('#canvas');
  await page.keyboard.press(' ');
  await waitInPage(page, 'the pause', () => Module.sceneState().animating === 0);
  await span(); // the pause's own last frame and step settle in a first span
  const paused = await span();
  const frame = await countOneFrame(page);

  const methods = Object.entries(frame.byMethod).sort((a, b) => b[1] - a[1])
    .map(([m, n]) => `${m} ${n}`).join(', ');
  row(`page WebGL calls per frame ${frame.calls}, bytes uploaded per frame ${frame.bytes}`);
  row(`page calls by method: ${methods}`);
  const share = opening.paint !== undefined && opening.frame ? (opening.paint / opening.frame).toFixed(2) : 'n/a';
  row(`page first contentful paint ${opening.paint?.toFixed(0) ?? 'n/a'} ms, program started ${opening.start?.toFixed(0) ?? 'n/a'} ms, ` +
    `first frame ${opening.frame?.toFixed(0) ?? 'n/a'} ms: paint / first frame ${share}`);
  row(`page steps per second ${running.steps.toFixed(1)}, frames per second ${running.frames.toFixed(1)}`);
  if (cpu) {
    row(`page main-thread CPU over ${seconds} s: running ${running.cpu.toFixed(3)} s, paused ${paused.cpu.toFixed(3)} s; per frame running ${(1000 * running.cpu / running.framesDrawn).toFixed(2)} ms`);
    row(`page glGetError share of the main thread's busy time: ${(100 * errorCheck.under / errorCheck.busy).toFixed(1)} % (${errorCheck.under.toFixed(3)} of ${errorCheck.busy.toFixed(3)} s profiled)`);
  } else {
    row('page main-thread CPU: n/a (not told over WebDriver BiDi)');
  }
} finally {
  await browser.close();
}
}
