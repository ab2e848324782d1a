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
//     from a CPU profile while running (Chromium only: Firefox gives none over WebDriver BiDi);
//   - the lesson's timeline: on a session of 2 000 steps (its calls and idle steps) walked in
//     step mode, the main-thread time of a jump to its start, its middle and its end, side by
//     side with one Next, each the median of five; and what the timeline keeps, and the page's
//     JavaScript heap (Chromium), before and after a free run, as bytes a step and an hour;
//   - the lesson's pace on that session held in step mode: with every view open, a step's page
//     work (script, style, layout), apart from the program's handler calls in it (its frame:
//     the emulation's WebGL calls and the wait of its glGetError), beside a free frame's; and
//     with the Events view shown, Play at no delay, its steps a second against the browser's
//     frames a second while held (RING_SCENE_BENCH_WALK=1: the time it takes to walk the whole
//     session);
//   - a key held on the timeline: Alt+Left, then Alt+Right, 200 repeats at a keyboard's pace,
//     the time from the release until the page stands at the last step asked for;
//   - the page's start: the page's scripts' time before the first contentful paint (Chromium);
//     from the document being whole to the first frame over five loads from
//     disk, and from the last byte to the first frame over a server that pauses a second inside
//     the program's script; a link with &at at the end of that session and at 999 999, the
//     time to stand there and the main thread's longest task (a timer's longest gap) beside a
//     plain start's; and the script heap's peak (Chromium) while a link that inflates far past
//     its bound is refused, beside a plain start's.
//
//   node bench/page_bench.mjs PAGE.html [seconds]
//   RING_SCENE_BENCH_ONLY=lesson node bench/page_bench.mjs ...   the lesson's pace and the start's
//                                                                scripts alone
//   RING_SCENE_BENCH_ONLY=keys node bench/page_bench.mjs ...     a held key on the timeline alone
//   RING_SCENE_BENCH_ONLY=memory RING_SCENE_BENCH_FREE=600 node bench/page_bench.mjs ...
//       what a free run keeps alone, after a minute of it, over 600 s (four times the seconds
//       given when RING_SCENE_BENCH_FREE is not): the timeline, and the heap (Chromium)
import { pathToFileURL } from 'node:url';
import { pageParts, startSlowServer } from '../tests/browser/support/slow_server.mjs';
import { deflateSync } from 'node:zlib';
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
  const found = profile.nodes.some((n) => n.callFrame.functionName === name);
  let busy = 0, under = 0;
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i + 1] ?? 0;
    if (byId.get(id).callFrame.functionName === '(idle)') return;
    busy += dt;
    for (let at = id; at !== undefined; at = parent.get(at)) {
      if (byId.get(at).callFrame.functionName === name) { under += dt; break; }
    }
  });
  return { busy: busy / 1e6, under: under / 1e6, found };
}

for (const name of browserNames) {
const browser = await launchBrowser(name);
const row = (text) => console.log(`${name} ${text}`);
try {
  // RING_SCENE_BENCH_ONLY=keys: a held key on the timeline alone.
  if (process.env.RING_SCENE_BENCH_ONLY === 'keys') {
    await heldKeys(browser, row);
    continue;
  }
  // RING_SCENE_BENCH_ONLY=lesson: the lesson's pace and the scripts before the first paint alone.
  if (process.env.RING_SCENE_BENCH_ONLY === 'lesson') {
    await lessonPace(browser, row, null);
    await heldKeys(browser, row);
    const scripts = [];
    for (let k = 0; k < 5; k++) scripts.push(await beforePaint(browser.browser));
    row(`page scripts' time before the first contentful paint over 5 loads: ${scripts.includes(null) ? 'n/a (no trace)' : `${Math.min(...scripts).toFixed(0)} to ${Math.max(...scripts).toFixed(0)} ms`}`);
    continue;
  }
  if (process.env.RING_SCENE_BENCH_ONLY === 'memory') {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(pageFile).href);
    await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
    await freeRunMemory(page, row, 60, Number(process.env.RING_SCENE_BENCH_FREE) || 4 * seconds);
    continue;
  }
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
    if (errorCheck.found) {
      row(`page glGetError share of the main thread's busy time: ${(100 * errorCheck.under / errorCheck.busy).toFixed(1)} % (${errorCheck.under.toFixed(3)} of ${errorCheck.busy.toFixed(3)} s profiled)`);
    } else {
      row('page glGetError share: n/a (a minified page names no _glGetError: build it with web.sh --readable)');
    }
  } else {
    row('page main-thread CPU: n/a (not told over WebDriver BiDi)');
  }
  await timeline(browser, row, page);
  await lessonPace(browser, row, running.cpu === null ? null : 1000 * running.cpu / running.framesDrawn);
  await heldKeys(browser, row);
  await start(browser, row);
} finally {
  await browser.close();
}
}

