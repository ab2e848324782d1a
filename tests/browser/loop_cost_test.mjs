// What the loop costs: nothing while paused or hidden, one idle chain, and a lesson that is free
// while it is hidden.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mainThreadCpu, waitInPage } from './support/browser.mjs';
import { counters, countersAfterBrowserFrames, f32, fence, focusCanvas, forEachBrowser, kFactor, pressUntil, state } from './support/page.mjs';
import { expectQuietWhilePaused, watchTimers } from './support/loop.mjs';

forEachBrowser((browser) => {
test('hidden, the Events view and the lesson cost nothing; shown and paused, the view sets no timer and asks for no frame', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: watchTimers });
  // The lesson on, a step made that reads the lines it ran and captures nothing, and off again.
  await page.click('#step-toggle');
  await page.$eval('#step-next', (b) => b.click());
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode off', () => document.getElementById('stepper').hidden);
  const work = () => page.evaluate(() => [Module.sourceReads(), Module.frameCallsRecorded()]);
  const lessonWork = await work();
  assert.equal(lessonWork[0], 1, 'the step read the lines it ran once');
  // Hidden: over a second of the running program, nothing on the page changes but the canvas's
  // pixels, nothing reads the record, and the lesson reads no line and records no call.
  const quiet = await page.evaluate(() => new Promise((resolve) => {
    let mutations = 0, reads = 0;
    const observer = new MutationObserver((records) => { mutations += records.length; });
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    const read = Module.sceneState;
    Module.sceneState = () => { reads++; return read(); };
    const steps = Module.glutCounters().steps, start = performance.now();
    const tick = () => {
      if (performance.now() - start < 1000) return window.timerWatch.ownRequestAnimationFrame(tick);
      observer.disconnect();
      Module.sceneState = read;
      resolve({ mutations, reads, steps: Module.glutCounters().steps - steps });
    };
    window.timerWatch.ownRequestAnimationFrame(tick);
  }));
  assert.ok(quiet.steps > 0, 'the program ran');
  assert.deepEqual({ mutations: quiet.mutations, reads: quiet.reads }, { mutations: 0, reads: 0 });
  assert.deepEqual(await work(), lessonWork, 'hidden, the lesson read the lines that ran or recorded calls');

  // Shown and paused: once the last step, frame and counter update have run out, nothing is
  // pending and nothing is asked for.
  await page.click('#events-toggle');
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await expectQuietWhilePaused(page);

  // Hidden again after being shown, it costs nothing again: three keys read no record and
  // change nothing in the view's section. The last key's effect, read past the count, shows
  // that all three were taken.
  await page.click('#events-toggle');
  await focusCanvas(page);
  const speed = (await state(page)).orbitSpeed;
  await page.evaluate(() => {
    window.watch = { mutations: 0, reads: 0, read: Module.sceneState };
    window.watch.observer = new MutationObserver((records) => { window.watch.mutations += records.length; });
    window.watch.observer.observe(document.getElementById('events'),
      { subtree: true, childList: true, characterData: true, attributes: true });
    Module.sceneState = () => { window.watch.reads++; return window.watch.read(); };
  });
  for (const key of ['a', '+', '+']) await page.keyboard.press(key);
  await waitInPage(page, 'the three keys taken', (v) => window.watch.read().orbitSpeed === v,
    f32(f32(speed * kFactor) * kFactor));
  const seen = await page.evaluate(() => {
    window.watch.observer.disconnect();
    Module.sceneState = window.watch.read;
    return [window.watch.mutations, window.watch.reads];
  });
  assert.deepEqual(seen, [0, 0], 'the hidden view wrote to its section or read the record');
  // Shown once more, its lines and counters go on.
  await page.click('#events-toggle');
  await focusCanvas(page);
  const counted = await page.$eval('#loop-counters', (e) => e.textContent);
  await pressUntil(page, 'ArrowUp', 'the Up arrow', (n) => Module.sceneState().tilt !== n, (await state(page)).tilt);
  await waitInPage(page, 'the view\'s line for the Up arrow and new counters', (before) =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith('special GLUT_KEY_UP') &&
    document.getElementById('loop-counters').textContent !== before, counted);
});

