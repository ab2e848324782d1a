// Step mode and the frame capture: each input waits for Next, stepped and free runs agree, and a
// captured frame is the desktop program's calls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, counters, f32, fence, focusCanvas, forEachBrowser, kFactor, pageUrl, pauseStill, pressUntil, state } from './support/page.mjs';
import { expectedAt, picture } from './support/pictures.mjs';
import { expectRan, markedFields, nextStep, queued, sameCall, stepOn } from './support/lesson.mjs';

forEachBrowser((browser) => {
test('in step mode each input waits, and Next delivers it alone and marks what it changed', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page); // paused: no idle step comes between the steps
  await stepOn(page);
  const box = await canvasBox(page);
  // Each with the lines its handler ran (see expectRan).
  const keyboard = 'input/keyboard.cpp', mouse = 'input/mouse.cpp';
  const cases = [
    { input: () => page.keyboard.press('+'), line: "keyboard '+' (43) at 225, 125",
      marked: [['orbitSpeed', '0.3131', 'was 0.31']], frame: false,
      ran: { file: keyboard, has: ['void onKey(', 'switch (key)', 'case kKeyPlus:'], not: ['case kKeyMinus:', 'case kKeyEnter:', 'default:'] } },
    { input: () => page.keyboard.press('ArrowUp'), line: 'special GLUT_KEY_UP (101) at 225, 125',
      marked: [['tilt', '−49', 'was −50']], frame: true,
      ran: { file: keyboard, has: ['case GLUT_KEY_UP:', 'glutPostRedisplay();'], not: ['case GLUT_KEY_DOWN:', 'default: return;', 'case kKeyPlus:'] } },
    { input: async () => { await page.mouse.move(box.x + 200, box.y + 100); await page.mouse.down({ button: 'middle' }); },
      line: 'mouse GLUT_MIDDLE_BUTTON GLUT_DOWN at 200, 100',
      marked: [['mouseButton', '1', 'was 0'], ['mouseDown', '1', 'was 0'], ['lastMouseX', '200', 'was 225'], ['lastMouseY', '100', 'was 125']], frame: false,
      ran: { file: mouse, has: ['scene.mouseDown = 1;'], not: ['scene.mouseDown = 0;', 'pan(x, y)'] } },
    // Held, the middle button passes the fence and is turned away by the switch.
    { input: () => page.mouse.move(box.x + 210, box.y + 100), line: 'motion at 210, 100', marked: [], frame: false,
      ran: { file: mouse, has: ['if (scene.mouseDown != 1)', 'default: break; // other buttons'], not: ['return;', 'pan(x, y)', 'zoom(x, y)'] } },
    { input: () => page.mouse.up({ button: 'middle' }), line: 'mouse GLUT_MIDDLE_BUTTON GLUT_UP at 210, 100',
      marked: [['mouseDown', '0', 'was 1'], ['lastMouseX', '210', 'was 200']], frame: false,
      ran: { file: mouse, has: ['scene.mouseDown = 0;'], not: ['scene.mouseDown = 1;'] } },
    { input: async () => { await page.mouse.move(box.x + 100, box.y + 100); await page.mouse.down(); },
      line: 'mouse GLUT_LEFT_BUTTON GLUT_DOWN at 100, 100',
      marked: [['mouseButton', '0', 'was 1'], ['mouseDown', '1', 'was 0'], ['lastMouseX', '100', 'was 210']], frame: false,
      ran: { file: mouse, has: ['scene.mouseDown = 1;'] } },
    { input: () => page.mouse.move(box.x + 120, box.y + 100), line: 'motion at 120, 100',
      marked: [['panX', '1', 'was 0'], ['lastMouseX', '120', 'was 100']], frame: true,
      ran: { file: mouse, has: ['case GLUT_LEFT_BUTTON: pan(x, y);', 'void pan(int x, int y)', 'scene.panX = '], not: ['return;', 'const float next = scene.zoom'] } },
    // The right button pressed and let go during the left drag: the program hears the release,
    // and the next motion, with the left button still held, stops at the fence.
    { input: () => page.mouse.down({ button: 'right' }), line: 'mouse GLUT_RIGHT_BUTTON GLUT_DOWN at 120, 100',
      marked: [['mouseButton', '2', 'was 0']], frame: false, ran: { file: mouse, has: ['scene.mouseDown = 1;'] } },
    { input: () => page.mouse.up({ button: 'right' }), line: 'mouse GLUT_RIGHT_BUTTON GLUT_UP at 120, 100',
      marked: [['mouseDown', '0', 'was 1']], frame: false, ran: { file: mouse, has: ['scene.mouseDown = 0;'] } },
    { input: () => page.mouse.move(box.x + 130, box.y + 100), line: 'motion at 130, 100', marked: [], frame: false,
      ran: { file: mouse, has: ['if (scene.mouseDown != 1)', 'return;'], not: ['switch (scene.mouseButton)', 'pan(x, y)'] } },
    { input: () => page.mouse.up(), line: 'mouse GLUT_LEFT_BUTTON GLUT_UP at 130, 100',
      marked: [['mouseButton', '0', 'was 2'], ['lastMouseX', '130', 'was 120']], frame: false,
      ran: { file: mouse, has: ['scene.mouseDown = 0;'] } },
  ];
  for (const c of cases) {
    const before = await state(page);
    await c.input();
    const waiting = await waitInPage(page, `${c.line} waiting`, (l) =>
      document.getElementById('step-queue').textContent.includes(l) && document.getElementById('step-queue').textContent, c.line);
    assert.deepEqual(await state(page), before, `${c.line}: a handler ran before Next`);
    assert.ok(waiting.startsWith('Waiting, oldest first: '), waiting);
    assert.equal(await nextStep(page), `Last step: ${c.line}`);
    assert.deepEqual(await markedFields(page), c.marked.map(([f, v, w]) => [f, v, `${v} (${w})`]), c.line);
    await expectRan(page, c.ran, c.line);
    // A handler that asked for a frame leaves it as the next step; none waits otherwise.
    assert.equal(await queued(page), c.frame ? 'No input waits. A frame is asked for.' : 'No input waits.', c.line);
    if (c.frame) {
      const frames = (await counters(page)).frames;
      assert.equal(await nextStep(page), 'Last step: the frame asked for → onDisplay');
      assert.equal((await counters(page)).frames, frames + 1, 'the frame step drew one frame');
      await expectRan(page, { file: 'render/frame.cpp', has: ['glClear(', 'drawRingScene();', 'glutSwapBuffers();'],
        not: ['std::printf('] }, `${c.line}'s frame`);
      // The frame step shows the calls it made.
      assert.match(await page.$eval('#frame-count', (e) => e.textContent), /^onDisplay made \d+ calls, in this order:$/);
    }
  }
  // An input that comes while a frame is asked for is delivered first: inputs, then the frame.
  await page.keyboard.press('ArrowDown');
  assert.equal(await nextStep(page), 'Last step: special GLUT_KEY_DOWN (103) at 130, 100');
  await page.keyboard.press('+');
  await waitInPage(page, 'the "+" waiting with the frame', () =>
    document.getElementById('step-queue').textContent === "Waiting, oldest first: keyboard '+' (43) at 130, 100. A frame is asked for.");
  assert.equal(await nextStep(page), "Last step: keyboard '+' (43) at 130, 100");
  assert.equal(await nextStep(page), 'Last step: the frame asked for → onDisplay');
  // Paused, with nothing waiting, there is nothing to step.
  assert.equal(await nextStep(page), 'Last step: nothing to step: no input waits, no frame is asked for, and no idle handler is registered');
  // Running, a step with nothing waiting is one idle step.
  await page.keyboard.press(' ');
  assert.equal(await nextStep(page), "Last step: keyboard ' ' (32) at 130, 100");
  const steps = (await counters(page)).steps;
  assert.equal(await nextStep(page), 'Last step: an idle step → onIdle');
  assert.equal((await counters(page)).steps, steps + 1);
  await expectRan(page, { file: 'input/animation.cpp', has: ['scene.orbitAngle += scene.orbitSpeed;', 'glutPostRedisplay();'] }, 'the idle step');
  // Turned off, what waits is delivered in order, and the loop runs free again.
  await page.keyboard.press('+');
  await page.keyboard.press('-');
  await page.keyboard.press(' ');
  await waitInPage(page, 'three keys waiting', () => (document.getElementById('step-queue').textContent.match(/keyboard/g) || []).length === 3);
  const speedBefore = (await state(page)).orbitSpeed;
  // Next clicked for real leaves the keyboard with the canvas.
  await page.click('#step-next');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'canvas', 'Next took the keyboard focus');
  await waitInPage(page, 'two keys left waiting', () => (document.getElementById('step-queue').textContent.match(/keyboard/g) || []).length === 2);
  const speed = (await state(page)).orbitSpeed;
  await page.click('#step-toggle');
  const after = await state(page);
  // Next made the "+"; turning step mode off delivers the "-" and the space, in that order.
  assert.equal(speed, f32(speedBefore * kFactor), 'Next delivered the oldest key, "+"');
  assert.deepEqual([after.orbitSpeed, after.animating], [f32(speed / kFactor), 0], 'the queue delivered in order');
});

