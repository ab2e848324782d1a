// Predict, then check, in step mode; and a teacher's notes, carried by a session and shown when
// its stepped replay reaches them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { counters, forEachBrowser, pageUrl, pauseStill, state } from './support/page.mjs';
import { answer, nextStep, stepOn, untilAsked } from './support/lesson.mjs';
import { replayFile, sessionStatus, startRecording, stopRecording } from './support/sessions.mjs';

// A session of every kind of input, and what the program does with each: the handler GLUT
// calls, the fields it changes (from the record at the program's start) and whether it asks
// for a frame.
const kCalls = [
  { call: [0, 'r', 450, 250], handler: 'onReshape', fields: [], frame: false },
  { call: [0, 'k', 43, 0, 0], handler: 'onKey', fields: ['orbitSpeed'], frame: false },
  { call: [0, 'k', 97, 0, 0], handler: 'onKey', fields: [], frame: false },
  // Space pauses and resumes: the field it changes is animating, and it asks for no frame.
  { call: [0, 'k', 32, 0, 0], handler: 'onKey', fields: ['animating'], frame: false },
  { call: [0, 'k', 32, 0, 0], handler: 'onKey', fields: ['animating'], frame: false },
  { call: [0, 's', 101, 0, 0], handler: 'onSpecialKey', fields: ['tilt'], frame: true },
  { call: [0, 'm', 0, 0, 200, 120], handler: 'onMouseButton', fields: ['mouseDown', 'lastMouseX', 'lastMouseY'], frame: false },
  { call: [0, 'v', 240, 110], handler: 'onMouseMotion', fields: ['panX', 'panY', 'lastMouseX', 'lastMouseY'], frame: true },
  { call: [0, 'm', 0, 1, 240, 110], handler: 'onMouseButton', fields: ['mouseDown'], frame: false },
  { call: [0, 'v', 250, 120], handler: 'onMouseMotion', fields: [], frame: false }, // no button held
  { call: [0, 'm', 2, 0, 100, 100], handler: 'onMouseButton', fields: ['mouseButton', 'mouseDown', 'lastMouseX', 'lastMouseY'], frame: false },
  { call: [0, 'v', 100, 110], handler: 'onMouseMotion', fields: ['zoom', 'lastMouseY'], frame: true },
  { call: [0, 'r', 600, 300], handler: 'onReshape', fields: [], frame: false },
];
const kSession = JSON.stringify({ format: 1, program: 'ring-scene', version: '1', calls: kCalls.map((c) => c.call), idle: 0,
  record: { tilt: -49 } });

