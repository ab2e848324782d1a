// Exercises: a teacher's recording made into a target on the page, reached by a learner with
// inputs of their own, checked field by field within the tolerances, the inputs counted; the
// target's picture, which is the program's own frame at the teacher's end; "picture only",
// which shows no number of the target; the teacher's way; the learner's attempt as a link
// that replays it with its verdict; the exercise's link and the attempt's copied with their Copy,
// onto the clipboard or selected; and bad exercises, refused before anything starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { PNG } from 'pngjs';
import { waitInPage } from './support/browser.mjs';
import { drag, forEachBrowser, pageUrl, pressUntil, sized, state } from './support/page.mjs';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { compareWithDesktop, outputDir } from './support/pictures.mjs';
import { copiedLineInEachLanguage, copyLink, withoutClipboard } from './support/copy.mjs';
import { sessionStatus, startRecording, stopRecording, walkReplayToEnd } from './support/sessions.mjs';
import { stepOn } from './support/lesson.mjs';

const iso = (v) => `\u2068${v}\u2069`;
const kTeacher = ['ArrowUp', 'ArrowUp', 'ArrowUp', '+', '+', 'Enter', ['left', [200, 120], [260, 90]]];
const up = ['ArrowUp', 'ArrowUp', 'ArrowUp'];
// The attempt's Copy, its line as the learner reads it once the link is copied.
const attemptCopy = { button: 'exercise-attempt-copy', field: 'exercise-attempt-address', line: 'exercise-attempt-copied',
  copied: 'exercise.attemptCopied' };

// Exercises written as a teacher's page writes them, around a session's calls: the target is
// what the calls give, made again by the learner's page.
const session = (calls) => ({ format: 1, program: 'ring-scene', version: process.env.RING_SCENE_VERSION, calls, idle: 0, record: {} });
const exercise = (calls, fields, extra = {}) => ({ format: 1, program: 'ring-scene', kind: 'reach', fields, show: 'numbers',
  ...extra, session: session(calls) });
const code = (text) => deflateSync(Buffer.from(text)).toString('base64url');
const linkTo = (e) => `${pageUrl}#exercise=${code(typeof e === 'string' ? e : JSON.stringify(e))}`;
// The teacher's inputs above, as calls: three Up, two +, Enter, and a left drag of 60 pixels
// right and 30 up, in one motion.
const kTeacherCalls = [[0, 'r', 450, 250], [0, 's', 101, 0, 0], [0, 's', 101, 0, 0], [0, 's', 101, 0, 0],
  [0, 'k', 43, 0, 0], [0, 'k', 43, 0, 0], [0, 'k', 13, 0, 0], [0, 'm', 0, 0, 200, 120], [0, 'v', 260, 90], [0, 'm', 0, 1, 260, 90]];
const kDefaults = { tilt: 0, orbitSpeed: 0.25, panX: 0.25, panY: 0.25 };

// The learner's inputs, a key or a drag [button, from, to], each waited for in the count of
// inputs that the page shows, updated after every handler call. The keyboard goes to the canvas
// without a click, which would be an input.
async function attempt(page, inputs) {
  await page.focus('#canvas');
  for (const input of inputs) {
    const n = await page.evaluate(() => Lesson.state.exercise.inputs);
    if (Array.isArray(input)) {
      const [button, from, to] = input;
      await drag(page, button, from, to, Math.max(Math.abs(to[0] - from[0]), Math.abs(to[1] - from[1])));
      await page.focus('#canvas');
    } else {
      await page.keyboard.press(input);
    }
    await waitInPage(page, `the count after ${JSON.stringify(input)}`, (n) => Lesson.state.exercise.inputs === n + 1 &&
      document.getElementById('exercise-count').textContent.startsWith(`Your inputs: ${n + 1} input`), n);
  }
}

