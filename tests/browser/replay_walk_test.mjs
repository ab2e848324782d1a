// A teacher's session walked in step mode from any step ends at its record: opened at a step
// (&at=N), after Back, First or the slider moved the lesson, or left for the free loop at its
// end; and links followed on the page one after another, however quickly, leave one run, the
// last link's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { f32, fence, forEachBrowser, kFactor, kFirstFrameBound, kFirstRecord, state } from './support/page.mjs';
import { recordKeys, walkOnToEnd, walkReplayToEnd } from './support/sessions.mjs';

const kReplayed = (calls) => `Replayed ${calls} calls: the record is the one that was recorded.`;
const info = (page) => page.evaluate(() => Module.timelineInfo());

// Opened with &at=N, the walk there is done once the lesson stands at step N (or the session's
// last, where N is past it) with its walking line gone.
const walkedTo = (page, n) => waitInPage(page, `the walk to step ${n}`, (n) => {
  const note = document.getElementById('timeline-note'), i = Module.timelineInfo();
  return i.position === Math.min(n, i.count) && (i.count >= n || !i.replaying) && !/^Going to step/.test(note.textContent) &&
    document.getElementById('timeline-where').textContent.startsWith(`Step ${i.position} of`);
}, n, kFirstFrameBound);

// The learner's ways of moving on the timeline, each through its control.
const click = (id, times = 1) => (page) => page.$eval(`#${id}`, (b, times) => { for (let k = 0; k < times; k++) b.click(); }, times);
const slideTo = (n) => (page) => page.$eval('#timeline-slider', (slider, n) => {
  slider.value = String(n);
  slider.dispatchEvent(new Event('input'));
}, n);

