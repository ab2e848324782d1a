// The lesson's timeline: back and forward over every handler call to the same records and
// pictures, an input at an earlier step dropping the steps after it, skipping an input as if it
// had never come, and a link that opens at a step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, expectFirstRecord, forEachBrowser, kFirstFrameBound, pageUrl, state, touchScreen } from './support/page.mjs';
import { picture, samePicture } from './support/pictures.mjs';
import { markedFields, stepOn } from './support/lesson.mjs';
import { replayedAll, startRecording, stopRecording, walkReplayToEnd } from './support/sessions.mjs';

const kTouch = touchScreen();
const info = (page) => page.evaluate(() => Module.timelineInfo());
// A page opened with &at=N walks there a slice at a time: done once it stands at step n with
// its walking line gone. Gives the timeline's line under the slider ('' where none shows).
const walkedTo = (page, n) => waitInPage(page, `the walk to step ${n}`, (n) => {
  const note = document.getElementById('timeline-note');
  return Module.timelineInfo().position === n && !/^Going to step/.test(note.textContent) &&
    document.getElementById('timeline-where').textContent.startsWith(`Step ${n} of`) && { text: note.hidden ? '' : note.textContent };
}, n, kFirstFrameBound).then((r) => r.text);

// Next, until no input waits and no frame is asked for, then `more` steps (idle steps and their
// frames, while the program runs): each step's position and record, made in the page at once.
const drain = (page, more) => page.evaluate((more) => {
  const made = [], next = document.getElementById('step-next');
  const busy = () => !/^No input waits\.$/.test(document.getElementById('step-queue').textContent);
  for (let k = 0; k < 2000 && (busy() || more-- > 0); k++) {
    next.click();
    made.push([Module.timelineInfo().position, Module.sceneState()]);
  }
  return made;
}, more);

// Every kind of input, as a learner gives it with step mode on, each waited for in the queue.
function inputs(page, box) {
  const at = (x, y) => [box.x + x, box.y + y];
  const key = (k, shown) => ({ name: `key ${k}`, give: () => page.keyboard.press(k), shown });
  const dragWith = (button, to) => ({ name: `${button} drag`, shown: new RegExp(`GLUT_${button.toUpperCase()}_BUTTON GLUT_UP`),
    give: async () => {
      await page.mouse.move(...at(200, 120));
      await page.mouse.down({ button });
      await page.mouse.move(...at(...to), { steps: 8 });
      await page.mouse.up({ button });
    } });
  const resize = (w, h) => ({ name: `a resize to ${w}x${h}`, shown: new RegExp(`reshape to ${w} × ${h}`),
    give: () => page.evaluate(([w, h]) => { Module.canvas.style.width = `${w}px`; Module.canvas.style.height = `${h}px`; }, [w, h]) });
  return [
    key('+', /keyboard '\+'/), key('ArrowUp', /GLUT_KEY_UP/), key(' ', /keyboard ' '/), key('Enter', /keyboard '\\r'/),
    key(' ', /keyboard ' '/), dragWith('left', [240, 95]), dragWith('right', [200, 140]),
    { name: 'a pinch', shown: /GLUT_RIGHT_BUTTON GLUT_UP/, give: async () => {
      const a = await page.touchscreen.touchStart(...at(200, 125));
      const b = await page.touchscreen.touchStart(...at(260, 125));
      for (let x = 262; x <= 280; x += 2) await b.move(...at(x, 125));
      await b.end();
      await a.end();
    } },
    resize(600, 300), resize(450, 250), key('-', /keyboard '-'/),
  ];
}

// Gives each input and steps it through, with some idle steps after: the records by position,
// and a picture after each input (where the canvas has its first size).
async function stepThrough(page) {
  const box = await canvasBox(page);
  const records = new Map(), pictures = [];
  for (const input of inputs(page, box)) {
    await page.focus('#canvas');
    await input.give();
    await waitInPage(page, `${input.name} waiting`, (shown) => new RegExp(shown).test(document.getElementById('step-queue').textContent),
      input.shown.source);
    for (const [p, s] of await drain(page, 6)) records.set(p, s);
    const at = (await info(page)).position;
    if ((await page.evaluate(() => [Module.canvas.width, Module.canvas.height].join())) === '450,250')
      pictures.push({ at, input: input.name, picture: await picture(page) });
  }
  return { records, pictures };
}

