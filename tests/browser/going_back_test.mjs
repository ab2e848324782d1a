// Going back on the lesson's timeline shows what each step showed when it was made: the record
// of a step two checkpoints back, the picture of a step that drew a frame, the Events view's
// lines, the pointer that a key given there reports. And an input given after going back waits:
// the page says which steps it would drop, drops them only when the learner asks, and a drop
// that cuts a drag short releases its button first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, f32, forEachBrowser, kFactor, state } from './support/page.mjs';
import { eventLines, queued, stepOn } from './support/lesson.mjs';
import { picture, samePicture } from './support/pictures.mjs';

const info = (page) => page.evaluate(() => Module.timelineInfo());
const lastStep = (page) => page.$eval('#step-last', (e) => e.textContent);
const later = (page) => page.$eval('#timeline-later', (e) => (e.hidden ? '' : document.getElementById('timeline-later-text').textContent));
const click = (page, id, times = 1) => page.$eval(`#${id}`, (b, times) => { for (let k = 0; k < times; k++) b.click(); }, times);
const slideTo = (page, n) => page.$eval('#timeline-slider', (slider, n) => {
  slider.value = String(n);
  slider.dispatchEvent(new Event('input'));
}, n);
// Next until no input waits and no frame is asked for, then `more` steps.
const drain = (page, more) => page.evaluate((more) => {
  const next = document.getElementById('step-next');
  const busy = () => !/^No input waits\.$/.test(document.getElementById('step-queue').textContent);
  for (let k = 0; k < 2000 && (busy() || more-- > 0); k++) next.click();
});
// A key on the canvas (which has the keyboard without a click), waited for among what waits.
async function give(page, key, shown) {
  await page.focus('#canvas');
  await page.keyboard.press(key);
  await waitInPage(page, `${key} waiting`, (shown) => document.getElementById('step-queue').textContent.includes(shown), shown);
}
// A left drag on the canvas, waited for among what waits.
async function dragLeft(page, from, to) {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + from[0], box.y + from[1]);
  await page.mouse.down();
  await page.mouse.move(box.x + to[0], box.y + to[1], { steps: 8 });
  await page.mouse.up();
  await waitInPage(page, 'the drag waiting', () => /GLUT_LEFT_BUTTON GLUT_UP/.test(document.getElementById('step-queue').textContent));
}