// Step mode changes when a handler runs, never what it does: the same inputs into a page that
// steps them and one that runs free, both paused first, give the same record and picture.
test('the same inputs stepped or free give the same record, to the last bit, and the same picture', async (t) => {
  const inputs = async (page, step) => {
    const box = await canvasBox(page);
    const send = async (input) => { await input(); if (step) await step(); };
    for (let i = 0; i < 6; i++) {
      await send(() => page.keyboard.press('+'));
      await send(() => page.keyboard.press(i % 3 ? 'ArrowUp' : 'ArrowDown'));
    }
    await send(() => page.keyboard.press('Enter'));
    await send(() => page.keyboard.press('-'));
    await send(async () => { await page.mouse.move(box.x + 100, box.y + 100); await page.mouse.down(); });
    for (let x = 110; x <= 200; x += 10) await send(() => page.mouse.move(box.x + x, box.y + 100 + (x % 30)));
    await send(() => page.mouse.up());
    await send(async () => { await page.mouse.move(box.x + 300, box.y + 50); await page.mouse.down({ button: 'right' }); });
    for (let y = 60; y <= 120; y += 12) await send(() => page.mouse.move(box.x + 300, box.y + y));
    await send(() => page.mouse.up({ button: 'right' }));
  };
  const seen = [];
  for (const stepped of [false, true]) {
    // Both from the program's very start, paused before its first idle step: started again in
    // step mode, its first calls and a space stepped, and for the free page step mode left.
    const { page } = await browser.open(t);
    await stepOn(page);
    await page.evaluate(() => { window.runBefore = Module; });
    await page.click('#restart');
    await waitInPage(page, 'the new run', () => Module !== window.runBefore && Module.stepMake);
    await page.focus('#canvas');
    await page.keyboard.press(' ');
    await waitInPage(page, 'the space waiting', () => /keyboard ' '/.test(document.getElementById('step-queue').textContent));
    await page.evaluate(() => { while (Module.stepMake()) { /* the start, and the pause */ } });
    const start = await state(page);
    assert.deepEqual([start.animating, start.orbitAngle], [0, 0], 'paused before any idle step');
    if (!stepped) {
      await page.$eval('#step-toggle', (b) => b.click());
      await page.focus('#canvas');
    }
    // The inputs go where the canvas is: the page must not scroll under them (a click's
    // scrolling into view, or the browser's scroll anchoring after the step mode's section
    // shows or hides), or the same pointer positions would be other window pixels.
    await page.evaluate(() => { window.scrollTo(0, 0); document.documentElement.style.overflow = 'hidden'; });
    // In step mode each input is stepped as soon as it waits, frames included.
    const stepAll = async () => {
      await waitInPage(page, 'the input waiting', () => /Waiting|frame is asked/.test(document.getElementById('step-queue').textContent));
      await page.evaluate(() => { while (Module.stepMake()) { /* every waiting call */ } });
    };
    await inputs(page, stepped ? stepAll : null);
    if (stepped) {
      await page.$eval('#step-toggle', (b) => b.click());
      await page.focus('#canvas');
    }
    assert.equal(await page.evaluate(() => scrollY), 0, 'the page scrolled under the inputs');
    const s = await fence(page);
    seen.push({ state: s, picture: await picture(page) });
  }
  const [free, stepped] = seen;
  assert.deepEqual(stepped.state, free.state);
  assert.ok(free.state.panX !== 0 && free.state.zoom !== 1 && free.state.tilt !== -50, 'the inputs changed the view');
  assert.ok(Buffer.compare(Buffer.from(stepped.picture.rgba), Buffer.from(free.picture.rgba)) === 0, 'the same picture, pixel for pixel');
});