forEachBrowser((browser) => {
test('each input of every kind predicted right once and wrong once: the marks, the truth and the score follow the program', async (t) => {
  const { page } = await browser.open(t);
  const link = `${pageUrl}#${await page.evaluate((text) => Module.sessionLink(text), kSession)}&step`;
  await page.close();
  for (const right of [true, false]) {
    const held = await browser.open(t, { url: link, held: true });
    await held.page.click('#predict-toggle');
    for (const [k, c] of kCalls.entries()) {
      await untilAsked(held.page);
      const wrong = { handler: c.handler === 'onKey' ? 'onIdle' : 'onKey', fields: c.fields.length ? [] : ['tilt'], frame: !c.frame };
      const said = await answer(held.page, right ? c : wrong);
      const what = `call ${k} (${c.call[1]}), answered ${right ? 'right' : 'wrong'}`;
      assert.deepEqual(said.marks, Array(3).fill(right ? 'right' : 'wrong'), `${what}: ${said.text}`);
      assert.match(said.text, new RegExp(`GLUT called ${c.handler}\\.`), `${what}: the handler that ran`);
      assert.match(said.text, c.frame ? /it asked for a frame\./ : /it asked for no frame\./, `${what}: the frame`);
      // The fields' line names each field that changed, with its old and new values.
      for (const f of c.fields) assert.ok(said.lines[1].includes(` ${f} `) || said.lines[1].includes(`changed ${f} `), `${what}: ${f} in ${said.lines[1]}`);
      if (!c.fields.length) assert.match(said.lines[1], /it changed none\.$/, `${what}: nothing changed`);
      if (!right) assert.match(said.text, /What decides it is in the code that ran/, `${what}: the pointer to the code`);
      assert.equal(said.score, `Predicted wholly right: ${right ? k + 1 : 0} of ${k + 1}.`, what);
    }
    await held.page.close();
  }
});

// What the page says about a step predicted, from the inputs given (each waited for in the
// queue) and the answers given, null for none, one an input asked about: the question before
// each Next, and after the last, its last step's line, its announcement, the queue line, the
// marks and the score. Every input is delivered before any frame that one of them asked for.
const kQuestions = [
  { name: 'two inputs waiting: the question names the oldest, the one that Next delivers',
    keys: ['+', 'ArrowUp'], answers: [null],
    asked: [/with keyboard '\+' \(43\) at 225, 125\?$/], last: "Last step: keyboard '+' (43) at 225, 125",
    announce: /^onKey\('\+', 225, 125\): orbitSpeed [\d.]+ → [\d.]+; it asked for no frame$/,
    queue: 'Waiting, oldest first: special GLUT_KEY_UP (101) at 225, 125.', askedAfter: /with special GLUT_KEY_UP \(101\)/,
    result: /^Wrong: you said nothing; GLUT called onKey\./, score: 'Predicted wholly right: 0 of 1.' },
  { name: 'an input unanswered that changes nothing scores 0, its handler not said',
    keys: ['a'], answers: [null],
    asked: [/with keyboard 'a' \(97\)/], last: "Last step: keyboard 'a' (97) at 225, 125",
    announce: /^onKey\('a', 225, 125\): no change; it asked for no frame$/, queue: 'No input waits.', askedAfter: null,
    result: /^Wrong: you said nothing; GLUT called onKey\.Right: you said none; it changed none\.Right: you said it asks for none; it asked for no frame\./,
    score: 'Predicted wholly right: 0 of 1.' },
  { name: 'a handler that asks for no frame while one already waits: its lines say so, as the marks do',
    keys: ['ArrowUp', '+'], answers: [{ handler: 'onSpecialKey', fields: ['tilt'], frame: true }, { handler: 'onKey', fields: ['orbitSpeed'], frame: false }],
    asked: [/with special GLUT_KEY_UP/, /with keyboard '\+'/], last: "Last step: keyboard '+' (43) at 225, 125",
    announce: /^onKey\('\+', 225, 125\): orbitSpeed [\d.]+ → [\d.]+; it asked for no frame; a frame was already asked for$/,
    queue: 'No input waits. A frame waits, asked for before the last step.', askedAfter: null,
    result: /Right: you said it asks for none; it asked for no frame\.$/, score: 'Predicted wholly right: 2 of 2.' },
];

// The step's lines as a learner reads them.
const stepLines = (page) => page.evaluate(() => ({ last: document.getElementById('step-last').textContent,
  announce: document.getElementById('step-announce').textContent, queue: document.getElementById('step-queue').textContent,
  result: document.getElementById('predict-result').textContent, score: document.getElementById('predict-score').textContent,
  asked: document.getElementById('predict-form').hidden ? null : document.getElementById('predict-question').textContent }));

test('the question names the input that Next delivers, an unanswered step scores 0, and the frame lines agree with the marks', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await stepOn(page);
  for (const c of kQuestions) {
    // Predict turned on afresh (the score from zero), with nothing waiting.
    await page.evaluate(() => {
      const toggle = document.getElementById('predict-toggle');
      if (toggle.checked) toggle.click();
      for (let k = 0; k < 20 && !/^No input waits\.$/.test(document.getElementById('step-queue').textContent); k++)
        document.getElementById('step-next').click();
      toggle.click();
    });
    await page.focus('#canvas');
    for (const key of c.keys) await page.keyboard.press(key);
    await waitInPage(page, `${c.name}: ${c.keys.length} inputs waiting`, (n) =>
      (document.getElementById('step-queue').textContent.match(/(keyboard|special) /g) || []).length === n, c.keys.length);
    for (const [k, said] of c.answers.entries()) {
      const before = await stepLines(page);
      assert.match(before.asked ?? 'no question', c.asked[k], `${c.name}: the question before Next ${k + 1}`);
      if (said) {
        await answer(page, said);
      } else {
        await nextStep(page);
      }
    }
    const after = await stepLines(page);
    assert.equal(after.last, c.last, `${c.name}: the step Next made`);
    assert.match(after.announce, c.announce, `${c.name}: the announcement`);
    assert.equal(after.queue, c.queue, `${c.name}: the queue line`);
    assert.match(after.result, c.result, `${c.name}: the marks`);
    assert.equal(after.score, c.score, `${c.name}: the score`);
    if (c.askedAfter) assert.match(after.asked ?? 'no question', c.askedAfter, `${c.name}: the next question`);
    else assert.equal(after.asked, null, `${c.name}: a question with no input waiting`);
  }
});

// Play with Predict on stops before each input to predict, says so, and marks nothing; it goes
// on after Next (the answer marked), or once Predict is turned off: here it makes the frame that
// the Up asked for.
test('Play with Predict on waits at each input until Next, or until Predict is turned off', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await stepOn(page);
  await page.click('#predict-toggle');
  await page.$eval('#step-delay', (d) => { d.value = '100'; d.dispatchEvent(new Event('input')); });
  const goOns = [
    { how: 'Next, answered', go: () => answer(page, { handler: 'onSpecialKey', fields: ['tilt'], frame: true }),
      before: 'Predicted wholly right: 0 of 0.', tilt: -49, after: 'Predicted wholly right: 1 of 1.' },
    { how: 'Predict turned off', go: () => page.click('#predict-toggle'), before: 'Predicted wholly right: 1 of 1.', tilt: -48, after: '' },
  ];
  const nothing = 'Last step: nothing to step: no input waits, no frame is asked for, and no idle handler is registered';
  await page.$eval('#step-play', (b) => b.click());
  await waitInPage(page, 'Play finding nothing to step', (nothing) => document.getElementById('step-last').textContent === nothing, nothing);
  for (const c of goOns) {
    await page.focus('#canvas');
    await page.keyboard.press('ArrowUp');
    const said = await waitInPage(page, `Play waiting at the Up, before ${c.how}`, () => !document.getElementById('step-play-waits').hidden &&
      /GLUT_KEY_UP/.test(document.getElementById('predict-question').textContent) && document.getElementById('step-play-waits').textContent);
    assert.equal(said, 'Play waits for your prediction: answer, then Next; or turn Predict off.');
    const held = await stepLines(page);
    assert.deepEqual([held.last, held.score], [nothing, c.before], `before ${c.how}: Play stepped on, or marked a step unanswered`);
    const frames = (await counters(page)).frames;
    await c.go();
    // Play makes the Up's frame, then finds nothing to step.
    await waitInPage(page, `Play making the Up's frame after ${c.how}`, (tilt) => Module.sceneState().tilt === tilt &&
      document.getElementById('step-last').textContent.startsWith('Last step: nothing to step') &&
      document.getElementById('step-play-waits').hidden, c.tilt);
    assert.equal((await counters(page)).frames, frames + 1, `after ${c.how}: the Up's frame`);
    assert.equal((await stepLines(page)).score, c.after, `after ${c.how}`);
  }
});