const goTo = async (page, button) => {
  await page.$eval(`#${button}`, (b) => b.click());
  return page.evaluate(() => [Module.timelineInfo(), Module.sceneState()]);
};

forEachBrowser((browser) => {
test('Back from the newest step to the first gives each step\'s record and picture, and Next walks forward to the same', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: kTouch });
  await stepOn(page);
  const startedAt = (await info(page)).position;
  const { records, pictures } = await stepThrough(page);
  const newest = await info(page);
  t.diagnostic(`${newest.count} steps, ${records.size} of them stepped, from step ${startedAt + 1}`);
  assert.ok(records.size > 100, `only ${records.size} steps were made`);

  // Back, one step at a time, to the program's start.
  const seen = new Map();
  for (let p = newest.count - 1; p >= 0; p--) {
    const [where, s] = await goTo(page, 'timeline-back');
    assert.equal(where.position, p, 'Back went to another step than the one before');
    if (records.has(p)) assert.deepEqual(s, records.get(p), `the record at step ${p}`);
    seen.set(p, s);
    const shot = pictures.find((x) => x.at === p);
    if (shot) samePicture(await picture(page), shot.picture, `at step ${p}, after ${shot.input}`);
  }
  assert.equal(await page.$eval('#timeline-where', (e) => e.textContent), `Step 0 of ${newest.count}`);
  expectFirstRecord(seen.get(0), 'the program\'s start');
  assert.deepEqual([seen.get(0).orbitAngle, seen.get(0).spinAngle], [0, 0], 'the program\'s start, before its first idle step');

  // Next walks forward through the same steps; Last and First go to the ends.
  for (let p = 1; p <= newest.count; p++) {
    const [where, s] = await goTo(page, 'step-next');
    assert.equal(where.position, p);
    assert.deepEqual(s, seen.get(p) ?? records.get(p), `walking forward, the record at step ${p}`);
  }
  assert.deepEqual((await goTo(page, 'timeline-first'))[1], seen.get(0), 'First');
  const [last, s] = await goTo(page, 'timeline-last');
  assert.deepEqual([last.position, s], [newest.count, records.get(newest.count)], 'Last');
  samePicture(await picture(page), pictures[pictures.length - 1].picture, 'at the newest step');
});

test('an input made at an earlier step drops the steps after it, and the lesson\'s keys step without reaching the program', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await drain(page, 30);
  const newest = await info(page);
  // Alt+Left on the lesson's controls goes back, and . in the list forward again.
  await page.focus('#timeline-back');
  for (let k = 0; k < 5; k++) await page.keyboard.down('Alt'), await page.keyboard.press('ArrowLeft'), await page.keyboard.up('Alt');
  assert.equal((await info(page)).position, newest.count - 5, 'five Alt+Left');
  assert.match(await page.$eval('#step-queue', (e) => e.textContent), /^No input waits\./, 'the lesson\'s keys reached the program');
  await page.focus('#timeline-rows');
  await page.keyboard.press('.');
  const back = await waitInPage(page, 'one step forward with .', (n) => Module.timelineInfo().position === n && Module.timelineInfo(),
    newest.count - 4);
  assert.equal(back.count, newest.count, 'walking forward dropped the steps after it');
  const before = await state(page);
  await page.focus('#canvas');
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the Up arrow waiting', () => /GLUT_KEY_UP/.test(document.getElementById('step-queue').textContent));
  // It is given there once the steps after it are dropped, on the learner's word.
  await page.$eval('#timeline-drop', (b) => b.click());
  const [after, s] = await goTo(page, 'step-next');
  assert.deepEqual([after.position, after.count], [newest.count - 3, newest.count - 3], 'the steps after the input\'s were not dropped');
  assert.deepEqual(s, { ...before, tilt: before.tilt + 1 });
  assert.equal(await page.$eval('#step-last', (e) => e.textContent), 'Last step: special GLUT_KEY_UP (101) at 0, 0');
});