test('one idle chain after quick pause and resume pairs, and no work while paused', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: watchTimers });
  await focusCanvas(page);

  // Pairs of presses closer together than a timer tick.
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press(' ');
    await page.keyboard.press(' ');
  }
  const from = (await counters(page)).steps;
  await waitInPage(page, 'fifty steps after the pairs', (n) => Module.glutCounters().steps >= n + 50, from);
  assert.equal(await page.evaluate(() => window.timerWatch.most), 1, 'at most one idle step pending at any time');
  const s = await state(page);
  assert.equal(s.animating, 1);

  // Paused: no timer and no frame pending, and the fence's frames are the only ones drawn. The
  // last step before the pause may have asked for a frame still to come: both run out first.
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await expectQuietWhilePaused(page);
  await fence(page);

  // Paused, the page's main thread does next to nothing; running, it steps and draws. Firefox
  // tells no task time over WebDriver BiDi: the steps and frames above show the pause there.
  const taskTime = await mainThreadCpu(page);
  if (!taskTime) {
    t.diagnostic('not compared here: Firefox tells no main-thread task time over WebDriver BiDi');
    return;
  }
  const busyOver = async (steps) => {
    const t0 = await taskTime();
    const c0 = (await counters(page)).steps;
    const start = Date.now();
    const c1 = (await countersAfterBrowserFrames(page, steps)).steps;
    return { cpu: (await taskTime()) - t0, steps: c1 - c0, ms: Date.now() - start };
  };
  const paused = await busyOver(60);
  await pressUntil(page, ' ', 'the resume', () => Module.sceneState().animating === 1);
  const running = await busyOver(60);
  t.diagnostic(`over 60 browser frames: paused ${paused.cpu.toFixed(3)} s CPU, ${paused.steps} steps; ` +
    `running ${running.cpu.toFixed(3)} s CPU, ${running.steps} steps in ${running.ms} ms`);
  assert.equal(paused.steps, 0);
  assert.ok(running.steps > 0);
  assert.ok(paused.cpu < running.cpu / 4, `paused CPU ${paused.cpu} s against running ${running.cpu} s`);
});

// Hidden behind another tab, the page holds its loop: over the browser's own timer ticks, which
// go on in a hidden page, no step is taken and no frame drawn; shown again, it steps again.
test('hidden, the page makes no idle step and draws no frame; shown again, it steps again', async (t) => {
  const { page } = await browser.open(t);
  await waitInPage(page, 'some steps', () => Module.glutCounters().steps > 5);
  const other = await browser.newPage();
  t.after(() => other.close());
  await other.bringToFront();
  const held = await waitInPage(page, 'the page hidden', () => document.visibilityState === 'hidden' && Module.glutCounters());
  // Two seconds of the page's own timer, in ticks of 100 ms, seen from inside the hidden page.
  const during = await page.evaluate(() => new Promise((resolve) => {
    let ticks = 0;
    const tick = () => (++ticks < 20 ? setTimeout(tick, 100) : resolve(Module.glutCounters()));
    setTimeout(tick, 100);
  }));
  assert.deepEqual(during, held, 'a step or a frame while hidden');
  await page.bringToFront();
  await waitInPage(page, 'steps and frames again once shown', (c) => document.visibilityState === 'visible' &&
    Module.glutCounters().steps > c.steps + 5 && Module.glutCounters().frames > c.frames, held);
});
// GLUT's loop publishes one stream: a listener hears calls and frames while it listens and
// nothing once it has unsubscribed, and the calls that the timeline makes again to go back reach
// no listener at all.
test('a listener of the loop hears calls and frames while subscribed, nothing after, and nothing of a quiet re-run', async (t) => {
  const { page } = await browser.open(t);
  const listen = () => page.evaluate(() => {
    window.heard = [];
    window.unsubscribe = Module.glutSubscribe((m) => window.heard.push(m.type === 'call' || m.type === 'called' ? `${m.type} ${m.event.what}` : m.type));
  });
  const heard = () => page.evaluate(() => window.heard.slice());
  await listen();
  await waitInPage(page, 'an idle step and a frame heard, before and after each',
    () => ['call idle', 'called idle', 'call display', 'called display'].every((m) => window.heard.includes(m)));
  const stopped = await page.evaluate(() => { window.unsubscribe(); return window.heard.length; });
  await focusCanvas(page);
  await fence(page); // its Up and Down are heard by nobody
  assert.equal((await heard()).length, stopped, 'heard after unsubscribing');

  // In step mode: a few steps, then Back, which makes the calls up to the step before again.
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode on', () => !document.getElementById('stepper').hidden);
  for (let k = 0; k < 3; k++) await page.$eval('#step-next', (b) => b.click());
  await listen();
  const at = await page.evaluate(() => Module.timelineInfo().position);
  await page.$eval('#timeline-back', (b) => b.click());
  await waitInPage(page, 'the step before', (n) => Module.timelineInfo().position === n - 1, at);
  assert.deepEqual(await heard(), [], 'the quiet re-run of Back was heard');
  // The fence: a key delivered by Next is a live call, heard.
  await page.focus('#canvas');
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the Up waiting', () => /GLUT_KEY_UP/.test(document.getElementById('step-queue').textContent));
  // Given at the step gone back to once the step after it is dropped.
  await page.$eval('#timeline-drop', (b) => b.click());
  await page.$eval('#step-next', (b) => b.click());
  assert.deepEqual((await heard()).slice(0, 3), ['call special', 'redisplay', 'called special'], 'the Up that Next delivered, and the redisplay it asked for');
});
});