test('a captured frame lists the display handler\'s calls in order, indented and labelled, as the desktop makes them', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  assert.equal(await page.evaluate(() => Module.frameCallsRecorded()), 0, 'calls were recorded before a capture was asked for');
  // Paused, the frame is asked for as an exposure asks for one: it comes with no other input, at
  // the paused state.
  const paused = await counters(page);
  const saidAtOnce = await page.$eval('#frame-capture', (b) => { b.click(); return document.getElementById('frame-count').textContent; });
  assert.equal(saidAtOnce, 'The next frame drawn will be captured.');
  await waitInPage(page, 'the captured frame, with no input', () => /^onDisplay made/.test(document.getElementById('frame-count').textContent));
  assert.equal((await counters(page)).frames, paused.frames + 1, 'one frame drawn for the capture');
  const s = await state(page);
  await page.focus('#canvas');
  const calls = (await page.evaluate(() => Module.frameCaptured())).map((c) => [c.name, ...c.args]);
  const desktop = expectedAt(s, 450, 250, 'captured-frame').model.calls;
  assert.equal(calls.length, desktop.length, `the page made ${calls.length} calls, the desktop ${desktop.length}`);
  calls.forEach((call, k) => assert.ok(sameCall(call, desktop[k]), `call ${k}: ${JSON.stringify(call)} on the page, ${JSON.stringify(desktop[k])} on the desktop`));
  assert.equal(await page.$eval('#frame-count', (e) => e.textContent), `onDisplay made ${desktop.length} calls, in this order:`);

  const lines = await page.$$eval('#frame-calls li', (all) => all.map((li) => ({ depth: Number(li.dataset.depth),
    code: li.querySelector('code').textContent, label: li.querySelector('.frame-label')?.textContent ?? null })));
  assert.equal(lines.length, desktop.length);
  assert.equal(lines[0].code, 'glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)');
  // Each call one level in for every glPushMatrix before it that no glPopMatrix has closed.
  let depth = 0;
  desktop.forEach(([name], k) => {
    if (name === 'glPopMatrix') depth--;
    assert.equal(lines[k].depth, depth, `the depth of call ${k}, ${lines[k].code}`);
    assert.ok(lines[k].code.startsWith(`${name}(`), lines[k].code);
    if (name === 'glPushMatrix') depth++;
  });
  // The shapes by what they are, and the blocks of the matrix stack by what they draw.
  const label = (code) => lines.filter((l) => l.code.startsWith(code)).map((l) => l.label);
  assert.deepEqual(label('glutSolid'), ['the white bead', 'the green bead', 'the blue bead', 'the ring',
    ...Array.from({ length: 10 }, (_, k) => `cube ${k + 1}`)]);
  assert.deepEqual(label('glPushMatrix'), ['the whole model', 'the beads', 'the white bead', 'the green bead',
    'the blue bead', 'the 10 cubes', ...Array.from({ length: 10 }, (_, k) => `cube ${k + 1}`)]);
  assert.deepEqual(label('glMaterialfv'), ['the white bead', 'the green bead', 'the blue bead', 'the ring', 'the 10 cubes']);

  // Asked for once, one frame is captured: the next one records nothing.
  const recorded = await page.evaluate(() => Module.frameCallsRecorded());
  assert.equal(recorded, desktop.length);
  const frames = (await counters(page)).frames;
  await pressUntil(page, 'ArrowDown', 'the next frame', (n) => Module.glutCounters().frames > n, frames);
  assert.equal(await page.evaluate(() => Module.frameCallsRecorded()), recorded, 'a frame not asked for was captured');
});