// A session of 2 000 steps: 200 key calls (faster and slower, tilts up and down, in turn), each
// after 9 idle steps.
function session2000() {
  const keys = [['k', 43, 0, 0], ['s', 101, 0, 0], ['k', 45, 0, 0], ['s', 103, 0, 0]];
  const calls = [[0, 'r', 450, 250], ...Array.from({ length: 199 }, (_, k) => [9, ...keys[k % 4]])];
  return JSON.stringify({ format: 1, program: 'ring-scene', version: '1', calls, idle: 9,
    record: { tilt: -50 } });
}

// A new page holding the 2 000-step session in step mode, its link made by the page itself.
async function heldSession(browser, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.goto(pathToFileURL(pageFile).href);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  const fragment = await page.evaluate((text) => Module.sessionLink(text), session2000());
  await page.goto(`${pathToFileURL(pageFile).href}#${fragment}&step`);
  await waitInPage(page, 'the session held', () => window.Module?.timelineInfo && !document.getElementById('step-next').disabled &&
    !document.getElementById('stepper').hidden);
  return page;
}

// What a free run keeps: the timeline (Module.timelineBytes()) and the page's JavaScript heap
// after a garbage collection (Chromium), after `warm` seconds of it and `span` seconds later, as
// bytes a step and megabytes an hour at the run's pace.
async function freeRunMemory(running, row, warm, span) {
  const heap = async (page) => {
    if (!/chrom/i.test(await page.browser().version())) return null;
    const cdp = await page.createCDPSession();
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const measure = async () => ({ kept: await running.evaluate(() => Module.timelineBytes()),
    steps: await running.evaluate(() => Module.timelineInfo().count), heap: await heap(running) });
  // Two spans one after the other: the first warms the page up (its code compiled, the browser's
  // buffers of long tasks filled), and the second's growth is the one that goes on.
  await new Promise((r) => setTimeout(r, warm * 1000));
  const before = await measure();
  await new Promise((r) => setTimeout(r, span * 1000));
  const after = await measure();
  const steps = after.steps - before.steps, perHour = steps / span * 3600;
  const keptPerStep = (after.kept - before.kept) / steps;
  row(`page timeline over ${span} s of a free run, after ${warm} s of it: ${steps} steps (${(steps / span).toFixed(1)} a second), ` +
    `it keeps ${before.kept} then ${after.kept} bytes, ${keptPerStep.toFixed(2)} a step: ${(keptPerStep * perHour / 1e6).toFixed(2)} MB an hour at this pace`);
  if (before.heap !== null) {
    const heapPerStep = (after.heap - before.heap) / steps;
    row(`page JavaScript heap over that run: ${(before.heap / 1e6).toFixed(2)} then ${(after.heap / 1e6).toFixed(2)} MB, ` +
      `${heapPerStep.toFixed(2)} bytes a step: ${(heapPerStep * perHour / 1e6).toFixed(2)} MB an hour at this pace`);
  } else {
    row('page JavaScript heap: n/a (not told over WebDriver BiDi)');
  }
}

async function timeline(browser, row, running) {
  // Memory first: what the timeline keeps, and the heap, before and after a free run.
  await running.keyboard.press(' '); // running again
  await waitInPage(running, 'the resume', () => Module.sceneState().animating === 1);
  await freeRunMemory(running, row, 4 * seconds, 4 * seconds);

  // The jump, on a session walked in step mode to its end.
  const page = await heldSession(browser);
  const count = await page.evaluate(() => {
    for (let k = 0; k < 10000 && !/^Replayed/.test(document.getElementById('session-status').textContent); k++)
      document.getElementById('step-next').click();
    return Module.timelineInfo().count;
  });
  const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
  // Each the page's own main-thread time for the click, synchronous from the handler to the page
  // shown, as performance.now() counts it.
  const timed = (what, n) => page.evaluate(([what, n]) => {
    const slider = document.getElementById('timeline-slider');
    const times = [];
    for (let k = 0; k < 5; k++) {
      if (what === 'next') {
        // From the step before the newest, Next walks forward; at the newest it makes a step.
        const t0 = performance.now();
        document.getElementById('step-next').click();
        times.push(performance.now() - t0);
      } else {
        const t0 = performance.now();
        slider.value = String(n);
        slider.dispatchEvent(new Event('input'));
        times.push(performance.now() - t0);
        slider.value = String(Module.timelineInfo().count);
        slider.dispatchEvent(new Event('input'));
      }
    }
    return times;
  }, [what, n]);
  const jumps = { start: median(await timed('jump', 0)), middle: median(await timed('jump', Math.floor(count / 2))),
    end: median(await timed('jump', count - 1)) };
  const next = median(await timed('next'));
  row(`page timeline on a session of 2000 calls and idle steps, ${count} steps with its frames: jump to the start ` +
    `${jumps.start.toFixed(2)} ms, the middle ${jumps.middle.toFixed(2)} ms, the end ${jumps.end.toFixed(2)} ms; one Next ` +
    `${next.toFixed(2)} ms: the middle's jump / Next ${(jumps.middle / next).toFixed(1)}`);
  await page.close();
}

// The page's own work (script, style and layout, as Chromium counts them) of its metrics over a
// function's run, and the main thread's whole busy time (its tasks: paint too); null where the
// browser counts none (Firefox).
async function pageWork(page, run) {
  if (/firefox/i.test(await page.browser().version())) return { value: await run(), work: null };
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const read = async () => {
    const m = new Map((await cdp.send('Performance.getMetrics')).metrics.map((x) => [x.name, x.value]));
    return { script: m.get('ScriptDuration'), style: m.get('RecalcStyleDuration'), layout: m.get('LayoutDuration'), task: m.get('TaskDuration') };
  };
  const a = await read();
  const value = await run();
  const b = await read();
  await cdp.detach();
  const ms = (k) => 1000 * (b[k] - a[k]);
  return { value, work: { script: ms('script'), style: ms('style'), layout: ms('layout'), task: ms('task') } };
}

// The program's own handler calls over a function's run in the page, as the page's script time
// counts them: each from GLUT's 'call' to its 'called' (a frame's is the display handler, the
// emulation's WebGL calls under it, and its glGetError, which waits for the GPU's work before
// it, the page's raster among it), in ms: {frames, framesMs, others, othersMs}.
function handlerTimes(run) {
  const times = { frames: 0, framesMs: 0, others: 0, othersMs: 0 };
  let began = null;
  const stop = Module.glutSubscribe((m) => {
    if (m.type === 'call') began = performance.now();
    if (m.type !== 'called' || began === null) return;
    const ms = performance.now() - began, frame = m.event.what === 'display';
    times[frame ? 'frames' : 'others']++;
    times[frame ? 'framesMs' : 'othersMs'] += ms;
    began = null;
  });
  return Promise.resolve(run()).then((value) => { stop(); return { value, times }; });
}

// The session of 2 000 steps held in step mode at 1 280 x 800 with the Events view shown (the
// step's view, its code and its record open with step mode; the frame's view opens with the
// first frame a step draws), and with predictions too where every view is asked for.
async function heldWithViews(browser, predicting) {
  const page = await heldSession(browser, { width: 1280, height: 800 });
  await page.evaluate((predicting) => {
    document.getElementById('events-toggle').click();
    if (predicting) document.getElementById('predict-toggle').click();
  }, predicting);
  return page;
}

// The lesson's pace, on the session of 2 000 steps held in step mode at 1 280 x 800, every view
// open: a step's page work (Next, up to the next two frames, which draw it and scroll to it),
// apart from the program's own handler calls in it (its frame drawn above all), beside a free
// frame's; Play at no delay with the Events view shown, its steps a second against the browser's
// frames a second while the program is held, in the same page; and, with RING_SCENE_BENCH_WALK=1,
// the time Play takes to walk the whole session from its start, on a page of its own.
async function lessonPace(browser, row, freeFrameCpu) {
  const page = await heldWithViews(browser, true);
  const kSteps = 40;
  const { value: { value: wall, times }, work } = await pageWork(page, () => page.evaluate(async (n, handlerTimesText) => {
    const handlerTimes = new Function(`return (${handlerTimesText})`)();
    const wait = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return handlerTimes(async () => {
      let sync = 0;
      for (let k = 0; k < n; k++) {
        const t0 = performance.now();
        document.getElementById('step-next').click();
        sync += performance.now() - t0;
        await wait();
      }
      return sync / n;
    });
  }, kSteps, handlerTimes.toString()));
  const program = times.framesMs + times.othersMs;
  const perStep = (ms) => (ms / kSteps).toFixed(2);
  const own = work ? `script ${perStep(work.script - program)} ms, style ${perStep(work.style)} ms, layout ${perStep(work.layout)} ms: ` +
    `${perStep(work.script - program + work.style + work.layout)} ms` : 'n/a (not told over WebDriver BiDi)';
  row(`page a step's page work over ${kSteps} Next on that session, every view open, less the program's handlers: ${own}; ` +
    `the program's handlers ${perStep(program)} ms a step (${times.frames} frames, ${(times.framesMs / Math.max(1, times.frames)).toFixed(2)} ms each; ` +
    `${times.others} other calls, ${(times.othersMs / Math.max(1, times.others)).toFixed(2)} ms each)` +
    (work ? `; with them, script ${perStep(work.script)} ms; the main thread's busy time (paint too) ${perStep(work.task)} ms` : '') +
    `; the click's own main-thread time ${wall.toFixed(2)} ms; a free frame's main-thread CPU ${freeFrameCpu === null ? 'n/a' : `${freeFrameCpu.toFixed(2)} ms`}`);

  // Play stops before each input that the learner is asked to predict: it plays with the
  // Events view shown, predictions off.
  const pace = await page.evaluate((s) => new Promise((resolve) => {
    const predict = document.getElementById('predict-toggle');
    if (predict.checked) predict.click();
    let count = 0;
    const t0 = performance.now();
    const tick = () => {
      count++;
      if (performance.now() - t0 < s * 1000) return requestAnimationFrame(tick);
      const held = count / ((performance.now() - t0) / 1000);
      const slider = document.getElementById('step-delay');
      slider.value = '0';
      slider.dispatchEvent(new Event('input'));
      // The browser's frames while Play runs, beside its steps.
      let frames = 0;
      const frame = () => {
        frames++;
        if (document.getElementById('step-play').getAttribute('aria-pressed') === 'true') requestAnimationFrame(frame);
      };
      const s0 = Module.timelineInfo().position, t1 = performance.now();
      document.getElementById('step-play').click();
      requestAnimationFrame(frame);
      setTimeout(() => {
        const elapsed = (performance.now() - t1) / 1000;
        const played = (Module.timelineInfo().position - s0) / elapsed;
        const stopped = !document.getElementById('step-play-waits').hidden;
        document.getElementById('step-play').click();
        resolve({ held, played, framesPlaying: frames / elapsed, stopped });
      }, s * 1000);
    };
    requestAnimationFrame(tick);
  }), seconds);
  row(`page Play at no delay, Events view shown: ${pace.played.toFixed(1)} steps a second (the browser's frames meanwhile ` +
    `${pace.framesPlaying.toFixed(1)} a second); the browser's frames while held ${pace.held.toFixed(1)} a second: ` +
    `${(pace.played / pace.held).toFixed(2)} of them${pace.stopped ? ' (Play stopped at an input to predict: not its pace)' : ''}`);
  await page.close();

  if (process.env.RING_SCENE_BENCH_WALK === '1') {
    const walker = await heldWithViews(browser, false);
    // Longer than one call to the page may last: started in one, its end waited for.
    await walker.evaluate(() => {
      const slider = document.getElementById('step-delay');
      slider.value = '0';
      slider.dispatchEvent(new Event('input'));
      const t0 = performance.now();
      document.getElementById('step-play').click();
      // Looked at in each of the browser's frames, after Play's step in it.
      const check = () => {
        if (Module.timelineInfo().replaying) return requestAnimationFrame(check);
        window.walked = { seconds: (performance.now() - t0) / 1000, steps: Module.timelineInfo().count };
      };
      requestAnimationFrame(check);
    });
    let walked = null;
    for (const bound = Date.now() + 1_800_000; !walked && Date.now() < bound;) {
      await new Promise((r) => setTimeout(r, 500));
      walked = await walker.evaluate(() => window.walked || null);
    }
    if (!walked) throw new Error('Play did not walk to the session\'s end within 30 minutes');
    row(`page Play at no delay walking the session, Events view shown: ${walked.steps} steps in ${walked.seconds.toFixed(1)} s`);
    await walker.close();
  }
}

// A held key on the timeline: the session of 2 000 steps opened at step 400 held in step mode,
// the keyboard on the canvas; Alt+Left held for 200 repeats as a keyboard sends them (a
// keydown every 30 ms, repeat set after the first), then let go, and Alt+Right likewise back:
// the time from the release until the page stands at the step the last repeat asked for (the
// step line says it), and the steps the timeline drew meanwhile (its step line written).
async function heldKeys(browser, row) {
  const kAt = 400, kRepeats = 200, kEvery = 30;
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pageFile).href);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  const fragment = await page.evaluate((text) => Module.sessionLink(text), session2000());
  await page.goto(`${pathToFileURL(pageFile).href}#${fragment}&step&at=${kAt}`);
  await waitInPage(page, `the walk to step ${kAt}`, (n) => window.Module?.timelineInfo && Module.timelineInfo().position === n &&
    document.getElementById('timeline-where').textContent.startsWith(`Step ${n} of`) && !document.getElementById('step-next').disabled, kAt, 120_000);
  await page.focus('#canvas');
  await page.evaluate(() => {
    window.heldDrawn = { lines: 0, repeats: 0 };
    new MutationObserver(() => {
      window.heldDrawn.lines++;
      window.heldDrawn.drawnAt = performance.now();
    }).observe(document.getElementById('timeline-where'), { childList: true, characterData: true, subtree: true });
    window.addEventListener('keydown', (e) => { if (e.repeat) window.heldDrawn.repeats++; }, true);
    window.addEventListener('keyup', (e) => {
      if (e.key !== 'Alt') Object.assign(window.heldDrawn, { released: performance.now(), heardAt: Date.now() });
    }, true);
  });
  const parts = [];
  for (const [key, to] of [['ArrowLeft', kAt - kRepeats], ['ArrowRight', kAt]]) {
    await page.evaluate(() => { Object.assign(window.heldDrawn, { lines: 0, repeats: 0, released: null, drawnAt: 0 }); });
    await page.keyboard.down('Alt');
    // Sent at the keyboard's pace whatever the page does, as a keyboard's repeats come: each
    // keydown is not waited for before the next is sent.
    const t0 = Date.now(), sent = [];
    for (let k = 0; k < kRepeats; k++) {
      const wait = t0 + k * kEvery - Date.now();
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      sent.push(page.keyboard.down(key));
    }
    const held = Date.now() - t0, releasedAt = Date.now();
    sent.push(page.keyboard.up(key));
    await Promise.all(sent);
    await page.keyboard.up('Alt');
    // The release as sent and as the page heard it (both the machine's clock), and the step line
    // written last, at the step asked for, from the page's hearing the release (0: by then).
    const stood = await waitInPage(page, `standing at step ${to}`, (to) => Module.timelineInfo().position === to &&
      document.getElementById('timeline-where').textContent.startsWith(`Step ${to} of`) && window.heldDrawn.released !== null &&
      { ...window.heldDrawn, drawn: Math.max(0, window.heldDrawn.drawnAt - window.heldDrawn.released) }, to, 120_000);
    parts.push(`Alt+${key.slice(5)} held ${(held / 1000).toFixed(1)} s (${stood.repeats} repeats): the release heard ` +
      `${stood.heardAt - releasedAt} ms after it was sent, standing at step ${to} ${stood.drawn.toFixed(0)} ms after that; ${stood.lines} step lines drawn`);
  }
  row(`page a held key on the timeline, ${kRepeats} keydowns ${kEvery} ms apart from step ${kAt} of the 2 000-step session: ${parts.join('; ')}`);
  await page.close();
}