// The teacher's session, recorded on the page given, and the exercise made of it with the
// form: the fields checked as given ({field: tolerance}, null: left as preset), what the
// learner sees, a statement.
async function recordTeacher(page, inputs) {
  await startRecording(page);
  for (const input of inputs) {
    if (Array.isArray(input)) {
      const [button, from, to] = input;
      await drag(page, button, from, to, Math.max(Math.abs(to[0] - from[0]), Math.abs(to[1] - from[1])));
      await page.focus('#canvas');
      continue;
    }
    const before = await state(page);
    await pressUntil(page, input, `${input} taken`, (s) => {
      const now = Module.sceneState();
      return now.tilt !== s.tilt || now.orbitSpeed !== s.orbitSpeed || now.animating !== s.animating;
    }, before);
  }
  return stopRecording(page);
}
// Made again on the same page, the offer waited for is the new one: its file is another.
async function makeExercise(page, { fields = null, show = 'numbers', note = '' } = {}) {
  await waitInPage(page, 'Make an exercise offered', () => !document.getElementById('exercise-make').hidden);
  if (await page.$eval('#exercise-maker', (m) => m.hidden)) await page.click('#exercise-make-open');
  const before = await page.$eval('#exercise-offer', (o) => (o.hidden ? null : document.getElementById('exercise-file').href));
  await page.evaluate(([fields, show, note]) => {
    if (fields) {
      document.querySelectorAll('#exercise-fields input[type="checkbox"]').forEach((c) => {
        const name = c.id.replace('exercise-field-', '');
        c.checked = name in fields;
        const tolerance = document.getElementById(`exercise-tolerance-${name}`);
        if (tolerance && fields[name] !== null && name in fields) tolerance.value = String(fields[name]);
      });
    }
    document.querySelector(`input[name="exercise-show"][value="${show}"]`).checked = true;
    document.getElementById('exercise-note').value = note;
  }, [fields, show, note]);
  await page.click('#exercise-make-button');
  await waitInPage(page, 'the exercise offered', (before) => !document.getElementById('exercise-offer').hidden &&
    document.getElementById('exercise-file').href !== before, before);
  return page.evaluate(async () => ({ link: document.getElementById('exercise-link').href,
    json: await (await fetch(document.getElementById('exercise-file').href)).text(),
    status: document.getElementById('exercise-status').textContent }));
}