// Beside the canvas, the lesson grows with every input that waits; the canvas must not move,
// or the positions that GLUT is given, measured against it at each event, would drift.
test('in step mode the canvas holds still while the lesson grows, and a drag pans by its own pixels', async (t) => {
  for (const [width, height] of [[1280, 800], [1920, 1080]]) {
    const { page } = await browser.open(t, { beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: 1 }) });
    await pauseStill(page);
    await stepOn(page);
    const before = await canvasBox(page);
    for (let k = 0; k < 30; k++) await page.keyboard.press('ArrowUp');
    await waitInPage(page, '30 inputs waiting', () => (document.getElementById('step-queue').textContent.match(/GLUT_KEY_UP/g) || []).length === 30);
    assert.deepEqual(await canvasBox(page), before, `at ${width}x${height}, the canvas moved as 30 inputs came to wait`);
    // 40 pixels right in four motions of 10, each a step of 0.5 units that a float holds exactly.
    await page.mouse.move(before.x + 200, before.y + 150);
    await page.mouse.down();
    await page.mouse.move(before.x + 240, before.y + 150, { steps: 4 });
    await page.mouse.up();
    await waitInPage(page, 'the drag waiting', () => /GLUT_UP/.test(document.getElementById('step-queue').textContent));
    const after = await canvasBox(page);
    t.diagnostic(`at ${width}x${height} the canvas's box ${JSON.stringify(before)} before and ${JSON.stringify(after)} after 30 inputs and a drag`);
    assert.deepEqual(after, before, `at ${width}x${height}, the canvas moved as the lesson grew`);
    await page.$eval('#step-toggle', (b) => b.click());
    const s = await waitInPage(page, 'the waiting inputs delivered', () => Module.sceneState().mouseDown === 0 && Module.sceneState().panX !== 0 && Module.sceneState());
    assert.deepEqual([s.panX, s.panY], [2, 0], `at ${width}x${height}, a 40-pixel drag to the right`);
    await page.close();
  }
});