// Skip and Undo skip pressed with the keyboard: the row is written again, and the keyboard
// stays on its button, now saying the other, so that the learner can take the skip back at once.
test('Skip and Undo skip keep the keyboard on their row\'s button', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await page.focus('#canvas');
  await page.keyboard.press('+');
  await waitInPage(page, 'the + waiting', () => /keyboard '\+'/.test(document.getElementById('step-queue').textContent));
  await drain(page, 0);
  const step = await page.evaluate(() => Module.timelineRows(0, 1e6).rows.filter((r) => r.event).pop().step);
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return [e.closest('#timeline-rows li')?.dataset.step, e.className, e.textContent, e.getAttribute('aria-pressed')];
  });
  await page.focus(`#timeline-rows li[data-step="${step}"] button.skip`);
  await page.keyboard.press('Enter');
  assert.deepEqual(await focused(), [String(step), 'skip', 'Undo skip', 'true'], 'the keyboard after Skip');
  await page.keyboard.press('Enter');
  assert.deepEqual(await focused(), [String(step), 'skip', 'Skip', 'false'], 'the keyboard after Undo skip');
});

// The keyboard where the lesson's keys act: a control that a step disables hands it to the
// nearest live one; Alt with an arrow, Home or End steps from the canvas too, whose other keys
// stay the program's; and a click that only gives the canvas the keyboard queues no call, while
// a drag from an unfocused canvas is the whole drag.
test('the keyboard stays on the timeline\'s controls, Alt keys step from the canvas, and a click to focus queues no call', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await drain(page, 30);
  const { count } = await info(page);
  const alt = async (key) => {
    await page.keyboard.down('Alt');
    await page.keyboard.press(key);
    await page.keyboard.up('Alt');
  };
  const where = () => page.evaluate(() => [Module.timelineInfo().position, document.activeElement?.id || document.activeElement?.tagName]);
  const slideTo = (n) => page.$eval('#timeline-slider', (slider, n) => { slider.value = String(n); slider.dispatchEvent(new Event('input')); }, n);
  // Each: from a step, a control pressed with the keyboard, which disables it; where the
  // keyboard is then; and an Alt key pressed there, with the step it goes to.
  const cases = [
    { control: 'timeline-first', from: 5, at: 0, alt: 'End', then: count },
    { control: 'timeline-back', from: 1, at: 0, alt: 'ArrowRight', then: 1 },
    { control: 'timeline-last', from: count - 3, at: count, alt: 'ArrowLeft', then: count - 1 },
  ];
  for (const c of cases) {
    await slideTo(c.from);
    await page.focus(`#${c.control}`);
    await page.keyboard.press('Enter');
    assert.deepEqual(await where(), [c.at, 'step-next'], `${c.control} from step ${c.from}: the step, and the keyboard's place`);
    await alt(c.alt);
    assert.deepEqual(await where(), [c.then, 'step-next'], `Alt+${c.alt} after ${c.control}`);
  }
  // From the canvas, the Alt keys step and reach no handler.
  await page.focus('#canvas');
  for (const [key, then] of [['ArrowLeft', count - 2], ['Home', 0], ['End', count], ['ArrowRight', count + 1]]) {
    await alt(key);
    assert.deepEqual(await where(), [then, 'canvas'], `Alt+${key} on the canvas`);
  }
  // (the idle step that Alt+Right made asked for a frame)
  assert.equal(await page.$eval('#step-queue', (e) => e.textContent), 'No input waits. A frame is asked for.', 'an Alt key reached the program');
  // A click on the canvas, which does not have the keyboard, gives it the keyboard and queues
  // nothing: the + typed then waits alone.
  await page.focus('#step-next');
  await page.click('#canvas');
  assert.equal((await where())[1], 'canvas', 'the click gave the canvas the keyboard');
  await page.keyboard.press('+');
  const alone = await waitInPage(page, 'the + waiting', () => /keyboard '\+'/.test(document.getElementById('step-queue').textContent) &&
    document.getElementById('step-queue').textContent);
  assert.match(alone, /^Waiting, oldest first: keyboard '\+' \(43\) at \d+, \d+\. A frame is asked for\.$/, 'the click queued calls');
  // A drag from a canvas without the keyboard is the whole drag, its press where it was made;
  // the Left arrow after it, the canvas's own key, is the program's.
  await page.focus('#step-next');
  const box = await canvasBox(page);
  await page.mouse.move(box.x + 200, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x + 230, box.y + 100, { steps: 3 });
  await page.mouse.up();
  await page.keyboard.press('ArrowLeft');
  const drag = await waitInPage(page, 'the drag and the Left arrow waiting', () => /GLUT_KEY_LEFT/.test(document.getElementById('step-queue').textContent) &&
    document.getElementById('step-queue').textContent);
  assert.match(drag, /^Waiting, oldest first: keyboard '\+' \(43\) at \d+, \d+; mouse GLUT_LEFT_BUTTON GLUT_DOWN at 200, 100; motion at 210, 100; motion at 220, 100; motion at 230, 100; mouse GLUT_LEFT_BUTTON GLUT_UP at 230, 100; special GLUT_KEY_LEFT \(100\) at 230, 100\. A frame is asked for\.$/, drag);
});