// The learner's page, opened at the exercise's link: the target drawn and the marks shown.
async function openExercise(browser, t, link, beforeLoad) {
  const { page } = await browser.open(t, { url: link, beforeLoad });
  await waitInPage(page, 'the exercise\'s target and its marks', () => !document.getElementById('exercise').hidden &&
    Lesson.state.exercise?.picture && document.querySelectorAll('#exercise-marks tbody tr').length > 0);
  return page;
}
const verdict = (page) => page.$eval('#exercise-verdict', (e) => e.textContent);
const marks = (page) => page.$$eval('#exercise-marks tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
async function startAgain(page) {
  await page.evaluate(() => { window.runBefore = Module; });
  await page.click('#restart');
  await waitInPage(page, 'the attempt started again', () => Module !== window.runBefore && Lesson.state.exercise?.picture &&
    Lesson.state.exercise.inputs === 0 && Module.glutCounters().frames > 0);
}

// The target picture as the page holds it, at the drawing buffer's size.
const targetPicture = async (page) => {
  const url = await page.$eval('#exercise-target', (c) => c.toDataURL('image/png'));
  const png = PNG.sync.read(Buffer.from(url.split(',')[1], 'base64'));
  return { width: png.width, height: png.height, rgba: png.data, channels: 4 };
};

forEachBrowser((browser) => {
test('an exercise made of three Up, two +, Enter and a drag is reached with the same inputs, and its attempt replays with the verdict', async (t) => {
  const { page: teacher } = await browser.open(t);
  const recorded = await recordTeacher(teacher, kTeacher);
  // Preset: the fields the session changed, without the angles or the mouse's fields.
  await teacher.click('#exercise-make-open');
  const offered = await teacher.$$eval('#exercise-fields input[type="checkbox"]', (all) => all.map((c) => [c.id.replace('exercise-field-', ''), c.checked]));
  assert.deepEqual(offered, [['tilt', true], ['orbitSpeed', true], ['animating', false], ['zoom', false], ['panX', true], ['panY', true]],
    'the fields an input reaches, checked where the session changed them');
  assert.deepEqual(await teacher.$$eval('#exercise-fields input[type="number"]', (all) => all.map((i) => [i.id, i.value])),
    [['exercise-tolerance-orbitSpeed', '0.25'], ['exercise-tolerance-zoom', '2'], ['exercise-tolerance-panX', '0.25'], ['exercise-tolerance-panY', '0.25']],
    'the default tolerances; tilt and animating are exact');
  await teacher.click('#exercise-make-open');
  const made = await makeExercise(teacher, { note: 'Tilt it, speed it up, turn it round, and move it.' });
  assert.equal(made.status, 'The exercise is made: reach the end of the session, in tilt, orbitSpeed, panX, panY.');
  assert.deepEqual(JSON.parse(made.json).fields, { tilt: 0, orbitSpeed: 0.25, panX: 0.25, panY: 0.25 });
  // Its Copy in sight once it is made; the link copied is the exercise's, not the session's
  // offered above it; and the line that says so follows the language.
  assert.ok(await teacher.$eval('#exercise-copy', (b) => { const r = b.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; }),
    'the exercise\'s Copy is not in sight once it is made');
  const exerciseCopy = { button: 'exercise-copy', field: 'exercise-address', line: 'exercise-copied', copied: 'session.copied' };
  await copiedLineInEachLanguage(teacher, 'exercise-copied', await copyLink(teacher, { ...exerciseCopy, link: made.link }));
  // Made again, with another statement: the last link's line is gone, and Copy gives the new link.
  const again = await makeExercise(teacher, { note: 'Tilt it, speed it up, turn it round, move it: again.' });
  assert.notEqual(again.link, made.link, 'the exercise made again has a link of its own');
  await copyLink(teacher, { ...exerciseCopy, link: again.link });
  // The record at the session's end, as the session keeps it.
  const target = JSON.parse(recorded.json).record;
  await teacher.close();

  const page = await openExercise(browser, t, made.link);
  assert.equal(await page.$eval('#exercise-statement', (e) => e.textContent), 'Tilt it, speed it up, turn it round, and move it.');
  const shown = await page.evaluate((s) => ['tilt', 'orbitSpeed', 'panX', 'panY'].map((f) => Module.valueText(f, s[f])), target);
  assert.deepEqual(await marks(page), [['tilt', shown[0], '−50', 'exact', '✗ differs'],
    ['orbitSpeed', shown[1], '0.31', '± 0.25 %', '✗ differs'], ['panX', shown[2], '0', '± 0.25 units', '✗ differs'],
    ['panY', shown[3], '0', '± 0.25 units', '✗ differs']], 'the marks at the start: the target\'s numbers shown');
  assert.equal(shown[0], '−47');
  // The target picture: the desktop program's frame at the teacher's record.
  t.diagnostic(`target against the desktop: ${compareWithDesktop(await targetPicture(page), target, `exercise-target-${browser.name}`).toFixed(3)}`);
  await attempt(page, kTeacher);
  await waitInPage(page, 'Reached', () => document.getElementById('exercise-verdict').textContent.startsWith('Reached'));
  assert.equal(await verdict(page), 'Reached in 7 inputs (the teacher\'s session used 7 inputs).');
  const learner = await state(page);

  // The attempt, sent as a link, replays to the learner's record with its verdict.
  await page.click('#exercise-send');
  await waitInPage(page, 'the attempt offered', () => !document.getElementById('exercise-attempt-offer').hidden);
  const attemptLink = await page.$eval('#exercise-attempt-link', (a) => a.href);
  await copiedLineInEachLanguage(page, 'exercise-attempt-copied', await copyLink(page, { ...attemptCopy, link: attemptLink }));
  // An input more: the link sent no longer holds the attempt, and is no longer offered as if it did.
  await attempt(page, ['ArrowDown']);
  assert.ok(await page.$eval('#exercise-attempt-offer', (e) => e.hidden), 'the attempt sent still offered after an input more');
  const review = await openExercise(browser, t, attemptLink);
  await waitInPage(review, 'the attempt\'s verdict', () => /^This attempt/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(review), 'This attempt reached the target, in 7 inputs (the teacher\'s session used 7 inputs).');
  const replayed = await state(review);
  for (const f of ['tilt', 'orbitSpeed', 'animating', 'zoom', 'panX', 'panY']) assert.equal(replayed[f], learner[f], `the replayed ${f}`);
});

// Each attempt from the program's start (Start again), its inputs counted afresh.
const kWays = [
  ['another way: a Down, then four Up; two drags that sum to the teacher\'s',
    ['ArrowDown', ...up, 'ArrowUp', '+', '+', 'Enter', ['left', [200, 120], [230, 105]], ['left', [200, 120], [230, 105]]],
    'Reached in 10 inputs (the teacher\'s session used 7 inputs).'],
  ['the speed taken up and down again, its bits not the teacher\'s', [...up, '+', '+', '+', '-', 'Enter', ['left', [200, 120], [260, 90]]],
    'Reached in 9 inputs (the teacher\'s session used 7 inputs).'],
  ['one Up short', ['ArrowUp', 'ArrowUp', '+', '+', 'Enter', ['left', [200, 120], [260, 90]]],
    'Not reached yet; differing from the target: tilt.'],
  ['one + short', [...up, '+', 'Enter', ['left', [200, 120], [260, 90]]], 'Not reached yet; differing from the target: orbitSpeed.'],
  ['without the Enter: the speed the same but for its sign', [...up, '+', '+', ['left', [200, 120], [260, 90]]],
    'Not reached yet; differing from the target: orbitSpeed.'],
  ['the drag 10 pixels short', [...up, '+', '+', 'Enter', ['left', [200, 120], [250, 90]]], 'Not reached yet; differing from the target: panX.'],
];

test('reached another way is reached; one input short is not, and the marks name the field', async (t) => {
  const page = await openExercise(browser, t, linkTo(exercise(kTeacherCalls, kDefaults)));
  for (const [what, inputs, said] of kWays) {
    await attempt(page, inputs);
    assert.equal(await verdict(page), said, what);
    const differ = (await marks(page)).filter((row) => row[4] !== '\u2713 reached').map((row) => row[0]).join(', ');
    assert.equal(differ, /differing from the target: (.*)\.$/.exec(said)?.[1] ?? '', `${what}: the marks that differ`);
    await startAgain(page);
  }
});

// The timeline during an exercise: an input skipped there is not made, so the marks and the count
// follow, and the attempt sent then is without it. The page has no clipboard: Copy selects.
test('an input skipped on the timeline during an exercise unmarks its field, and the attempt sent is without it', async (t) => {
  const page = await openExercise(browser, t, linkTo(exercise(kTeacherCalls, kDefaults)), withoutClipboard);
  await attempt(page, kTeacher);
  assert.match(await verdict(page), /^Reached in 7 inputs/);
  await stepOn(page);
  const enter = await page.evaluate(() => Module.timelineRows(0, 1e6).rows.find((r) => r.event?.what === 'keyboard' && r.event.code === 13).step);
  const skip = async () => {
    await page.$eval('#timeline-slider', (slider, n) => {
      slider.value = String(n);
      slider.dispatchEvent(new Event('input'));
    }, enter);
    await page.$eval(`#timeline-rows li[data-step="${enter}"] button.skip`, (b) => b.click());
    await page.$eval('#timeline-last', (b) => b.click());
  };
  await skip();
  await waitInPage(page, 'the marks without the Enter', () => /^Not reached/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(page), 'Not reached yet; differing from the target: orbitSpeed.');
  assert.equal(await page.$eval('#exercise-count', (e) => e.textContent), 'Your inputs: 6 inputs; the teacher\'s session used 7 inputs.');
  await page.click('#exercise-send');
  await waitInPage(page, 'the attempt offered', () => !document.getElementById('exercise-attempt-offer').hidden);
  const attemptLink = await page.$eval('#exercise-attempt-link', (a) => a.href);
  assert.equal(await copyLink(page, { ...attemptCopy, link: attemptLink }), 'session.selected', 'without a clipboard, the link selected');
  await skip();
  await waitInPage(page, 'the marks with the Enter again', () => /^Reached/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(page), 'Reached in 7 inputs (the teacher\'s session used 7 inputs).');
  // Sent again, with the Enter: the last link's line is gone, and Copy selects the new link.
  await page.click('#exercise-send');
  const again = await waitInPage(page, 'the new attempt offered', (old) => {
    const link = document.getElementById('exercise-attempt-link').href;
    return link !== old && link;
  }, attemptLink);
  assert.equal(await copyLink(page, { ...attemptCopy, link: again }), 'session.selected');
  const review = await openExercise(browser, t, attemptLink);
  await waitInPage(review, 'the attempt\'s verdict', () => /^This attempt/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(review), 'This attempt did not reach the target; differing from it: orbitSpeed.');
});

// A right drag of 10 pixels down (the zoom ×1.01 a pixel) and a left drag of 20 pixels right
// (1 unit): within 2 % and 0.25 units, two pixels and five either way are reached, one more is not.
const kToleranceCalls = [[0, 'r', 450, 250], [0, 'm', 2, 0, 200, 100], [0, 'v', 200, 110], [0, 'm', 2, 1, 200, 110],
  [0, 'm', 0, 0, 200, 100], [0, 'v', 220, 100], [0, 'm', 0, 1, 220, 100]];
const zoomBy = (pixels) => ['right', [200, 100], [200, 100 + pixels]];
const panBy = (pixels) => ['left', [200, 100], [200 + pixels, 100]];
const kTolerances = [
  ['2 pixels more zoom, 5 more pan', [zoomBy(12), panBy(25)], 'Reached in 2 inputs (the teacher\'s session used 2 inputs).'],
  ['2 pixels less zoom, 5 less pan', [zoomBy(8), panBy(15)], 'Reached in 2 inputs (the teacher\'s session used 2 inputs).'],
  ['3 pixels more zoom', [zoomBy(13), panBy(25)], 'Not reached yet; differing from the target: zoom.'],
  ['3 pixels less zoom', [zoomBy(7), panBy(20)], 'Not reached yet; differing from the target: zoom.'],
  ['6 pixels more pan', [zoomBy(10), panBy(26)], 'Not reached yet; differing from the target: panX.'],
  ['6 pixels less pan', [zoomBy(10), panBy(14)], 'Not reached yet; differing from the target: panX.'],
];

test('on a phone, the marks of every field fit the page in both languages: nothing scrolls sideways', async (t) => {
  // Drags of odd lengths, right and left, give the zoom and the pan values of many digits.
  const calls = [[0, 'r', 450, 250], [0, 'k', 43, 0, 0], [0, 'm', 2, 0, 200, 120], [0, 'v', 213, 83], [0, 'm', 2, 1, 213, 83],
    [0, 'm', 0, 0, 200, 120], [0, 'v', 207, 131], [0, 'm', 0, 1, 207, 131]];
  const page = await openExercise(browser, t, linkTo(exercise(calls, { orbitSpeed: 0.25, zoom: 2, panX: 0.25, panY: 0.25 })), sized(390, 844));
  // The learner's own drags, in many motions: their values of many digits too.
  await attempt(page, [['right', [200, 120], [213, 83]], ['left', [200, 120], [207, 131]]]);
  // English last: the language chosen is kept for the pages this browser opens after.
  for (const language of ['fr', 'en']) {
    await page.$eval(`#language button[data-lang="${language}"]`, (b) => b.click());
    const at = await page.evaluate(() => ({ scrollWidth: document.documentElement.scrollWidth,
      marksRight: document.getElementById('exercise-marks').parentElement.getBoundingClientRect().right }));
    assert.ok(at.scrollWidth <= 390, `the page scrolls sideways in ${language}: ${JSON.stringify(at)}`);
    assert.ok(at.marksRight <= 390, `the marks past the page's edge in ${language}: ${JSON.stringify(at)}`);
  }
});

test('a field one step outside its tolerance is not reached; inside it, it is', async (t) => {
  const page = await openExercise(browser, t, linkTo(exercise(kToleranceCalls, { zoom: 2, panX: 0.25 })));
  for (const [what, inputs, said] of kTolerances) {
    await attempt(page, inputs);
    assert.equal(await verdict(page), said, what);
    await startAgain(page);
  }
});

test('with "picture only", no number of the target is on the page or read out, reached or not', async (t) => {
  const page = await openExercise(browser, t, linkTo(exercise(kTeacherCalls, kDefaults, { show: 'picture' })));
  // The target's numbers, as the page would write them.
  const numbers = await page.evaluate(() => {
    const s = Module.sceneState(), target = Lesson.state.exercise.fields;
    return target.map((f) => Module.valueText(f.name, f.target)).filter((v) => v.length > 1);
  });
  assert.deepEqual(numbers, ['\u221247', await page.evaluate(() => Module.valueText('orbitSpeed', -Math.fround(Math.fround(Math.fround(0.31) * Math.fround(1.01)) * Math.fround(1.01)))), '1.5'],
    'the target numbers looked for');
  // Every text shown, but the learner's own values (equal to the target's once reached), and
  // every text read out: the labels, the live regions.
  const seen = () => page.evaluate(() => {
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), parts = [];
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const e = n.parentElement;
      if (e.getClientRects().length && !e.closest('script, style') && !e.matches('#exercise-marks td:nth-child(3)')) parts.push(n.textContent);
    }
    return [...parts, ...[...document.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label')),
      ...[...document.querySelectorAll('[aria-live], [role="status"]')].map((e) => e.textContent)].join('\n');
  });
  for (const [when, inputs] of [['at the start', []], ['one Up short', ['ArrowUp', 'ArrowUp', '+', '+', 'Enter', ['left', [200, 120], [260, 90]]]],
    ['reached', ['ArrowUp']]]) {
    await attempt(page, inputs);
    const text = await seen();
    for (const n of numbers) assert.ok(!text.includes(n), `${when}: the target's ${n} is on the page`);
  }
  assert.equal(await verdict(page), 'Reached in 7 inputs (the teacher\'s session used 7 inputs).');
});

test('given up, the teacher\'s way replays held in step mode and reaches the target', async (t) => {
  const page = await openExercise(browser, t, linkTo(exercise(kTeacherCalls, kDefaults)));
  assert.ok(await page.$eval('#exercise-teacher', (b) => b.disabled), 'the teacher\'s way is not offered before reaching or giving up');
  await attempt(page, ['ArrowUp']);
  await page.click('#exercise-give-up');
  await waitInPage(page, 'the give up said', () => /^You gave up/.test(document.getElementById('exercise-verdict').textContent));
  assert.match(await verdict(page), /differing from the target: tilt, orbitSpeed, panX, panY\./);
  await page.evaluate(() => { window.runBefore = Module; });
  await page.click('#exercise-teacher');
  await waitInPage(page, 'the teacher\'s way held in step mode', () => Module !== window.runBefore && Module.stepMake &&
    !document.getElementById('stepper').hidden && !document.getElementById('step-next').disabled);
  assert.equal(await sessionStatus(page), 'Replaying a session of 10 calls.');
  assert.match(await verdict(page), /^The teacher's way: their session, replayed held in step mode/);
  await walkReplayToEnd(page);
  await waitInPage(page, 'the teacher\'s way at its end', () => /^The teacher's way has reached/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(page), 'The teacher\'s way has reached the target, in 7 inputs. Start again makes a new attempt.');

  // A prediction exercise's link followed next in the same tab replays its session: the line
  // the teacher's way leaves says nothing of a start afresh.
  await page.evaluate(() => { window.runBefore = Module; });
  await page.evaluate((hash) => { location.hash = hash; }, new URL(linkTo({ format: 1, program: 'ring-scene', kind: 'predict', session: session(kTeacherCalls) })).hash);
  await waitInPage(page, 'the prediction exercise held', () => Module !== window.runBefore && Module.stepMake &&
    Lesson.state.exercise?.kind === 'predict' && !document.getElementById('step-next').disabled);
  await page.$eval('#step-next', (b) => b.click());
  assert.equal(await sessionStatus(page), '', 'the sessions\' line while an exercise\'s session replays');
});

// Bad exercises, each refused with its message before anything of it starts.
const kRefused = ' Nothing of it was started: the program runs as if the page had been opened plainly.';
const kBad = [
  ['a field the record has not', exercise(kTeacherCalls, { spin: 0 }),
    `This exercise names a field that the program's record has not: ${iso('"spin"')}.`],
  ['a field no input reaches', exercise(kTeacherCalls, { orbitAngle: 1 }), `This exercise names a field that no input reaches: ${iso('"orbitAngle"')}.`],
  ['a negative tolerance', exercise(kTeacherCalls, { panX: -0.25 }),
    `The tolerance of panX in this exercise is not a finite number of 0 or more: ${iso('-0.25')}.`],
  ['a tolerance as text', exercise(kTeacherCalls, { zoom: '2' }),
    `The tolerance of zoom in this exercise is not a finite number of 0 or more: ${iso('"2"')}.`],
  ['a tolerance on an exact field', exercise(kTeacherCalls, { tilt: 1 }),
    `tilt is compared exactly, but this exercise gives it a tolerance: ${iso('1')}.`],
  ['more fields than the record has', exercise(kTeacherCalls, Object.fromEntries(Array.from({ length: 14 }, (_, k) => [`f${k}`, 0]))),
    'This exercise names 14 fields; the record has 13.'],
  ['no field', exercise(kTeacherCalls, {}), 'This exercise names no field to reach.'],
  ['an unknown kind', exercise(kTeacherCalls, kDefaults, { kind: 'guess' }),
    `This exercise is of a kind this page does not know, ${iso('"guess"')}; it knows reach, predict.`],
  ['a bad pass mark', exercise(kTeacherCalls, kDefaults, { passMark: 101 }),
    `The pass mark of this exercise is not a number from 0 to 100: ${iso('101')}.`],
  ['a bad session', exercise([[0, 'x', 1]], kDefaults),
    `The teacher's session of this exercise is refused: Call 1 of this session is of no kind that GLUT delivers: ${iso('"x"')}.`],
  ['a session that ends the program', exercise([...kTeacherCalls, [0, 'k', 27, 0, 0]], kDefaults),
    'The teacher\'s session of this exercise ends the program (Escape, at call 11): no input could reach where it stops.'],
  ['not JSON', '{"format": 1,', 'This is not an exercise: it is not JSON.'],
  ['to predict, with a target\'s fields', exercise(kTeacherCalls, kDefaults, { kind: 'predict' }),
    'This exercise is to predict each step: it has no fields, nothing to show and no attempt; it holds fields.'],
  ['to predict, an empty session', (({ fields, show, ...e }) => e)(exercise([], kDefaults, { kind: 'predict' })),
    'The teacher\'s session of this exercise has no step to predict: record one with keys or the mouse.'],
];

test('bad exercises are refused with their message, and nothing of them starts', async (t) => {
  // From files, on a page that runs: it runs on as it was.
  const { page } = await browser.open(t);
  await page.evaluate(() => { window.runBefore = Module; });
  const path = join(outputDir, `bad-exercise-${browser.name}.json`);
  for (const [what, e, said] of kBad) {
    await page.evaluate(() => { document.getElementById('exercise-status').textContent = ''; });
    writeFileSync(path, typeof e === 'string' ? e : JSON.stringify(e));
    await (await page.$('#exercise-open')).uploadFile(path);
    const status = await waitInPage(page, `${what} refused`, () => document.getElementById('exercise-status').textContent);
    assert.equal(status, said + kRefused, what);
  }
  assert.ok(await page.evaluate(() => Module === window.runBefore && document.getElementById('exercise').hidden),
    'a refused exercise started something');
  // From links: the program starts as a plain page does, and takes its inputs.
  const whole = code(JSON.stringify(exercise(kTeacherCalls, kDefaults)));
  for (const [what, url, said] of [[kBad[4][0], linkTo(kBad[4][1]), kBad[4][2]], [kBad[10][0], linkTo(kBad[10][1]), kBad[10][2]],
    ['a link cut short', `${pageUrl}#exercise=${whole.slice(0, -6)}`, 'The exercise in this address is cut short or altered.']]) {
    const { page: linked } = await browser.open(t, { url });
    assert.equal(await linked.$eval('#exercise-status', (p) => p.textContent), said + kRefused, what);
    assert.ok(await linked.$eval('#exercise', (s) => s.hidden), `${what}: an exercise is shown`);
    assert.equal((await state(linked)).tilt, -50, `${what}: a call of the exercise was made`);
    await linked.focus('#canvas');
    await pressUntil(linked, '+', `the "+" after ${what}`, () => Module.sceneState().orbitSpeed === Math.fround(Math.fround(0.31) * Math.fround(1.01)));
    await linked.close();
  }
});
});