test('the status line says whether the program runs, is paused, or is held in step mode', async (t) => {
  const { page } = await browser.open(t);
  const status = () => page.$eval('#status', (e) => e.textContent);
  assert.equal(await status(), 'Running.');
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  assert.equal(await status(), 'Paused: the idle handler is unregistered, and the program waits for an input.');
  await pressUntil(page, ' ', 'the resume', () => Module.sceneState().animating === 1);
  assert.equal(await status(), 'Running.');
  await stepOn(page);
  assert.equal(await status(), 'Held in step mode: each handler call waits for Next.');
  assert.equal(await page.$eval('#step-delay', (e) => e.getAttribute('aria-valuetext')), '0.5 s a step', 'the delay as it is read out');
  await page.$eval('#step-toggle', (b) => b.click());
  await waitInPage(page, 'step mode off', () => document.getElementById('stepper').hidden);
  assert.equal(await status(), 'Running.');
});

// What a step did is read out (a polite live region), in the page's language, as the program's
// names have it.
test('each step is read out with the handler it called and what it changed, in the page\'s language', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await stepOn(page);
  const announced = () => page.$eval('#step-announce', (e) => [e.getAttribute('aria-live'), e.textContent]);
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the Up arrow waiting', () => /GLUT_KEY_UP/.test(document.getElementById('step-queue').textContent));
  await nextStep(page);
  assert.deepEqual(await announced(), ['polite', 'onSpecialKey(GLUT_KEY_UP, 225, 125): tilt −50 → −49; it asked for a frame']);
  await nextStep(page);
  assert.deepEqual(await announced(), ['polite', 'onDisplay(): no change; the frame is drawn']);
  await page.click('button[data-lang="fr"]');
  await page.focus('#canvas');
  await page.keyboard.press('ArrowDown');
  await waitInPage(page, 'the Down arrow waiting', () => /GLUT_KEY_DOWN/.test(document.getElementById('step-queue').textContent));
  await nextStep(page);
  assert.deepEqual(await announced(), ['polite', 'onSpecialKey(GLUT_KEY_DOWN, 225, 125)\u00a0: tilt −49 → −50\u00a0; il a demandé une image']);
  // The choice is kept for the browser's later pages: English again for the other tests.
  await page.click('button[data-lang="en"]');
});