// The page's scripts' time before the first contentful paint, from a trace of the page's opening
// (Chromium): what runs before the learner sees the page.
async function beforePaint(browser) {
  if (/firefox/i.test(await browser.version())) return null;
  const page = await browser.newPage();
  await page.tracing.start({ categories: ['devtools.timeline', 'loading', 'blink.user_timing'] });
  await page.goto(pathToFileURL(pageFile).href);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  await page.close();
  const events = trace.traceEvents;
  const paint = events.find((e) => e.name === 'firstContentfulPaint');
  if (!paint) return null;
  // The outermost script evaluations and function calls of the page's renderer, before it.
  const scripts = events.filter((e) => e.ph === 'X' && (e.name === 'EvaluateScript' || e.name === 'FunctionCall') &&
    e.pid === paint.pid && e.ts + e.dur <= paint.ts);
  scripts.sort((a, b) => a.ts - b.ts);
  let total = 0, end = 0;
  for (const e of scripts) {
    if (e.ts >= end) { total += e.dur; end = e.ts + e.dur; }
  }
  return total / 1000;
}

// The longest gap between a timer's turns, from the document's start: the main thread's longest
// task, to within the timer's own few milliseconds, in both browsers.
function watchGaps() {
  window.longestGap = 0;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    window.longestGap = Math.max(window.longestGap, now - last);
    last = now;
    setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
}