// A lesson's key held, as a keyboard holds it: Alt down, the key's first keydown and its
// repeats, each sent without waiting for the page (a keyboard does not wait), then the release.
// The page's own record of it: each step line it drew (as the learner sees it change), the
// browser's frames, and where the release came in both.
async function holdAlt(page, key, repeats) {
  await page.evaluate(() => {
    const where = document.getElementById('timeline-where');
    const held = window.heldKey = { lines: [where.textContent], frames: 0, repeats: 0, released: null };
    if (!window.heldKeyWatched) {
      window.heldKeyWatched = true;
      new MutationObserver(() => {
        const h = window.heldKey;
        if (where.textContent !== h.lines[h.lines.length - 1]) h.lines.push(where.textContent);
      }).observe(where, { childList: true, characterData: true, subtree: true });
      // Heard after the page's own listeners: what the release made is drawn by then.
      window.addEventListener('keydown', (e) => { if (e.repeat) window.heldKey.repeats++; }, true);
      window.addEventListener('keyup', (e) => {
        const h = window.heldKey;
        if (e.key !== 'Alt' && h.released === null) h.released = { lines: h.lines.length, frames: h.frames };
      }, true);
    }
    const frame = () => {
      if (window.heldKey !== held) return;
      held.frames++;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await page.keyboard.down('Alt');
  const sent = [];
  for (let k = 0; k <= repeats; k++) sent.push(page.keyboard.down(key));
  sent.push(page.keyboard.up(key));
  await Promise.all(sent);
  await page.keyboard.up('Alt');
}

// A held Alt+Left or Alt+Right moves the timeline as fast as the key repeats, never faster than
// the page draws (a step drawn a frame at most, for the latest repeat), and stands, once let
// go, at the step its repeats asked for: the next key's step is the only one drawn after the
// release. Alt+Right held past the newest step of a paused program stops there.
test('a held Alt+Left or Alt+Right keeps up with its repeats and stops where it is let go', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await drain(page, 250);
  // Paused, with nothing waiting: past the newest step there is nothing to step.
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await waitInPage(page, 'the space waiting', () => /keyboard ' '/.test(document.getElementById('step-queue').textContent));
  await drain(page, 0);
  const newest = await info(page), record = await state(page);
  const line = (n) => `Step ${n} of ${newest.count}`;
  const shown = () => page.evaluate(() => [document.getElementById('timeline-where').textContent,
    document.getElementById('timeline-slider').value, Module.timelineInfo().count]);
  const cases = [
    { key: 'ArrowLeft', repeats: 150, to: newest.count - 151, fence: 'ArrowRight', then: newest.count - 150 },
    { key: 'ArrowRight', repeats: 300, to: newest.count, fence: 'ArrowLeft', then: newest.count - 1 },
  ];
  for (const c of cases) {
    const what = `Alt+${c.key.slice(5)} held for ${c.repeats} repeats`;
    await holdAlt(page, c.key, c.repeats);
    await waitInPage(page, `${what}: the page standing at step ${c.to}`, ([text, to]) =>
      document.getElementById('timeline-where').textContent === text && Module.timelineInfo().position === to, [line(c.to), c.to]);
    assert.deepEqual(await shown(), [line(c.to), String(c.to), newest.count], `${what}: the step line, the slider and the steps`);
    // The fence: one press of the other key, its step known.
    await page.keyboard.down('Alt');
    await page.keyboard.press(c.fence);
    await page.keyboard.up('Alt');
    await waitInPage(page, `${what}: Alt+${c.fence.slice(5)} after it`, (text) =>
      document.getElementById('timeline-where').textContent === text, line(c.then));
    const held = await page.evaluate(() => window.heldKey);
    assert.equal(held.repeats, c.repeats, `${what}: the repeats the page heard`);
    assert.deepEqual(held.lines.slice(held.released.lines), [line(c.then)], `${what}: steps drawn after the release`);
    assert.equal(held.lines[held.released.lines - 1], line(c.to), `${what}: the step the release drew`);
    // A step drawn a frame at most, one for the first keydown and one for the release.
    assert.ok(held.released.lines - 1 <= held.released.frames + 2,
      `${what}: ${held.released.lines - 1} steps drawn in ${held.released.frames} frames: ${held.lines.slice(0, 12).join(', ')} ...`);
  }
  // No step made or dropped: the newest step as it was.
  await goTo(page, 'timeline-last');
  assert.deepEqual([await info(page), await state(page)], [newest, record], 'the newest step after the held keys');
});

// Each kind of input skipped in turn gives the record of the same session without it, replayed
// in a page that never received it; Undo skip gives the record back.
test('skipping an input gives the newest record of the session without it, and Undo skip the record with it', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: kTouch });
  await stepOn(page);
  await startRecording(page);
  await stepThrough(page);
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  const withIt = await state(page);
  // The calls in order are the timeline's inputs in order.
  const steps = await page.evaluate(() => Module.timelineRows(0, 1e6).rows.filter((r) => r.event).map((r) => r.step));
  assert.equal(steps.length, session.calls.length, 'an input of the timeline for each call of the session');
  const kinds = { k: 'a key', s: 'a special key', m: 'a press', v: 'a motion', r: 'a resize' };
  const alone = await browser.newPage();
  t.after(() => alone.close());
  for (const [kind, what] of Object.entries(kinds)) {
    // The first of its kind after the start's reshape; for a motion, the last (the first of a
    // drag only moves the point that the next one pans from).
    const call = kind === 'v' ? session.calls.findLastIndex((c) => c[1] === kind) : session.calls.findIndex((c, k) => c[1] === kind && k > 0);
    // The list shows the rows about the step shown: the slider goes there, and Last back.
    await page.$eval('#timeline-slider', (slider, n) => {
      slider.value = String(n);
      slider.dispatchEvent(new Event('input'));
    }, steps[call]);
    const rows = await page.$$eval('#timeline-rows li', (all) => all.map((li) => li.dataset.step + ' ' + li.textContent));
    await page.$eval(`#timeline-rows li[data-step="${steps[call]}"] button.skip`, (b) => b.click()).catch((e) => {
      throw new Error(`${e.message}; the rows: ${rows.join(' | ')}`);
    });
    await page.$eval('#timeline-last', (b) => b.click());
    const without = await state(page);
    assert.match(await page.$eval('#skip-caption', (e) => e.textContent), new RegExp(`input of step ${steps[call]} and without it`));
    // The same session without that call, its idle steps kept, replayed held and walked to its end.
    const calls = session.calls.map((c) => [...c]);
    const [dropped] = calls.splice(call, 1);
    if (call < calls.length) calls[call][0] += dropped[0];
    const text = JSON.stringify({ ...session, calls, idle: session.idle + (call < calls.length ? 0 : dropped[0]) });
    const link = `${recorded.link.split('#')[0]}#${await page.evaluate((text) => Module.sessionLink(text), text)}&step`;
    await alone.goto(link);
    await waitInPage(alone, 'the session held', () => window.Module?.timelineInfo && !document.getElementById('step-next').disabled,
      undefined, kFirstFrameBound);
    const replayed = await alone.evaluate(() => {
      for (let k = 0; k < 20000 && !/^(Replayed|The program ended)/.test(document.getElementById('session-status').textContent); k++)
        document.getElementById('step-next').click();
      return Module.sceneState();
    });
    assert.deepEqual(without, replayed, `without ${what} (call ${call}), the record of the session without it`);
    // A resize changes no field of the record; every other kind here does.
    if (kind !== 'r') assert.notDeepEqual(without, withIt, `${what} changed nothing in the record, so its skip shows nothing`);
    await page.$eval('#timeline-slider', (slider, n) => {
      slider.value = String(n);
      slider.dispatchEvent(new Event('input'));
    }, steps[call]);
    await page.$eval(`#timeline-rows li[data-step="${steps[call]}"] button.skip`, (b) => b.click());
    await page.$eval('#timeline-last', (b) => b.click());
    assert.deepEqual(await state(page), withIt, `Undo skip of ${what}`);
  }
});