forEachBrowser((browser) => {
test('a jump past two checkpoints shows the record made at that step, and Back onto a frame that frame\'s own picture', async (t) => {
  const { page } = await browser.open(t);
  // Every step's record as the program made it, by its step, heard from the loop.
  await page.evaluate(() => {
    window.made = {};
    Module.glutSubscribe((m) => { if (m.type === 'called') window.made[Module.timelineInfo().count] = Module.sceneState(); });
  });
  await waitInPage(page, 'more than two checkpoints of steps (1,024)', () => Module.timelineInfo().count > 1100, undefined, 90_000);
  await stepOn(page);
  // A drag stepped through, a motion at a time, each frame's picture taken as the step drew it:
  // each motion pans the view, so that each frame differs from the one before by far more than
  // a few pixels.
  const box = await canvasBox(page), shots = [];
  await page.mouse.move(box.x + 200, box.y + 120);
  await page.mouse.down();
  for (let k = 1; k <= 5; k++) {
    await page.mouse.move(box.x + 200 + 8 * k, box.y + 120 - 4 * k);
    await waitInPage(page, `motion ${k} waiting`, () => /motion at/.test(document.getElementById('step-queue').textContent));
    for (let n = 0; n < 20 && !/^No input waits\.$/.test(await queued(page)); n++) {
      await click(page, 'step-next');
      const [at, what] = await page.evaluate(() => [Module.timelineInfo().position, Module.timelineEvent(Module.timelineInfo().position).what]);
      if (what === 'display') shots.push({ at, picture: await picture(page) });
    }
  }
  await page.mouse.up();
  await waitInPage(page, 'the release waiting', () => /GLUT_UP/.test(document.getElementById('step-queue').textContent));
  await click(page, 'step-next');
  assert.ok(shots.length >= 3, `${shots.length} frames stepped`);
  const made = await page.evaluate(() => window.made);
  const newest = (await info(page)).count;
  for (const n of [100, 600, 1030, 513, 1100, 1024, newest]) {
    await slideTo(page, n);
    assert.equal((await info(page)).position, n, `the slider to ${n}`);
    assert.ok(made[n], `no record was heard at step ${n}`);
    assert.deepEqual(await state(page), made[n], `the record at step ${n}, gone to from step ${newest}`);
  }
  // Back, one step at a time, onto each frame stepped.
  for (let p = newest - 1; p >= shots[0].at; p--) {
    await click(page, 'timeline-back');
    const shot = shots.find((s) => s.at === p);
    if (shot) samePicture(await picture(page), shot.picture, `Back onto the frame of step ${p}`);
  }
});

test('the Events view after Back and Next over a pause and a resume shows the lines it showed', async (t) => {
  const { page } = await browser.open(t);
  await page.click('#events-toggle');
  await stepOn(page);
  await drain(page, 3);
  const before = (await info(page)).position;
  await give(page, ' ', 'keyboard \' \'');
  await drain(page, 2);
  await give(page, ' ', 'keyboard \' \'');
  await drain(page, 4);
  const registrations = (lines) => lines.filter((l) => l.startsWith('glutIdleFunc')).length;
  await waitInPage(page, 'the pause and the resume in the Events view', () =>
    [...document.querySelectorAll('#events-log div')].filter((d) => d.textContent.startsWith('glutIdleFunc')).length === 2);
  const seen = await eventLines(page);
  const newest = (await info(page)).position;
  for (let k = 0; k < 3; k++) {
    await click(page, 'timeline-back', newest - before);
    await click(page, 'step-next', newest - before);
  }
  assert.equal((await info(page)).position, newest);
  // The fence: an Up, whose line is the next.
  await give(page, 'ArrowUp', 'GLUT_KEY_UP');
  await click(page, 'step-next');
  await waitInPage(page, 'the Up\'s line', () => document.querySelector('#events-log div:last-child')?.textContent.startsWith('special GLUT_KEY_UP'));
  const lines = await eventLines(page);
  assert.equal(registrations(lines), 2, `the idle handler's registrations:\n${lines.join('\n')}`);
  assert.deepEqual(lines.slice(0, -1), seen, 'the Events view after Back and Next');
});

test('a key given after Back reports the pointer of the step it is given at', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await drain(page, 4);
  const before = (await info(page)).position;
  await dragLeft(page, [200, 120], [240, 95]);
  await drain(page, 2);
  await slideTo(page, before);
  await give(page, '+', 'keyboard \'+\'');
  assert.match(await queued(page), /keyboard '\+' \(43\) at 0, 0/, 'the key waits with the pointer of the step it is given at');
  await click(page, 'timeline-drop');
  await click(page, 'step-next');
  assert.equal(await lastStep(page), 'Last step: keyboard \'+\' (43) at 0, 0');
});

// From a step gone back to, an input waits: Next walks on over the steps after it, the page
// says that they follow and which input waits, and drops them only on Drop; Next then gives the
// oldest input waiting, a key with the pointer of that step. A drop that cuts a drag short releases its button first, where the
// program last saw the pointer.
test('going back, then an input: the steps after it are said, dropped only when asked, and a cut drag released', async (t) => {
  const cases = [
    { name: 'Down, five steps back', setUp: async (page) => { await drain(page, 30); await click(page, 'timeline-back', 5); },
      input: ['ArrowDown', 'GLUT_KEY_DOWN'], waits: 'special GLUT_KEY_DOWN (103)',
      given: [(s) => ({ tilt: s.tilt - 1 })] },
    { name: 'Down, five steps back, a + waiting from the newest step',
      setUp: async (page) => { await drain(page, 30); await give(page, '+', 'keyboard \'+\''); await click(page, 'timeline-back', 5); },
      input: ['ArrowDown', 'GLUT_KEY_DOWN'], waits: 'keyboard \'+\' (43)',
      given: [(s) => ({ orbitSpeed: f32(s.orbitSpeed * kFactor) }), (s) => ({ tilt: s.tilt - 1 })] },
    { name: 'a + in the middle of a drag',
      setUp: async (page) => {
        await drain(page, 4);
        await dragLeft(page, [200, 120], [240, 95]);
        await drain(page, 4);
        // The step of the drag's second motion: its button is down there.
        const step = await page.evaluate(() => Module.timelineRows(0, 1e6).rows.filter((r) => r.event?.what === 'motion')[1].step);
        await slideTo(page, step);
        assert.equal((await state(page)).mouseDown, 1, 'the button is not down in the middle of the drag');
      },
      input: ['+', 'keyboard \'+\''], waits: 'keyboard \'+\' (43)', released: true,
      given: [(s) => ({ mouseDown: 0, panX: s.panX, panY: s.panY }), (s) => ({ orbitSpeed: f32(s.orbitSpeed * kFactor) })] },
  ];
  for (const c of cases) {
    const { page } = await browser.open(t);
    await stepOn(page);
    await c.setUp(page);
    const at = await info(page), record = await state(page);
    await give(page, ...c.input);
    const n = at.count - at.position, from = at.position + 1;
    assert.equal(await later(page), `Next walks on through steps ${from} to ${at.count}; the input that waits (${c.waits} at ${record.lastMouseX}, ${record.lastMouseY}) ` +
      `is given here once you drop those ${n} steps.`, `${c.name}: the line before the drop`);
    // Next walks on, the input still waiting; Back comes back.
    await click(page, 'step-next');
    assert.deepEqual(await info(page), { ...at, position: from }, `${c.name}: Next did not walk on`);
    assert.match(await queued(page), new RegExp(c.input[1].replace(/[+']/g, (m) => `\\${m}`)), `${c.name}: the input no longer waits`);
    await click(page, 'timeline-back');
    assert.deepEqual(await state(page), record, `${c.name}: Back to the step the input was given at`);
    // Drop: the steps after it are gone, and said so.
    await click(page, 'timeline-drop');
    assert.equal(await later(page), c.released
      ? `Steps ${from} to ${at.count} were dropped, and with them the release of a mouse button: that release waits first, where the program last saw the pointer.`
      : `Steps ${from} to ${at.count} were dropped: Next gives what waits, here.`, `${c.name}: the line after the drop`);
    assert.equal(await page.$eval('#timeline-where', (e) => e.textContent), `Step ${at.position} of ${at.position}`, `${c.name}: the drop`);
    if (c.released) assert.match(await queued(page), /^Waiting, oldest first: mouse GLUT_LEFT_BUTTON GLUT_UP at \d+, \d+; keyboard '\+'/);
    // Next gives what waits, oldest first, one call a step (and the frames they ask for).
    let s = record;
    for (const effect of c.given) {
      const want = { ...s, ...effect(s) };
      await click(page, 'step-next');
      s = await state(page);
      assert.deepEqual(s, want, `${c.name}: the record after ${await lastStep(page)}`);
      while (await page.evaluate(() => Module.stepNext()?.what === 'display')) await click(page, 'step-next');
    }
    await page.close();
  }
});
});