async function start(browser, row) {
  const range = (v) => `${Math.min(...v).toFixed(0)} to ${Math.max(...v).toFixed(0)} ms`;
  const url = pathToFileURL(pageFile).href;
  const opened = async (address, ready) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchGaps);
    await page.goto(address);
    const done = await waitInPage(page, 'the page ready', ready, undefined, 600_000);
    const times = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return { whole: nav.domContentLoadedEventEnd, frame: Module.glutCounters().firstFrameAt, gap: window.longestGap,
        now: performance.now(), frameAtWallClock: performance.timeOrigin + Module.glutCounters().firstFrameAt };
    });
    await page.close();
    return { ...times, done };
  };
  const drew = () => window.Module?.glutCounters?.().frames > 0 && performance.now();
  const plain = [];
  for (let k = 0; k < 5; k++) plain.push(await opened(url, drew));
  row(`page start from disk, the document whole to the first frame over 5 loads: ${range(plain.map((p) => p.frame - p.whole))}; ` +
    `longest task ${range(plain.map((p) => p.gap))}`);
  const scripts = [];
  for (let k = 0; k < 5; k++) scripts.push(await beforePaint(browser.browser));
  row(`page scripts' time before the first contentful paint over 5 loads: ${scripts.includes(null) ? 'n/a (no trace)' : range(scripts)}`);

  const parts = pageParts(pageFile);
  const server = await startSlowServer(parts.bytes);
  try {
    const slow = [];
    for (let k = 0; k < 5; k++) {
      const p = await opened(server.url(`cut=${parts.insideProgram}&pause=1000`), drew);
      slow.push(p.frameAtWallClock - server.lastByteAt());
    }
    row(`page start over a server pausing 1 s inside the program's script, its last byte to the first frame over 5 loads: ${range(slow)}`);
  } finally {
    await server.close();
  }

  // A link to the 2 000-step session, opened at its last step and at 999 999.
  const maker = await browser.newPage();
  await maker.goto(url);
  await waitInPage(maker, 'the first frame', drew);
  const fragment = await maker.evaluate((text) => Module.sessionLink(text), session2000());
  await maker.close();
  const last = { n: null };
  for (const at of [999999, 'end']) {
    const runs = [];
    for (let k = 0; k < 3; k++) {
      const page = await opened(`${url}#${fragment}&at=${at === 'end' ? last.n : at}`,
        () => window.Module?.timelineInfo && !Module.timelineInfo().replaying && Module.timelineInfo().count > 0 &&
          Module.timelineInfo().position === Module.timelineInfo().count &&
          !/^Going to step/.test(document.getElementById('timeline-note').textContent) &&
          [performance.now(), Module.timelineInfo().count]);
      last.n = page.done[1];
      runs.push({ ...page, done: page.done[0] });
    }
    row(`page &at=${at === 'end' ? `${last.n} (the session's last step)` : at} on that session: standing there ` +
      `${range(runs.map((r) => r.done))} after the document's start (a plain start's first frame ${range(plain.map((p) => p.frame))}); ` +
      `longest task ${range(runs.map((r) => r.gap))} (a plain start's ${range(plain.map((p) => p.gap))})`);
  }

  // A link that inflates far past the bound: the heap's peak while it is refused (Chromium).
  if (/chrom/i.test(await browser.browser.version())) {
    const peak = async (address) => {
      const page = await browser.newPage();
      const cdp = await page.createCDPSession();
      let most = 0, watching = true;
      const poll = (async () => {
        while (watching) {
          try { most = Math.max(most, (await cdp.send('Runtime.getHeapUsage')).usedSize); } catch { /* between documents */ }
          await new Promise((r) => setTimeout(r, 10));
        }
      })();
      await page.goto(address);
      await waitInPage(page, 'the first frame', drew, undefined, 120_000);
      watching = false;
      await poll;
      await page.close();
      return most;
    };
    const code = deflateSync(Buffer.from(' '.repeat(64 << 20))).toString('base64url');
    const [plainPeak, linkPeak] = [await peak(url), await peak(`${url}#session=${code}`)];
    row(`page script heap's peak: a plain start ${(plainPeak / 1e6).toFixed(1)} MB, refusing a link of ${code.length} characters ` +
      `that inflates to 64 MiB ${(linkPeak / 1e6).toFixed(1)} MB`);
  }
}