test('with prediction on, nothing of the step\'s outcome is on the page before Next', async (t) => {
  const { page } = await browser.open(t);
  await page.click('#events-toggle');
  await pauseStill(page);
  await stepOn(page);
  await page.click('#predict-toggle');
  await page.focus('#canvas');
  const outcome = () => page.evaluate(() => ({ announce: document.getElementById('step-announce').textContent,
    last: document.getElementById('step-last').textContent, marked: document.querySelectorAll('#step-record mark').length,
    events: [...document.querySelectorAll('#events-log div')].map((d) => d.textContent).filter((l) => l.includes("'+'")),
    result: document.getElementById('predict-result').textContent, state: Module.sceneState() }));
  const before = await outcome();
  await page.keyboard.press('+');
  assert.match(await untilAsked(page), /with keyboard '\+' \(43\)/);
  assert.deepEqual(await outcome(), before, 'something of the step showed before Next');
  await nextStep(page);
  const after = await outcome();
  assert.match(after.announce, /^onKey\('\+', 225, 125\): orbitSpeed 0\.31 → 0\.3131/);
  assert.match(after.result, /^Wrong: you said nothing; GLUT called onKey\./);
});

test('a teacher\'s note shows as text while its call waits and at its step, in the stepped replay of the session\'s file and link', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await pauseStill(page); // paused, the session is its few calls and frames: a short walk
  await page.keyboard.press('+');
  await waitInPage(page, 'the + taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  await page.click('#note-open');
  await page.type('#note-text', '<b>Watch the speed</b> now');
  await page.click('#note-attach');
  assert.equal(await page.$eval('#note-said', (e) => e.textContent), 'Attached to the next call recorded.');
  await page.focus('#canvas');
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the Up taken', () => Module.sceneState().tilt === -49);
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  const noted = session.calls.findLastIndex((c) => c[1] === 's'); // after the pause's fence
  assert.deepEqual(session.notes, [[noted, '<b>Watch the speed</b> now', 'en']], 'the note before the Up');

  // Before each Next, the note on the call that waits (and, predicting, whether it stands above
  // the question, and what the question asks); after it, the note of the step made.
  const noteIn = (page, id) => page.$eval(id, (e) => (e.closest('[hidden]') ? null
    : { text: e.textContent, bold: e.querySelectorAll('b').length, lang: e.querySelector('span')?.lang }));
  const seen = async (replay) => {
    const reached = [], ahead = [];
    for (let k = 0; k < 400 && !/^Replayed/.test(await sessionStatus(replay)); k++) {
      const next = await noteIn(replay, '#step-note-next-text');
      if (next) {
        ahead.push({ ...next, queue: await replay.$eval('#step-queue', (e) => e.textContent), ...await replay.evaluate(() => {
          const form = document.getElementById('predict-form');
          return form.hidden ? { asked: null } : { asked: document.getElementById('predict-question').textContent,
            above: document.getElementById('step-note-next').getBoundingClientRect().bottom <= document.getElementById('predict-question').getBoundingClientRect().top };
        }) });
      }
      const last = await nextStep(replay);
      const note = await noteIn(replay, '#step-note');
      if (note) reached.push({ last, ...note });
    }
    return { reached, ahead };
  };
  await stepOn(page);
  await replayFile(browser, page, recorded.json, 'noted-session');
  await waitInPage(page, 'the replaying run, held', () => Module !== window.runBefore && Module.stepMake && /^Replaying/.test(document.getElementById('session-status').textContent));
  const check = ({ reached, ahead }, from, predicting) => {
    assert.equal(reached.length, 1, `the note shown at one step only, from the ${from}`);
    assert.match(reached[0].last, /^Last step: special GLUT_KEY_UP \(101\) at \d+, \d+ \(replayed\)$/, `the note's step, from the ${from}`);
    assert.deepEqual([reached[0].text, reached[0].bold, reached[0].lang], ['<b>Watch the speed</b> now', 0, 'en'], `as text, from the ${from}`);
    // Before the Next that delivers the Up, and only then, it asks.
    assert.equal(ahead.length, 1, `the note shown before one Next only, from the ${from}: ${JSON.stringify(ahead)}`);
    assert.deepEqual([ahead[0].text, ahead[0].bold, ahead[0].lang], ['<b>Watch the speed</b> now', 0, 'en'], `before its call, from the ${from}`);
    if (predicting) {
      assert.match(ahead[0].asked ?? 'no question', /^Before Next: what will GLUT and the handler do with special GLUT_KEY_UP \(101\)/, `the question with the note, from the ${from}`);
      assert.ok(ahead[0].above, `the note stands above the question, from the ${from}`);
    } else {
      assert.equal(ahead[0].asked, null, `a question without Predict, from the ${from}`);
    }
  };
  check(await seen(page), 'file', false);
  const fromLink = await browser.open(t, { url: `${recorded.link}&step`, held: true });
  await fromLink.page.click('#predict-toggle');
  check(await seen(fromLink.page), 'link', true);
});