test('a link with &at=N opens held at step N\'s record', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await page.keyboard.press('+');
  await waitInPage(page, 'the + taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the Up taken', () => Module.sceneState().tilt === -49);
  const { link } = await stopRecording(page);
  const held = await browser.open(t, { url: `${link}&step`, held: true });
  const walked = await walkReplayToEnd(held.page);
  await replayedAll(held.page);
  const n = Math.floor(walked.length / 2);
  const at = await browser.open(t, { url: `${link}&at=${n}`, held: true });
  await walkedTo(at.page, n);
  assert.deepEqual(await info(at.page), { count: n, position: n, ended: false, replaying: true });
  assert.deepEqual(await state(at.page), walked[n], `the record at step ${n}`);
  assert.equal(await at.page.$eval('#timeline-where', (e) => e.textContent), `Step ${n} of ${n}`);
  // The teacher's session walked both ways from there.
  assert.deepEqual((await goTo(at.page, 'timeline-back'))[1], walked[n - 1], `Back to step ${n - 1}`);
  assert.deepEqual((await goTo(at.page, 'step-next'))[1], walked[n], `Next to step ${n}`);
  assert.deepEqual((await goTo(at.page, 'step-next'))[1], walked[n + 1], `Next to step ${n + 1}, a new step of the replay`);

  // Past the session's end, the walk stops at its last step, and the page says so: a session
  // that ended running would otherwise make idle steps up to N.
  const last = walked.length - 1;
  for (const past of [last + 1, 999999]) {
    const opened = await browser.open(t, { url: `${link}&at=${past}`, held: true });
    const note = await walkedTo(opened.page, last);
    assert.equal(note, `This session has ${last} steps; the page shows its last.`, `&at=${past}`);
    assert.deepEqual(await info(opened.page), { count: last, position: last, ended: false, replaying: false }, `&at=${past}`);
    assert.deepEqual(await state(opened.page), walked[last], `&at=${past}: the record at the session's end`);
    await opened.page.close();
  }
});