// Play at no delay spends a browser frame on each frame drawn and each input, not on the idle
// steps between them: those are made with the frame they ask for. With Predict on, it still
// stops before each input; with it off, each of the browser's frames is sampled (where the
// timeline stands, the note shown) while Play walks a session of keys with idle steps between.
test('Play at no delay shows each frame drawn and each input in a browser frame of its own, idle steps joined to them', async (t) => {
  const session = (notes) => JSON.stringify({ format: 1, program: 'ring-scene', version: '1',
    calls: [[6, 'k', 43, 0, 0], [6, 's', 101, 0, 0], [6, 'k', 45, 0, 0], [6, 's', 103, 0, 0]], idle: 6, record: { tilt: -50 }, notes });
  const { page: maker } = await browser.open(t);
  const linkTo = async (notes) => `${pageUrl}#${await maker.evaluate((text) => Module.sessionLink(text), session(notes))}&step`;
  const link = await linkTo([[1, 'Before the Up.', 'en'], [4, 'The end.', 'en']]), plainLink = await linkTo([]);
  await maker.close();
  const play = async (page) => {
    await page.$eval('#step-delay', (d) => { d.value = '0'; d.dispatchEvent(new Event('input')); });
    await page.click('#step-play');
  };
  const made = (from, to) => Array.from({ length: to - from }, (_, k) => Module.timelineEvent(from + k + 1).what);

  // Predict on: Play stops before each input, the session's and the window's own reshape that
  // comes after its end, straight after an idle step (one with no note, which would stop Play
  // there anyway); Next answers and Play goes on.
  const predicting = (await browser.open(t, { url: plainLink, held: true })).page;
  await predicting.click('#predict-toggle');
  await play(predicting);
  const stops = [];
  for (let at = 0; !stops.some((s) => /reshape/.test(s.question)) && stops.length < 6;) {
    const stop = await waitInPage(predicting, `Play stopping at an input to predict after step ${at}`, ([at, madeText]) => {
      const position = Module.timelineInfo().position;
      return !document.getElementById('step-play-waits').hidden && position > at && { at: position,
        question: document.getElementById('predict-question').textContent, made: new Function(`return ${madeText}`)()(at, position) };
    }, [at, made.toString()]);
    stops.push(stop);
    at = stop.at;
    await predicting.click('#step-next');
  }
  const toldStops = stops.map((s) => `${s.made.join('+')} ? ${s.question}`).join(' | ');
  assert.deepEqual(stops.map((s) => s.question.match(/with (.*)\?$/)?.[1].replace(/ at .*/, '')),
    ["keyboard '+' (43)", 'special GLUT_KEY_UP (101)', "keyboard '-' (45)", 'special GLUT_KEY_DOWN (103)', 'reshape to 450 × 250'],
    `where Play stopped: ${toldStops}`);
  stops.forEach((s, k) => assert.ok(s.made.slice(k ? 1 : 0).every((w) => w === 'idle' || w === 'display'),
    `an input made before it was answered: ${toldStops}`));
  // Gone back to the step before the idle step that the reshape came after, Play stops before
  // the reshape again: the step it asks about is the timeline's next, not GLUT's.
  await predicting.click('#step-play');
  const reshapeAfter = stops.at(-1).at;
  await predicting.$eval('#timeline-slider', (s, n) => { s.value = String(n); s.dispatchEvent(new Event('input')); }, reshapeAfter - 1);
  await waitInPage(predicting, `the slider going to step ${reshapeAfter - 1}`, (n) => Module.timelineInfo().position === n, reshapeAfter - 1);
  await predicting.click('#step-play');
  await waitInPage(predicting, 'Play stopping before the reshape again, after going back', (n) => !document.getElementById('step-play-waits').hidden &&
    Module.timelineInfo().position === n && /reshape/.test(document.getElementById('predict-question').textContent), reshapeAfter);
  await predicting.close();

  const { page } = await browser.open(t, { url: link, held: true });
  await play(page);
  // Predict off: each browser frame sampled until the session has ended and the free loop's
  // steps have come after it.
  const samples = await page.evaluate(() => new Promise((resolve) => {
    const seen = [], note = document.getElementById('step-note'), last = document.getElementById('step-last');
    let end = null;
    const sample = () => {
      const info = Module.timelineInfo();
      const ran = [...new Set([...document.querySelectorAll('#source-view .line[aria-current]')].map((l) => l.parentElement.dataset.file))];
      seen.push({ at: info.position, note: note.hidden ? null : note.textContent, last: last.textContent, ran });
      if (end === null && !info.replaying) end = info.position;
      if (end !== null && info.position >= end + 10) {
        document.getElementById('step-play').click();
        return resolve({ seen, end, what: Array.from({ length: info.position }, (_, k) => Module.timelineEvent(k + 1).what) });
      }
      requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  }));
  const frames = [];
  for (let k = 1; k < samples.seen.length; k++) {
    const from = samples.seen[k - 1].at, to = samples.seen[k].at;
    if (to > from) frames.push({ steps: samples.what.slice(from, to), note: samples.seen[k].note, last: samples.seen[k].last, ran: samples.seen[k].ran });
    else assert.equal(to, from, 'Play went back');
  }
  const told = frames.map((f) => f.steps.join('+')).join(' | ');
  for (const f of frames) {
    assert.ok(f.steps.slice(0, -1).every((w) => w === 'idle'), `a browser frame made more than one step that is not idle: ${told}`);
    // What the frame shows is its last step's: the step line, and the lines that step ran (an
    // idle step's, in onIdle's file, only where it is the last).
    const what = f.steps.at(-1);
    assert.match(f.last, { idle: /idle step/, display: /frame asked for/ }[what] ?? new RegExp(`^Last step: ${what} `),
      `the step line after ${f.steps.join('+')}`);
    assert.equal(f.ran.includes('input/animation.cpp'), what === 'idle', `the files of the lines marked after ${f.steps.join('+')}: ${f.ran.join(', ')}`);
  }
  assert.ok(frames.some((f) => f.steps.join() === 'idle,display'), `no idle step was made with its frame: ${told}`);
  assert.ok(frames.some((f) => f.steps.includes('keyboard') && f.note === 'Before the Up.') === false &&
    frames.some((f) => f.steps.at(-1) === 'special' && f.note === 'Before the Up.'), `the note on the Up was not shown with it: ${told}`);
  assert.ok(frames.some((f) => f.note === 'The end.'), `the session's end note was never shown: ${told}`);

  // Gone back on the timeline (its slider), Play at no delay walks the steps gone back from, as
  // Next does, before GLUT's: the same steps, none dropped or made anew, to the newest's record.
  const newest = await page.evaluate(() => ({ count: Module.timelineInfo().count, record: Module.sceneState() }));
  await page.$eval('#timeline-slider', (s) => { s.value = '3'; s.dispatchEvent(new Event('input')); });
  await waitInPage(page, 'the slider going to step 3', () => Module.timelineInfo().position === 3);
  await page.click('#step-play');
  const walked = await page.evaluate((newest) => new Promise((resolve) => {
    const counts = new Set();
    const sample = () => {
      const info = Module.timelineInfo();
      counts.add(info.count);
      if (info.position >= newest) {
        document.getElementById('step-play').click();
        return resolve({ counts: [...counts], what: Array.from({ length: newest }, (_, k) => Module.timelineEvent(k + 1).what) });
      }
      requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  }), newest.count);
  assert.deepEqual(walked.counts, [newest.count], 'the timeline\'s count of steps changed while Play walked it');
  assert.deepEqual(walked.what, samples.what.slice(0, newest.count), 'the steps Play walked again');
  await page.$eval('#timeline-slider', (s, n) => { s.value = String(n); s.dispatchEvent(new Event('input')); }, newest.count);
  assert.deepEqual(await waitInPage(page, `the slider going to step ${newest.count}`, (n) => Module.timelineInfo().position === n && Module.sceneState(), newest.count),
    newest.record, 'the newest step\'s record, after Play walked back to it');
});

// At a delay above 0 Play is slow on purpose, to be followed step by step: each step it makes is
// shown on its own, an idle step as much as a frame. Each change of the page is looked at as it
// comes (a mutation observer runs after each task that changes it), so that two steps shown at
// once are seen whatever the machine's pace.
test('Play at a delay shows each step on its own, idle steps too', async (t) => {
  const { page } = await browser.open(t);
  await stepOn(page);
  await page.$eval('#step-delay', (d) => { d.value = '100'; d.dispatchEvent(new Event('input')); });
  await page.evaluate(() => {
    const last = document.getElementById('step-last');
    window.shownSteps = [];
    new MutationObserver(() => {
      const at = Module.timelineInfo().position;
      if (at !== window.shownSteps.at(-1)?.at) window.shownSteps.push({ at, last: last.textContent });
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await page.click('#step-play');
  const shown = await waitInPage(page, 'Play showing 8 steps', () => window.shownSteps.length > 8 && window.shownSteps);
  await page.click('#step-play');
  const told = shown.map((s) => `${s.at}: ${s.last}`).join(' | ');
  shown.slice(1).forEach((s, k) => assert.equal(s.at, shown[k].at + 1, `Play made more than one step before showing them: ${told}`));
  assert.ok(shown.some((s) => s.last === 'Last step: an idle step → onIdle'), `no idle step shown: ${told}`);
});

// A page held in step mode, paused, with an Up and then an Escape waiting.
async function upThenEscapeWaiting(t) {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await stepOn(page);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Escape');
  await waitInPage(page, 'both keys waiting', () => /GLUT_KEY_UP.*\\x1b/.test(document.getElementById('step-queue').textContent));
  return page;
}

test('after a stepped Escape, nothing says that a frame or an input waits', async (t) => {
  const page = await upThenEscapeWaiting(t);
  assert.equal(await nextStep(page), 'Last step: special GLUT_KEY_UP (101) at 225, 125');
  assert.match(await queued(page), /A frame is asked for/, 'the Up arrow asks for a frame');
  assert.equal(await nextStep(page), "Last step: keyboard '\\x1b' (27) at 225, 125");
  await waitInPage(page, 'the end', () => Module.glutCounters().ended);
  assert.equal(await queued(page), 'No input waits.');

  // Play, at no delay and at a delay, ends on the Escape too: it makes no step once the program
  // has ended. The step line is read once Play's next turn has passed: a timer of the same delay
  // set after Play's, or two of the browser's frames.
  for (const ms of [0, 100]) {
    const page = await upThenEscapeWaiting(t);
    await page.$eval('#step-delay', (d, ms) => { d.value = String(ms); d.dispatchEvent(new Event('input')); }, ms);
    const last = page.evaluate((ms) => new Promise((resolve) => {
      const line = document.getElementById('step-last');
      const seen = new MutationObserver(() => {
        if (!Module.glutCounters().ended) return;
        seen.disconnect();
        const read = () => resolve(line.textContent);
        if (ms) setTimeout(read, ms);
        else requestAnimationFrame(() => requestAnimationFrame(read));
      });
      seen.observe(line, { subtree: true, childList: true, characterData: true });
    }), ms);
    await page.click('#step-play');
    assert.equal(await last, "Last step: keyboard '\\x1b' (27) at 225, 125", `Play at a delay of ${ms} ms, once the program has ended`);
    assert.equal(await queued(page), 'No input waits.');
    await page.close();
  }
});
});
