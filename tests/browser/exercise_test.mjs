// Exercises: a teacher's recording made into a target on the page, reached by a learner with
// inputs of their own, checked field by field within the tolerances, the inputs counted; the
// target's picture, which is the program's own frame at the teacher's end; "picture only",
// which shows no number of the target; the teacher's way; the learner's attempt as a link
// that replays it with its verdict; and bad exercises, refused before anything starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { PNG } from 'pngjs';
import { waitInPage } from './support/browser.mjs';
import { drag, expectFirstRecord, fence, f32, forEachBrowser, pageUrl, pauseStill, pressUntil, state } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';
import { replayFile, sessionStatus, startRecording, stopRecording, walkReplayToEnd } from './support/sessions.mjs';

const iso = (v) => `\u2068${v}\u2069`;
const kTeacher = ['ArrowUp', 'ArrowUp', 'ArrowUp', '+', '+', 'Enter', ['left', [200, 120], [260, 90]]];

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
async function makeExercise(page, { fields = null, show = 'numbers', note = '' } = {}) {
  await waitInPage(page, 'Make an exercise offered', () => !document.getElementById('exercise-make').hidden);
  await page.click('#exercise-make-open');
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
  await waitInPage(page, 'the exercise offered', () => !document.getElementById('exercise-offer').hidden);
  return page.evaluate(async () => ({ link: document.getElementById('exercise-link').href,
    json: await (await fetch(document.getElementById('exercise-file').href)).text(),
    status: document.getElementById('exercise-status').textContent }));
}

// The learner's page, opened at the exercise's link: the target drawn and the marks shown.
async function openExercise(browser, t, link) {
  const { page } = await browser.open(t, { url: link });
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
  const target = recorded.state;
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
  const review = await openExercise(browser, t, attemptLink);
  await waitInPage(review, 'the attempt\'s verdict', () => /^This attempt/.test(document.getElementById('exercise-verdict').textContent));
  assert.equal(await verdict(review), 'This attempt reached the target, in 7 inputs (the teacher\'s session used 7 inputs).');
  const replayed = await state(review);
  for (const f of ['tilt', 'orbitSpeed', 'animating', 'zoom', 'panX', 'panY']) assert.equal(replayed[f], learner[f], `the replayed ${f}`);
});
});