test('a session with a note too long, or too many notes, is refused with a message', async (t) => {
  const { page } = await browser.open(t);
  const base = { format: 1, program: 'ring-scene', version: '1', calls: [[0, 'r', 450, 250]], idle: 0, record: {} };
  const cases = [
    [{ ...base, notes: [[0, 'x'.repeat(501), 'en']] }, 'Note 1 of this session has 501 characters; a note has at most 500.'],
    [{ ...base, notes: Array.from({ length: 51 }, () => [1, 'a note', 'fr']) }, 'This session has 51 notes; a session holds at most 50.'],
    // Counted as a reader counts: 500 emoji of a family (each seven code points) is a note.
    [{ ...base, notes: [[0, '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}'.repeat(501), 'en']] }, 'Note 1 of this session has 501 characters; a note has at most 500.'],
    [{ ...base, notes: [[2, 'after the end', 'en']] }, 'Note 1 of this session comes before call 3, but the session has 1 call.'],
    [{ ...base, notes: [['x', 'no call', 'en']] }, 'Note 1 of this session names no call to come before: \u2068"x"\u2069.'],
    [{ ...base, notes: [[0, 7, 'en']] }, 'Note 1 of this session has no text: \u20687\u2069.'],
    [{ ...base, notes: [[0, 'a note', 'de']] }, 'Note 1 of this session says it is written in \u2068"de"\u2069; a note is in English (en) or French (fr).'],
    [{ ...base, notes: [[0, 'a note']] }, 'Note 1 of this session is not a note, a list of its call, its text and its language: a list.'],
  ];
  for (const [k, [session, reason]] of cases.entries()) {
    await replayFile(browser, page, JSON.stringify(session), `bad-notes-${k}`);
    // Each case waits for its own refusal: the one before it said "Nothing of it was replayed" too.
    const status = () => sessionStatus(page);
    await waitInPage(page, `the refusal "${reason}"`, (reason) => document.getElementById('session-status').textContent.startsWith(reason), reason)
      .catch(async (e) => assert.fail(`${e.message}; the page says: ${await status()}`));
    assert.match(await status(), /Nothing of it was replayed/);
  }
  assert.equal((await state(page)).tilt, -50, 'a refused session changed the record');
});
// The record's values are compared as the program's bits are (Object.is): with the angles NaN
// (a speed pressed past the largest float, then Enter), an Up changes the tilt alone, for the
// prediction's marks and for the Events view's line alike.
test('with the angles NaN, an Up predicted as changing the tilt alone is marked right, and the Events view names the tilt alone', async (t) => {
  const { page } = await browser.open(t);
  await page.evaluate(() => { const faster = document.querySelector('button.key[data-key="43"]'); for (let k = 0; k < 9100; k++) faster.click(); });
  await waitInPage(page, 'an infinite angle', () => Module.sceneState().orbitAngle === Infinity);
  await page.focus('#canvas');
  await page.keyboard.press('Enter');
  await waitInPage(page, 'a NaN angle', () => Number.isNaN(Module.sceneState().orbitAngle));
  await page.click('#events-toggle');
  await stepOn(page);
  await page.click('#predict-toggle');
  await page.focus('#canvas'); // the keyboard back on the canvas
  await page.keyboard.press('ArrowUp');
  assert.match(await untilAsked(page), /GLUT_KEY_UP/);
  const said = await answer(page, { handler: 'onSpecialKey', fields: ['tilt'], frame: true });
  assert.deepEqual(said.marks, ['right', 'right', 'right'], said.text);
  assert.equal(said.score, 'Predicted wholly right: 1 of 1.');
  const line = await waitInPage(page, 'the Up in the Events view', () =>
    [...document.querySelectorAll('#events-log div')].map((d) => d.textContent).find((l) => l.includes('GLUT_KEY_UP')));
  assert.match(line, /onSpecialKey: tilt −50 → −49; /, line);
  assert.doesNotMatch(line, /orbitAngle|spinAngle/, line);
});
});