forEachBrowser((browser) => {
test('a teacher\'s link walked to its end from &at=N, after Back and First, and after a slider jump, ends with the recorded record', async (t) => {
  // Six inputs with a pause and a resume among them, idle steps between.
  const recorded = await recordKeys(browser, t, '', ['+', 'ArrowUp', ' ', '+', ' ', 'ArrowDown'], { idleAfterEach: 15 });
  await recorded.page.close();
  const calls = JSON.parse(recorded.json).calls.length;
  // The walk from the start, step by step: the record at every step.
  const held = await browser.open(t, { url: `${recorded.link}&step`, held: true });
  const walked = await walkReplayToEnd(held.page);
  await held.page.close();
  const last = walked.length - 1, middle = Math.floor(last / 2);
  assert.deepEqual(walked[last], recorded.record, 'walked from its start, the session ends at its record');
  t.diagnostic(`the session: ${calls} calls, ${last} steps`);
  assert.ok(last > 150, `only ${last} steps`);

  const cases = [
    { name: '&at=1', at: 1 },
    { name: '&at=12', at: 12 },
    { name: `&at=${middle}, the middle`, at: middle },
    { name: `&at=${last}, the last step`, at: last },
    { name: '&at=20, then Back', at: 20, move: click('timeline-back') },
    { name: '&at=150, then Back', at: 150, move: click('timeline-back') },
    { name: '&at=80, then the slider to 10', at: 80, move: slideTo(10) },
    { name: `&at=${last}, then the slider to 10`, at: last, move: slideTo(10) },
    { name: '40 Nexts, then First', at: null, move: async (page) => { await click('step-next', 40)(page); await click('timeline-first')(page); } },
    { name: `&at=${middle}, Back 5 times, Next twice, the slider to 30`, at: middle,
      move: async (page) => { await click('timeline-back', 5)(page); await click('step-next', 2)(page); await slideTo(30)(page); } },
  ];
  for (const c of cases) {
    const { page } = await browser.open(t, { url: `${recorded.link}${c.at === null ? '&step' : `&at=${c.at}`}`, held: true });
    if (c.at !== null) await walkedTo(page, c.at);
    if (c.move) await c.move(page);
    const from = (await info(page)).position;
    const end = await walkOnToEnd(page);
    for (let p = from; p <= last; p++) assert.deepEqual(end.records[p], walked[p], `${c.name}: the record at step ${p}, walked from ${from}`);
    assert.deepEqual([end.info.count, end.info.position], [last, last], `${c.name}: the walk's steps`);
    assert.equal(end.status, kReplayed(calls), `${c.name}: the sessions' line`);
    assert.deepEqual(await state(page), recorded.record, `${c.name}: the record at the end`);
    await page.close();
  }

  // Opened at its end and left for the free loop: nothing of the session is made again.
  const { page } = await browser.open(t, { url: `${recorded.link}&at=${last}`, held: true });
  await walkedTo(page, last);
  await page.$eval('#step-toggle', (b) => b.click());
  await waitInPage(page, 'step mode left', () => document.getElementById('stepper').hidden);
  await page.focus('#canvas');
  const after = await fence(page);
  const { orbitAngle, spinAngle } = recorded.record;
  assert.deepEqual({ ...after, orbitAngle, spinAngle }, recorded.record, 'left at its end, the session\'s calls were made again');
  assert.ok(after.orbitAngle !== orbitAngle, 'the program did not run on from the session\'s end');
  assert.equal(await page.$eval('#session-status', (e) => e.textContent), kReplayed(calls), 'the sessions\' line after leaving step mode');
});

// Links followed on the page (hashchange), one from a running session, or fifty at once or a few
// tens of milliseconds apart: one run is left, replaying the last link to its record; every
// earlier run has ended, and its counters and record stand still while the fence's Up tilts the
// one left once.
test('fifty links followed in quick succession leave one run, replaying the last link to its record', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    // Every run the page starts, in order.
    let current;
    window.runs = [];
    Object.defineProperty(window, 'Module', { configurable: true, get: () => current, set: (run) => { current = run; window.runs.push(run); } });
  }) });
  // Session n: the first reshape, then n + presses, the animation running; no idle step, so
  // that its record is the first one with the speed n presses give.
  const links = await page.evaluate(async (first) => {
    const made = [];
    for (let n = 1; n <= 50; n++) {
      let speed = Math.fround(0.31);
      const calls = [[0, 'r', 450, 250]];
      for (let k = 0; k < n; k++) {
        speed = Math.fround(speed * Math.fround(1.01));
        calls.push([0, 'k', 43, 0, 0]);
      }
      const text = JSON.stringify({ format: 1, program: 'ring-scene', version: '1.0.0', calls, idle: 0, record: { ...first, orbitSpeed: speed } });
      made.push(`#${await Module.sessionLink(text)}`);
    }
    return made;
  }, kFirstRecord);
  const speedOf = (n) => { let s = f32(0.31); for (let k = 0; k < n; k++) s = f32(s * kFactor); return s; };

  const cases = [
    { name: 'one link, from a running session', links: [links[2], links[6]], gaps: [] },
    { name: 'fifty at once', links, gaps: [] },
    { name: 'fifty, 20 to 150 ms apart', links: [...links].reverse(), gaps: links.map((_, k) => 20 + (k * 37) % 131) },
  ];
  for (const c of cases) {
    const lastLink = c.links[c.links.length - 1], n = links.indexOf(lastLink) + 1;
    if (c.name.startsWith('one link')) {
      // The first link runs on, its replay ended, before the second is followed.
      await page.evaluate((link) => { location.hash = link; }, c.links[0]);
      await waitInPage(page, 'the first link replayed and running', (calls) => document.getElementById('session-status').textContent ===
        `Replayed ${calls} calls: the record is the one that was recorded.` && Module.sceneState().orbitAngle > 0, links.indexOf(c.links[0]) + 2);
      c.links = c.links.slice(1);
    }
    await page.evaluate(async ([links, gaps]) => {
      for (let k = 0; k < links.length; k++) {
        location.hash = links[k];
        if (gaps[k]) await new Promise((resolve) => setTimeout(resolve, gaps[k]));
      }
    }, [c.links, c.gaps]);
    await waitInPage(page, `${c.name}: the last link replayed`, ([calls, speed]) =>
      document.getElementById('session-status').textContent === `Replayed ${calls} calls: the record is the one that was recorded.` &&
      Module.sceneState().orbitSpeed === speed && Module.glutCounters().steps > 0, [n + 1, speedOf(n)], kFirstFrameBound);
    // Every earlier run has ended; their counters and records, and the one canvas.
    const others = () => window.runs.slice(0, -1).map((run) => ({ ended: !run.glutCounters || run.glutCounters().ended,
      counters: run.glutCounters ? run.glutCounters() : null, record: run.sceneState ? run.sceneState() : null }));
    const before = await page.evaluate(others);
    assert.ok(before.every((r) => r.ended), `${c.name}: a run the page left has not ended`);
    // The program's canvases: an exercise's target picture is a canvas of the page's own.
    assert.equal(await page.$$eval('canvas:not(#exercise-target)', (all) => all.length), 1, `${c.name}: the canvases`);
    await page.focus('#canvas');
    const tilt = (await state(page)).tilt;
    await page.keyboard.press('ArrowUp');
    await waitInPage(page, `${c.name}: the Up taken`, (t) => Module.sceneState().tilt === t + 1, tilt);
    const s = await fence(page);
    assert.equal(s.tilt, tilt + 1, `${c.name}: one Up tilts the run once`);
    assert.deepEqual(await page.evaluate(others), before, `${c.name}: a run the page left went on`);
    assert.equal(s.orbitSpeed, speedOf(n), `${c.name}: the run left is not the last link's`);
  }
});
});