// The timeline keeps its steps in blocks of 4 096: a session of more than two of them, replayed,
// goes back to its first step and to each of its inputs, each row's Go showing the step its row
// names and what it made.
test('past two blocks of steps, Go on each row stands at the step it names and shows what it made', async (t) => {
  const { page } = await browser.open(t);
  const text = JSON.stringify({ format: 1, program: 'ring-scene', version: process.env.RING_SCENE_VERSION,
    calls: [[0, 'r', 450, 250], [4500, 's', 101, 225, 125], [4500, 's', 103, 225, 125]], idle: 10, record: {} });
  const fragment = await page.evaluate((text) => Module.sessionLink(text), text);
  const held = (await browser.open(t, { url: `${pageUrl}#${fragment}` })).page;
  await replayedAll(held);
  await stepOn(held);
  const count = (await info(held)).count;
  assert.ok(count > 2 * 4096, `${count} steps`);
  const last = count.toLocaleString('en-GB');
  const go = async (k) => {
    await held.$eval(`#timeline-rows li:nth-child(${k + 1}) button`, (b) => b.click());
    return held.evaluate(() => [document.getElementById('timeline-where').textContent, document.getElementById('step-last').textContent]);
  };
  await held.click('#timeline-first');
  await waitInPage(held, 'the first step', () => Module.timelineInfo().position === 0);
  const rows = await held.$$eval('#timeline-rows li', (all) => all.map((li) => li.querySelector('.what').textContent));
  // Each input's row, its step's line, and the tilt it made.
  const made = [[/^([\d,]+): (reshape to 450 × 250)/, null], [/^([\d,]+): (special GLUT_KEY_UP \(101\) at 225, 125)/, '−49'],
    [/^([\d,]+): (special GLUT_KEY_DOWN \(103\) at 225, 125)/, '−50']];
  // From the last input back to the first, each a block or more from the one before.
  for (const [row, tilt] of made.reverse()) {
    const k = rows.findIndex((r) => row.test(r));
    assert.ok(k >= 0, `a row ${row} among ${rows.join(' | ')}`);
    const [, step, event] = rows[k].match(row);
    assert.deepEqual(await go(k), [`Step ${step} of ${last}`, `Last step: ${event} (replayed)`], rows[k]);
    if (tilt) assert.equal((await markedFields(held)).find(([name]) => name === 'tilt')?.[1], tilt, `the tilt ${rows[k]} made`);
  }
});
});
