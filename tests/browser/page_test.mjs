// The web page, opened from disk in Chromium and in Firefox and driven only through each
// browser's input pipeline (puppeteer's keyboard and mouse, and in Chromium raw key events for
// other layouts). Every test runs in both browsers, from this one file; a test that cannot run
// in one says why. Every wait is on something the page shows or reports; "nothing changed" is
// shown with a fence, a later input whose effect is known.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import { browserNames, countOneFrame, countWebGLCalls, launchBrowser, mainThreadCpu, waitInPage } from './browser.mjs';

const pageUrl = pathToFileURL(process.env.RING_SCENE_WEB_PAGE).href;
const seededUrl = pathToFileURL(process.env.RING_SCENE_WEB_SEEDED_PAGE).href;
const expectedFrameTool = process.env.RING_SCENE_EXPECTED_FRAME;
// The failure pictures go where the README says (build-tests/tests/output/web): the build must
// say where that is.
assert.ok(process.env.RING_SCENE_TEST_OUTPUT, 'RING_SCENE_TEST_OUTPUT names the tests\' output folder');
const outputDir = join(process.env.RING_SCENE_TEST_OUTPUT, 'web');
mkdirSync(outputDir, { recursive: true });

const kTitle = 'Programmation événementielle avec GLUt';
const f32 = Math.fround;
const kFactor = f32(1.01);

// The browser of the suite that runs now: the suites, one a browser, run one after the other.
let browser;
const inFirefox = () => browser.name === 'firefox';

// The program's own line, the only thing the page may write to the console.
const kErrorLine = /^Attention, erreur OpenGL \d+$/;

// A fresh page with the program started; every uncaught exception it throws and every console
// message that is not the program's own output is kept, and checked when the test closes it:
// over every test's use of the page, the console carries nothing the program or the page did
// not mean to say. beforeLoad prepares the page before its code runs (a script of the test's
// own, another screen).
// A test that plants a GL error allows the browser's own report of it (allowed).
async function openProgram(t, { url = pageUrl, beforeLoad, allowed = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
  if (beforeLoad) await beforeLoad(page);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('console', (m) => {
    const ours = m.type() === 'log' && kErrorLine.test(m.text());
    if (!ours && !allowed?.test(m.text())) problems.push(`console ${m.type()}: ${m.text()}`);
  });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  t.after(async () => {
    if (!page.isClosed()) await page.close();
    assert.deepEqual(problems, [], 'the page threw, or wrote to the console what the program did not print');
  });
  await page.goto(url);
  await waitInPage(page, 'the first frame', () => window.Module?.glutCounters?.().frames > 0);
  return { page, lines };
}

const state = (page) => page.evaluate(() => Module.sceneState());
const counters = (page) => page.evaluate(() => Module.glutCounters());

// The program's counters after the given number of the browser's own frames, seen from the
// test's side: the clock that goes on whatever the program does. Its frame requests are the
// test's, never counted as the page's (see watchTimers).
const countersAfterBrowserFrames = (page, frames) => page.evaluate((n) => new Promise((resolve) => {
  const raf = window.timerWatch?.ownRequestAnimationFrame || requestAnimationFrame;
  let k = 0;
  const tick = () => (++k < n ? raf(tick) : resolve(Module.glutCounters()));
  raf(tick);
}), frames);

// The keyboard goes to the canvas once it has been clicked; a click without motion changes
// nothing in the view.
async function focusCanvas(page) {
  await page.click('#canvas');
  await waitInPage(page, 'the canvas taking the focus', () => document.activeElement?.id === 'canvas');
}

// Presses a key and waits until the state shows its effect.
async function pressUntil(page, key, what, condition, arg) {
  await page.keyboard.press(key);
  return waitInPage(page, what, condition, arg);
}

// Pauses, then tilts up and down again: the frame after the Down shows the paused state with the
// tilt it had, and says that the arrows' frames were drawn.
async function pauseStill(page) {
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  return fence(page);
}

// Up then Down, each waited for in the state and in a drawn frame. Returns the state after.
async function fence(page) {
  for (const [key, step] of [['ArrowUp', 1], ['ArrowDown', -1]]) {
    const before = await page.evaluate(() => [Module.sceneState().tilt, Module.glutCounters().frames]);
    await pressUntil(page, key, `the frame after ${key}`,
      ([tilt, frames, step]) => Module.sceneState().tilt === tilt + step &&
        Module.glutCounters().frames > frames, [...before, step]);
  }
  return state(page);
}

async function picture(page) {
  const png = PNG.sync.read(Buffer.from(await (await page.$('#canvas')).screenshot()));
  return { width: png.width, height: png.height, rgba: png.data, channels: 4 };
}

function readPpm(path) {
  const data = readFileSync(path);
  const header = data.subarray(0, 64).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, `${path} is not a binary PPM`);
  return { width: +header[1], height: +header[2], rgba: data.subarray(header[0].length), channels: 3 };
}

function savePng(p, name) {
  const png = new PNG({ width: p.width, height: p.height });
  for (let i = 0; i < p.width * p.height; i++) {
    for (let c = 0; c < 3; c++) png.data[i * 4 + c] = p.rgba[i * p.channels + c];
    png.data[i * 4 + 3] = 255;
  }
  const path = join(outputDir, `${name}.png`);
  writeFileSync(path, PNG.sync.write(png));
  return path;
}

// The desktop program's frame and the scene model's probes at the state the page reports.
function expectedAt(s, width, height, name) {
  const ppm = join(outputDir, `${name}-desktop.ppm`);
  const args = [s.tilt, s.zoom, s.panX, s.panY, s.orbitAngle, s.spinAngle, width, height].map(String);
  const json = execFileSync(expectedFrameTool, [...args, ppm], { timeout: 60_000 }).toString();
  return { model: JSON.parse(json), desktop: readPpm(ppm) };
}

// Where the two rasterizers sample an edge differently, a pixel shows one surface on the page
// and the other on the desktop: a few dozen pixels, under 0.04 % of a picture here at every size
// tested. A part of the model missing (one of the torus's 36 strips, say) changes ten times as
// many, about 0.4 %, while the mean moves only from 0.04 to 0.2 levels.
const kFarApart = 32; // levels of 255, in the channel that differs most
const kMostFarApart = 0.001; // of the picture's pixels

// The page's picture against the desktop's at the same state (mean difference per channel,
// of 255, and the pixels far apart) and against the scene model at its probes.
function compareWithDesktop(seen, s, name) {
  const { model, desktop } = expectedAt(s, seen.width, seen.height, name);
  assert.equal(seen.width, desktop.width, 'picture width');
  assert.equal(seen.height, desktop.height, 'picture height');
  const pixels = seen.width * seen.height;
  let sum = 0, far = 0;
  for (let i = 0; i < pixels; i++) {
    let most = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(seen.rgba[i * 4 + c] - desktop.rgba[i * 3 + c]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > kFarApart) far++;
  }
  const mean = sum / (pixels * 3);
  const failures = [];
  // Rasterizers differ in the last bit of a blend and on the odd edge pixel; a mean of half a
  // level per channel allows that and nothing more: one misplaced cube alone moves it by more.
  if (mean > 0.5) failures.push(`mean difference from the desktop's frame ${mean.toFixed(3)} > 0.5`);
  if (far > kMostFarApart * pixels) {
    failures.push(`${far} pixels (${(100 * far / pixels).toFixed(3)} %) differ by more than ` +
      `${kFarApart} levels from the desktop's frame, more than ${100 * kMostFarApart} %`);
  }
  const tolerance = model.tolerance * 255;
  const visible = model.probes.filter((p) => p.visible);
  if (visible.length < 10) failures.push(`only ${visible.length} probes fall inside the picture`);
  for (const p of visible) {
    const i = (p.y * seen.width + p.x) * 4;
    const rgb = [0, 1, 2].map((c) => seen.rgba[i + c]);
    const inRange = rgb.every((v, c) => v >= p.low[c] * 255 - tolerance && v <= p.high[c] * 255 + tolerance);
    if (!inRange) {
      failures.push(`${p.what} at (${p.x}, ${p.y}): expected ${p.low.map((v) => (v * 255).toFixed(0))}..` +
        `${p.high.map((v) => (v * 255).toFixed(0))}, saw ${rgb}`);
    }
  }
  if (failures.length) {
    const seenPath = savePng(seen, `${name}-page`);
    const desktopPath = savePng(desktop, `${name}-desktop`);
    assert.fail(`${failures.join('\n')}\n(pictures: ${seenPath}, ${desktopPath})`);
  }
  return mean;
}

// The program's controls, as input/keyboard.h lists them: the page's table is made from them.
const kControls = readFileSync(new URL('../../input/keyboard.h', import.meta.url), 'utf8')
  .split('\n').map((l) => l.match(/^\/\/   (\S+(?: \S+)*)  +(.+?)(?: \([a-z]+\/[a-z_]+\.h\))?$/)).filter(Boolean)
  .map((m) => ({ input: m[1], effect: m[2] }));
// The page's words in each language (web/page/strings/), the English effects of the controls being
// input/keyboard.h's, as the build takes them.
const kStringsDir = new URL('../../web/page/strings/', import.meta.url);
const kTables = { en: JSON.parse(readFileSync(new URL('en.json', kStringsDir), 'utf8')),
  fr: JSON.parse(readFileSync(new URL('fr.json', kStringsDir), 'utf8')) };
for (const c of kControls) kTables.en[`control.${c.input}.effect`] = c.effect;

function pageTests() {
test('opens from disk with its title, a 450x250 canvas and the controls beside it', async (t) => {
  const { page } = await openProgram(t);
  assert.equal(await page.title(), kTitle);
  assert.equal(await page.$eval('h1', (e) => e.textContent), kTitle);
  assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
      name: c.getAttribute('aria-label'), focusable: c.tabIndex >= 0 };
  });
  assert.deepEqual([canvas.width, canvas.height, canvas.cssWidth, canvas.cssHeight], [450, 250, 450, 250]);
  assert.ok(canvas.name && canvas.name.length > 10, 'the canvas has an accessible name');
  assert.ok(canvas.focusable, 'the canvas can take the keyboard focus');
  const text = await page.$eval('body', (e) => e.innerText);
  for (const words of ['Click the picture', 'Space pauses the animation', 'Enter', 'Escape', 'left drag', 'right drag'])
    assert.ok(text.includes(words), `the page says "${words}"`);
  // The table of controls is the program's own list of them, in input/keyboard.h.
  const listed = kControls.map((c) => [c.input, c.effect]);
  assert.equal(listed.length, 7, 'input/keyboard.h lists seven controls');
  assert.deepEqual(await page.$$eval('table tbody tr', (rows) => rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])),
    listed, 'the page\'s controls are input/keyboard.h\'s');
  assert.equal(await page.$eval('#version', (e) => e.innerText), `version ${process.env.RING_SCENE_VERSION}`);
  // The icon is in the page, so that a served page asks for no /favicon.ico.
  assert.match(await page.$eval('link[rel=icon]', (e) => e.getAttribute('href')), /^data:image\/svg\+xml,/);
  // The page's text is on the screen before the program is even parsed.
  const opening = await waitInPage(page, 'the first contentful paint reported', () => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    return paint && { paint: paint.startTime, start: performance.getEntriesByName('program-start')[0].startTime,
      frame: Module.glutCounters().firstFrameAt };
  });
  t.diagnostic(`first contentful paint ${opening.paint.toFixed(0)} ms, program started ${opening.start.toFixed(0)} ms, ` +
    `first frame ${opening.frame.toFixed(0)} ms: paint / frame ${(opening.paint / opening.frame).toFixed(2)}`);
  assert.ok(opening.paint <= opening.start, `painted at ${opening.paint} ms, after the program started at ${opening.start} ms`);
  await waitInPage(page, 'the animation running', () => Module.sceneState().orbitAngle > 0);
  // The program makes no OpenGL error, so the page shows no error line: not even one that the
  // browser's fixed-function emulation would cause in its place.
  await waitInPage(page, 'a few frames', () => Module.glutCounters().frames > 10);
  assert.equal(await page.$eval('#output', (e) => e.textContent), '', 'the program printed an error line');
});

// The page's reader takes the record's layout from the program's own table (web/lesson/scene_state.cpp):
// a field read from the wrong place or as the wrong type shows here, as a value the program
// never gave it.
test('the page reads every field of the shared record as the program holds it', async (t) => {
  const { page } = await openProgram(t);
  const s = await pauseStill(page); // the click at the canvas's centre, then space, Up and Down
  assert.deepEqual(Object.keys(s), ['tilt', 'orbitSpeed', 'spinSpeed', 'animating', 'zoom',
    'orbitAngle', 'spinAngle', 'panX', 'panY', 'mouseButton', 'mouseDown', 'lastMouseX', 'lastMouseY']);
  assert.deepEqual({ ...s, orbitAngle: 0, spinAngle: 0 }, {
    tilt: -50, orbitSpeed: f32(0.31), spinSpeed: f32(1.81), animating: 0, zoom: 1, orbitAngle: 0,
    spinAngle: 0, panX: 0, panY: 0, mouseButton: 0, mouseDown: 0, lastMouseX: 225, lastMouseY: 125 });
  // Both angles are the same number of idle steps from zero.
  let orbit = 0, spin = 0;
  while (orbit < s.orbitAngle) { orbit = f32(orbit + f32(0.31)); spin = f32(spin + f32(1.81)); }
  assert.deepEqual([s.orbitAngle, s.spinAngle], [orbit, spin]);
  assert.ok(s.orbitAngle > 0, 'the animation ran before the pause');
});

test('shows the desktop picture at the state it pauses in', async (t) => {
  const { page } = await openProgram(t);
  const s = await pauseStill(page);
  assert.equal(s.tilt, -50);
  t.diagnostic(`mean difference from the desktop: ${compareWithDesktop(await picture(page), s, 'paused').toFixed(3)}`);
});

// The shapes are uploaded once and drawn as one list of triangles each; drawn strip by strip
// from client memory, a frame made 5 575 calls and uploaded 8.9 MB. Counts, not times: they
// repeat exactly, on a loaded machine too. Each of the frame's 14 draws (three beads, the ring
// and ten cubes) makes 36 calls in Chromium: five of the shape's own (its two buffers bound, the
// draw, both unbound) and 31 of the fixed-function emulation, which sets the lights, the
// material, the matrices, the program and the attributes anew for every draw. Firefox's shader
// compiler drops the colour attribute that the emulation's shaders declare and never use, so
// there the emulation's default value for it is never sent (see web/glut.js) and one attribute
// array fewer is disabled after the draw: 33 calls. The frame adds three: the clear, the flush
// and the error check. Nothing is uploaded: a shape drawn from client memory again would upload
// its vertices every frame.
const kDrawsPerFrame = 14;
const kCallsPerDraw = { chromium: 36, firefox: 33 };
const callsPerFrame = () => kDrawsPerFrame * kCallsPerDraw[browser.name] + 3; // 507, 465

test('a frame makes exactly 507 WebGL calls in Chromium and 465 in Firefox, and uploads nothing', async (t) => {
  const { page } = await openProgram(t, { beforeLoad: (p) => p.evaluateOnNewDocument(countWebGLCalls) });
  await pauseStill(page); // many frames in, the shapes long since built
  const frame = await countOneFrame(page);
  t.diagnostic(`one frame: ${frame.calls} calls, ${frame.bytes} bytes, ${JSON.stringify(frame.byMethod)}`);
  assert.equal(frame.byMethod.drawElements, kDrawsPerFrame, 'draws in a frame');
  assert.equal(frame.calls, callsPerFrame(), 'WebGL calls in a frame');
  assert.equal(frame.bytes, 0, 'bytes uploaded in a frame');
});

test('keys act as on the desktop, to the last bit, and other keys do nothing', async (t) => {
  const { page } = await openProgram(t);
  let s = await pauseStill(page);
  const speed = s.orbitSpeed;

  s = await pressUntil(page, '+', 'the "+" key', (v) => Module.sceneState().orbitSpeed !== v, speed)
    .then(() => state(page));
  assert.equal(s.orbitSpeed, f32(speed * kFactor), '"+" multiplies by the float 1.01');
  await pressUntil(page, '-', 'the "-" key', (v) => Module.sceneState().orbitSpeed !== v, s.orbitSpeed);
  s = await state(page);
  assert.equal(s.orbitSpeed, f32(f32(speed * kFactor) / kFactor), '"-" divides by the float 1.01');
  const slower = s.orbitSpeed;
  await pressUntil(page, 'Enter', 'the Enter key', (v) => Module.sceneState().orbitSpeed === -v, slower);

  // Letters, digits, "=" and keys GLUT does not pass change nothing: the fence after them
  // shows the state as it was, but for the fence's own tilt.
  const beforeOthers = await state(page);
  const framesBefore = (await counters(page)).frames;
  for (const key of ['a', 'Z', '7', '=', 'Shift', 'F5', 'ArrowLeft', 'PageDown'])
    await page.keyboard.press(key);
  const afterOthers = await fence(page);
  assert.deepEqual(afterOthers, beforeOthers);
  assert.equal((await counters(page)).frames, framesBefore + 2, 'only the fence drew frames');

  // Space twice resumes from the very angles at which it paused.
  const paused = await state(page);
  await pressUntil(page, ' ', 'the resume', () => Module.sceneState().animating === 1);
  const resumed = await waitInPage(page, 'the first step after resuming',
    (a) => Module.sceneState().orbitAngle !== a && Module.sceneState(), paused.orbitAngle);
  assert.ok(resumed.orbitAngle < paused.orbitAngle, 'the reversed group travels backwards');
  const steps = Math.round((paused.orbitAngle - resumed.orbitAngle) / slower);
  let angle = paused.orbitAngle;
  for (let i = 0; i < steps; i++) angle = f32(angle - slower);
  assert.equal(resumed.orbitAngle, angle, 'resumed from the paused angle, one float step at a time');
});

// On other layouts the key that types "+" or "-" sits elsewhere and has another key code; the
// page must go by the character typed. In Chromium the events are the ones it receives from such
// a keyboard, sent through its input pipeline over CDP, which Firefox does not speak. In Firefox
// the keys go through its own keyboard path, where "-" has a key code of Firefox's own (173)
// and "=" too (61), and the numpad's keys theirs.
test('"+" and "-" work on Firefox\'s own key codes, the numpad and the keys of its US layout', async (t) => {
  if (!inFirefox()) return t.skip('Firefox\'s own keyboard path; Chromium\'s is tested with other layouts');
  const { page } = await openProgram(t);
  await pauseStill(page);
  await page.evaluate(() => {
    window.keyCodes = [];
    window.addEventListener('keydown', (e) => window.keyCodes.push(e.keyCode), true);
  });
  const keys = [
    { press: '-', divides: true }, { press: '+' }, { press: 'NumpadAdd' },
    { press: 'NumpadSubtract', divides: true },
  ];
  for (const k of keys) {
    const speed = (await state(page)).orbitSpeed;
    await page.keyboard.press(k.press);
    const expected = k.divides ? f32(speed / kFactor) : f32(speed * kFactor);
    await waitInPage(page, `${k.press} changing the speed`, (v) => Module.sceneState().orbitSpeed === v, expected);
  }
  const codes = await page.evaluate(() => window.keyCodes);
  assert.ok(codes.includes(173), `Firefox's key code for "-" (173) among ${codes}`);
});

test('"+" and "-" work on AZERTY, QWERTZ, the numpad and with Firefox\'s key code', async (t) => {
  if (inFirefox()) return t.skip('other layouts are sent as raw key events over CDP, which is Chromium\'s');
  const { page } = await openProgram(t);
  await pauseStill(page);
  const cdp = await page.createCDPSession();
  const layouts = [
    { layout: 'AZERTY "-" (the 6 key)', key: '-', code: 'Digit6', keyCode: 54, divides: true },
    { layout: 'AZERTY "+" (shift and the = key)', key: '+', code: 'Equal', keyCode: 187, shift: true },
    { layout: 'QWERTZ "+" (right of P)', key: '+', code: 'BracketRight', keyCode: 187 },
    { layout: 'QWERTZ "-" (right of .)', key: '-', code: 'Slash', keyCode: 189, divides: true },
    { layout: 'numpad "+"', key: '+', code: 'NumpadAdd', keyCode: 107 },
    { layout: 'Firefox\'s "-" code', key: '-', code: 'Minus', keyCode: 173, divides: true },
  ];
  for (const k of layouts) {
    const speed = (await state(page)).orbitSpeed;
    const modifiers = k.shift ? 8 : 0;
    const event = { key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode,
      nativeVirtualKeyCode: k.keyCode, modifiers };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: k.key, unmodifiedText: k.key, ...event });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    const expected = k.divides ? f32(speed / kFactor) : f32(speed * kFactor);
    await waitInPage(page, `${k.layout} changing the speed`,
      (v) => Module.sceneState().orbitSpeed === v, expected);
  }
});

const canvasBox = async (page) => (await page.$('#canvas')).boundingBox();

// A drag of many small motion events, pointer pixel by pixel, as a hand makes one.
async function drag(page, button, from, to, steps) {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + from[0], box.y + from[1]);
  await page.mouse.down({ button });
  await page.mouse.move(box.x + to[0], box.y + to[1], { steps });
  await waitInPage(page, `the ${button} drag reaching its end`,
    ([x, y]) => Module.sceneState().lastMouseX === x && Module.sceneState().lastMouseY === y, to);
  await page.mouse.up({ button });
  await waitInPage(page, `the ${button} button's release`, () => Module.sceneState().mouseDown === 0);
}

test('drags pan and zoom with the desktop arithmetic, on and off the canvas', async (t) => {
  const { page } = await openProgram(t);
  await pauseStill(page);
  page.on('dialog', () => {});
  await page.evaluate(() => {
    window.contextMenusShown = 0;
    window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) window.contextMenusShown++; });
  });

  // 40 pixels right and 20 up, in 20 motion events: every one counts, the last included.
  await drag(page, 'left', [200, 150], [240, 130], 20);
  let s = await state(page);
  let panX = 0, panY = 0;
  for (let i = 0; i < 20; i++) { panX = f32(panX + 2 / 20); panY = f32(panY + 1 / 20); }
  assert.equal(s.panX, panX, 'twenty steps of 2 pixels right, each a double quotient rounded once');
  assert.equal(s.panY, panY);
  assert.ok(Math.abs(panX - 2) < 1e-5 && Math.abs(panY - 1) < 1e-5);

  // 10 pixels down: ten float steps of 1.01, then 130 pixels further, out of the canvas (which
  // is 250 high) and back up 5 inside it: the drag goes on outside until the release.
  await drag(page, 'right', [300, 100], [300, 110], 10);
  s = await state(page);
  let zoom = 1;
  for (let i = 0; i < 10; i++) zoom = f32(zoom * kFactor);
  assert.equal(s.zoom, zoom, 'ten single-precision steps');
  // The picture stands where the projection puts the panned, zoomed scene.
  t.diagnostic(`mean difference from the desktop, panned and zoomed: ${compareWithDesktop(await picture(page), await fence(page), 'dragged').toFixed(3)}`);

  await drag(page, 'right', [300, 110], [300, 240], 13);
  const box = await canvasBox(page);
  await page.mouse.move(box.x + 300, box.y + 240);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(box.x + 300, box.y + 300, { steps: 6 });
  await page.mouse.move(box.x + 300, box.y + 295, { steps: 1 });
  await waitInPage(page, 'the drag followed outside the canvas', () => Module.sceneState().lastMouseY === 295);
  await page.mouse.up({ button: 'right' });
  await waitInPage(page, 'the release outside the canvas', () => Module.sceneState().mouseDown === 0);
  s = await state(page);
  zoom = 1;
  for (let i = 0; i < 10 + 130 + 60; i++) zoom = f32(zoom * kFactor);
  for (let i = 0; i < 5; i++) zoom = f32(zoom / kFactor);
  assert.equal(s.zoom, zoom);
  assert.equal(await page.evaluate(() => window.contextMenusShown), 0, 'no context menu opened');

  // Motion after the release changes nothing: the fence shows the same state.
  await page.mouse.move(box.x + 100, box.y + 100, { steps: 5 });
  const still = await fence(page);
  assert.deepEqual(still, s);
});

// The view's fields, which a tap or a cut-short drag must leave as they were; the pointer's own
// fields say where it was last seen, and may change.
const view = (s) => ({ tilt: s.tilt, orbitSpeed: s.orbitSpeed, animating: s.animating, zoom: s.zoom,
  orbitAngle: s.orbitAngle, spinAngle: s.spinAngle, panX: s.panX, panY: s.panY });

test('one finger pans as a left drag does, two fingers pinch-zoom, a tap changes nothing', async (t) => {
  const { page } = await openProgram(t, {
    beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1, hasTouch: true }),
  });
  await pauseStill(page);
  const box = await canvasBox(page);
  const at = (x, y) => [box.x + x, box.y + y];

  // Steps of 5 pixels: every pan step is a quarter unit, exact however the browser merges the
  // moves of a finger.
  const finger = await page.touchscreen.touchStart(...at(200, 150));
  for (let i = 1; i <= 8; i++) await finger.move(...at(200 + 5 * i, 150 - 5 * i));
  await waitInPage(page, 'the finger reaching its end', () => Module.sceneState().lastMouseX === 240);
  await finger.end();
  let s = await waitInPage(page, 'the finger lifting', () => Module.sceneState().mouseDown === 0 && Module.sceneState());
  assert.deepEqual([s.panX, s.panY, s.mouseButton], [2, 2, 0], '40 pixels right and 40 up, with the left button');

  // Two fingers 60 pixels apart, spread to 70 and pinched to 50: a right press between them,
  // ten steps down, then twenty up, each a single-precision step of 1.01.
  const a = await page.touchscreen.touchStart(...at(200, 125));
  const b = await page.touchscreen.touchStart(...at(260, 125));
  await waitInPage(page, 'the right press between the fingers', () => Module.sceneState().mouseButton === 2 &&
    Module.sceneState().mouseDown === 1 && Module.sceneState().lastMouseX === 230);
  for (let x = 261; x <= 270; x++) await b.move(...at(x, 125));
  await waitInPage(page, 'the spread', () => Module.sceneState().lastMouseY === 135);
  for (let x = 269; x >= 250; x--) await b.move(...at(x, 125));
  await waitInPage(page, 'the pinch', () => Module.sceneState().lastMouseY === 115);
  await b.end();
  s = await waitInPage(page, 'the release of the pinch', () => Module.sceneState().mouseDown === 0 && Module.sceneState());
  let zoom = 1;
  for (let i = 0; i < 10; i++) zoom = f32(zoom * kFactor);
  for (let i = 0; i < 20; i++) zoom = f32(zoom / kFactor);
  assert.equal(s.zoom, zoom, 'ten steps of 1.01 up and twenty down');
  assert.equal(s.lastMouseX, 230, 'the pinch keeps its x');
  // The finger left behind starts nothing until it lifts.
  await a.move(...at(150, 100));
  await a.end();
  const beforeTap = await fence(page);
  await page.touchscreen.tap(...at(100, 100));
  await waitInPage(page, 'the tap', () => Module.sceneState().lastMouseX === 100);
  assert.deepEqual(view(await fence(page)), view(beforeTap), 'the tap changed the view');
});

test('a drag cut short by the window losing the focus, or by a cancelled touch, holds no button', async (t) => {
  const { page } = await openProgram(t, {
    beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1, hasTouch: true }),
  });
  await pauseStill(page);
  const box = await canvasBox(page);
  await page.mouse.move(box.x + 200, box.y + 150);
  await page.mouse.down();
  await page.mouse.move(box.x + 220, box.y + 150, { steps: 4 });
  await waitInPage(page, 'the drag panning', () => Module.sceneState().panX === 1);
  // What a dialog or another window in front does to the page.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await waitInPage(page, 'the release on blur', () => Module.sceneState().mouseDown === 0);
  const cut = await state(page);
  await page.mouse.move(box.x + 300, box.y + 100, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual(view(await fence(page)), view(cut), 'motion after the blur moved the view');
  assert.equal(cut.lastMouseX, 220, 'released where the program last saw the pointer');

  // The canvas losing the pointer's capture mid-drag (the browser or the page taking it) ends
  // the press: the moves after it, with the button still down, pan nothing.
  await page.evaluate(() => {
    Module.canvas.addEventListener('pointerdown', (e) => { window.pressedPointer = e.pointerId; });
  });
  await page.mouse.move(box.x + 200, box.y + 150);
  await page.mouse.down();
  await page.mouse.move(box.x + 220, box.y + 150, { steps: 4 });
  await waitInPage(page, 'the second drag panning', (x) => Module.sceneState().panX === x + 1, cut.panX);
  await page.evaluate(() => Module.canvas.releasePointerCapture(window.pressedPointer));
  await page.mouse.move(box.x + 300, box.y + 150, { steps: 5 });
  await waitInPage(page, 'the release on the lost capture', () => Module.sceneState().mouseDown === 0);
  const lost = await state(page);
  await page.mouse.up();
  assert.deepEqual(view(await fence(page)), view(lost), 'motion after the lost capture moved the view');
  assert.equal(lost.panX, cut.panX + 1, 'only the drag before the lost capture panned');

  if (inFirefox()) return t.skip('a cancelled touch and a pen are sent over CDP, which is Chromium\'s');
  const cdp = await page.createCDPSession();
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchCancel' || type === 'touchEnd' ? [] : [{ x: box.x + x, y: box.y + y }] });
  await touch('touchStart', 200, 150);
  await touch('touchMove', 220, 150);
  await waitInPage(page, 'the finger panning', (x) => Module.sceneState().panX === x + 1, lost.panX);
  await touch('touchCancel');
  await waitInPage(page, 'the release on a cancelled touch', () => Module.sceneState().mouseDown === 0);
  const cancelled = await state(page);
  await page.mouse.move(box.x + 250, box.y + 120, { steps: 5 });
  assert.deepEqual(view(await fence(page)), view(cancelled), 'motion after the cancel moved the view');

  // A pen is the left button, as a finger is: its drag pans, and lifting it releases it.
  const pen = (type, x, buttons) => cdp.send('Input.dispatchMouseEvent', { type, x: box.x + x, y: box.y + 150,
    button: 'left', buttons, clickCount: 1, pointerType: 'pen' });
  await pen('mousePressed', 200, 1);
  for (const x of [205, 210, 215, 220]) await pen('mouseMoved', x, 1);
  await waitInPage(page, 'the pen panning', (x) => Module.sceneState().panX === x + 1 &&
    Module.sceneState().mouseDown === 1, cancelled.panX);
  await pen('mouseReleased', 220, 0);
  await waitInPage(page, 'the pen lifting', () => Module.sceneState().mouseDown === 0);
});

test('each button does what its key does, to the last bit, and leaves the focus on the canvas', async (t) => {
  const { page } = await openProgram(t);
  await pauseStill(page); // paused, the canvas focused
  const buttons = await page.$$eval('button.key', (all) => all.map((b) => {
    const r = b.getBoundingClientRect();
    return { name: b.textContent.trim(), width: r.width, height: r.height, tabbable: b.tabIndex >= 0 };
  }));
  assert.deepEqual(buttons.map((b) => b.name),
    ['Pause', 'Reverse', 'Faster', 'Slower', 'Tilt up', 'Tilt down', 'End']);
  for (const b of buttons) {
    assert.ok(b.width >= 44 && b.height >= 44, `${b.name} is ${b.width}x${b.height} CSS pixels`);
    assert.ok(b.tabbable, `${b.name} is reachable with Tab`);
  }
  const cases = [
    { name: 'Pause', effect: (s) => ({ ...s, animating: 1 - s.animating }) },
    { name: 'Pause', effect: (s) => ({ ...s, animating: 1 - s.animating }) },
    { name: 'Reverse', effect: (s) => ({ ...s, orbitSpeed: -s.orbitSpeed }) },
    { name: 'Faster', effect: (s) => ({ ...s, orbitSpeed: f32(s.orbitSpeed * kFactor) }) },
    { name: 'Slower', effect: (s) => ({ ...s, orbitSpeed: f32(s.orbitSpeed / kFactor) }) },
    { name: 'Tilt up', effect: (s) => ({ ...s, tilt: s.tilt + 1 }) },
    { name: 'Tilt down', effect: (s) => ({ ...s, tilt: s.tilt - 1 }) },
  ];
  const button = async (name) => (await page.$$('button.key'))[buttons.findIndex((b) => b.name === name)];
  for (const c of cases) {
    const before = await state(page);
    const expected = c.effect(before);
    await (await button(c.name)).click();
    // The angles go on while the animation runs; every other field is the key's effect alone.
    const still = (s) => ({ ...s, orbitAngle: 0, spinAngle: 0 });
    const seen = await waitInPage(page, `the ${c.name} button's effect`,
      (e) => Object.keys(e).every((k) => k === 'orbitAngle' || k === 'spinAngle' || Module.sceneState()[k] === e[k]) &&
        Module.sceneState(), expected);
    assert.deepEqual(still(seen), still(expected), c.name);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'canvas', `${c.name} took the focus`);
    // The pause button says whether the program runs.
    assert.equal(await page.$eval('button.key[data-key="32"]', (b) => b.getAttribute('aria-pressed')),
      String(seen.animating === 0), `Pause pressed while paused, after ${c.name}`);
  }
  // Held, a button repeats as a held key does: a first repeat after half a second, then more.
  const speed = (await state(page)).orbitSpeed;
  const faster = await (await button('Faster')).boundingBox();
  await page.mouse.move(faster.x + faster.width / 2, faster.y + faster.height / 2);
  await page.mouse.down();
  await waitInPage(page, 'three repeats of a held Faster',
    (v) => Module.sceneState().orbitSpeed > Math.fround(Math.fround(Math.fround(v * Math.fround(1.01)) * Math.fround(1.01)) * Math.fround(1.01)), speed);
  await page.mouse.up();
  const held = await fence(page);
  let expected = speed, presses = 0;
  while (Math.abs(expected) < Math.abs(held.orbitSpeed) && presses < 1000) { expected = f32(expected * kFactor); presses++; }
  assert.equal(held.orbitSpeed, expected, `${presses} presses of 1.01, each in single precision`);
  assert.deepEqual(await fence(page), held, 'the repeat went on after the release');
});

test('the picture is drawn at the screen\'s resolution, the desktop\'s at the buffer\'s size', async (t) => {
  for (const ratio of [2, 1.5]) {
    const { page } = await openProgram(t, {
      beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: ratio }),
    });
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(size, [450 * ratio, 250 * ratio], `the drawing buffer at a ratio of ${ratio}`);
    const s = await pauseStill(page);
    t.diagnostic(`mean difference from the desktop at a ratio of ${ratio}: ${compareWithDesktop(await picture(page), s, `ratio-${ratio}`).toFixed(3)}`);
  }
});

// The window's pixels are CSS pixels at every pixel ratio: a drag of 60 of them pans 3 units, a
// spread of 60 zooms by 60 single-precision steps of 1.01, under a mouse and under fingers, as a
// desktop window on a normal screen does.
test('drags and pinches go at the desktop\'s pace at pixel ratios 1, 2 and 3', async (t) => {
  let zoom = 1;
  for (let i = 0; i < 60; i++) zoom = f32(zoom * kFactor);
  for (const ratio of [1, 2, 3]) {
    const { page } = await openProgram(t, {
      beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: ratio, hasTouch: true }),
    });
    const start = await pauseStill(page); // the click at the canvas's centre, 225, 125
    assert.deepEqual([start.lastMouseX, start.lastMouseY], [225, 125], `the centre at a ratio of ${ratio}`);
    const box = await canvasBox(page);
    const at = (x, y) => [box.x + x, box.y + y];

    // The mouse: 60 pixels right, in six motion events.
    await drag(page, 'left', [100, 100], [160, 100], 6);
    // One finger: 60 pixels up, in steps of 10.
    const finger = await page.touchscreen.touchStart(...at(300, 200));
    for (let i = 1; i <= 6; i++) await finger.move(...at(300, 200 - 10 * i));
    await waitInPage(page, 'the finger reaching its end', () => Module.sceneState().lastMouseY === 140);
    await finger.end();
    await waitInPage(page, 'the finger lifting', () => Module.sceneState().mouseDown === 0);
    // Two fingers 60 pixels apart, spread to 120 a pixel at a time.
    const a = await page.touchscreen.touchStart(...at(150, 125));
    const b = await page.touchscreen.touchStart(...at(210, 125));
    await waitInPage(page, 'the right press between the fingers', () => Module.sceneState().mouseButton === 2 &&
      Module.sceneState().mouseDown === 1);
    for (let x = 211; x <= 270; x++) await b.move(...at(x, 125));
    await waitInPage(page, 'the spread', () => Module.sceneState().lastMouseY === 185);
    await b.end();
    await a.end();
    const s = await waitInPage(page, 'the release of the pinch', () => Module.sceneState().mouseDown === 0 && Module.sceneState());
    assert.deepEqual({ panX: s.panX, panY: s.panY, zoom: s.zoom, lastMouseX: s.lastMouseX },
      { panX: 3, panY: 3, zoom, lastMouseX: 180 }, `at a ratio of ${ratio}`);
  }
});

// On a phone, in portrait and in landscape, and on a narrow one: the canvas and every button of
// the program's keys are on the screen together, with no scrolling, and every button on the
// page is big enough for a finger.
test('on a phone the canvas and every key button are on one screen, with no scrolling', async (t) => {
  for (const [width, height] of [[390, 844], [844, 390], [320, 640]]) {
    const { page } = await openProgram(t, {
      beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true }),
    });
    await waitInPage(page, 'the buffer following the canvas',
      () => Module.canvas.width === Math.round(Module.canvas.getBoundingClientRect().width * devicePixelRatio));
    const layout = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
      return { canvas: box(Module.canvas), viewport: [window.innerWidth, window.innerHeight],
        scroll: [document.documentElement.scrollWidth, window.scrollY],
        buffer: [Module.canvas.width, Module.canvas.height],
        keys: [...document.querySelectorAll('#keys button.key')].map((b) => ({ name: b.textContent, ...box(b) })) };
    });
    await page.click('#events-toggle'); // its Clear button too
    // Every button that shows (the step mode's show only while it is on).
    const buttons = await page.$$eval('button', (all) => all.filter((b) => b.getClientRects().length > 0).map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.textContent, width: r.width, height: r.height };
    }));
    const where = `at ${width}x${height}`;
    t.diagnostic(`${where}: canvas ${layout.canvas.width.toFixed(1)}x${layout.canvas.height.toFixed(1)} CSS px, buffer ${layout.buffer}`);
    assert.ok(layout.scroll[0] <= width, `no sideways scrolling ${where} (${layout.scroll[0]})`);
    assert.equal(layout.scroll[1], 0, `nothing scrolled ${where}`);
    assert.equal(layout.keys.length, 7, 'pause, reverse, faster, slower, the two tilts and the end');
    for (const thing of [{ name: 'the canvas', ...layout.canvas }, ...layout.keys]) {
      assert.ok(thing.left >= 0 && thing.top >= 0 && thing.right <= width && thing.bottom <= height,
        `${thing.name} inside the ${width}x${height} viewport ${where}: ${JSON.stringify(thing)}`);
    }
    for (const b of buttons)
      assert.ok(b.width >= 44 && b.height >= 44, `${b.name} is ${b.width}x${b.height} CSS px ${where}`);
    assert.ok(Math.abs(layout.canvas.width / layout.canvas.height - 450 / 250) < 0.02, 'the canvas keeps the window\'s shape');
    assert.ok(Math.abs(layout.buffer[0] / layout.buffer[1] - 450 / 250) < 0.02, 'and so does its buffer');
  }
});

test('the lesson comes under the canvas on a phone, a step and its picture on one screen, and beside it where there is room', async (t) => {
  for (const [width, height, beside] of [[390, 844, false], [1400, 900, true]]) {
    const phone = width < 700;
    const { page } = await openProgram(t, {
      beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: phone ? 3 : 1, isMobile: phone, hasTouch: phone }),
    });
    await page.$eval('#step-toggle', (b) => b.click());
    await page.$eval('#step-next', (b) => b.click());
    await waitInPage(page, 'a step shown', () => /^Last step: /.test(document.getElementById('step-last').textContent));
    const layout = await page.evaluate(() => ({ scroll: [document.documentElement.scrollWidth, scrollY],
      boxes: Object.fromEntries(['canvas', 'keys', 'stepper', 'step-next', 'step-play', 'step-delay', 'step-last'].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [id, { left: r.left, top: r.top, right: r.right, bottom: r.bottom }];
      })) }));
    const where = `at ${width}x${height}`;
    assert.ok(layout.scroll[0] <= width && layout.scroll[1] === 0, `the page scrolled ${where}: ${layout.scroll}`);
    for (const id of ['canvas', 'step-next', 'step-play', 'step-delay', 'step-last']) {
      const b = layout.boxes[id];
      assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height, `${id} on the screen ${where}: ${JSON.stringify(b)}`);
    }
    const { stepper, keys, canvas } = layout.boxes;
    if (beside) assert.ok(stepper.left >= keys.right && stepper.top < canvas.bottom, `the lesson beside the picture ${where}`);
    else assert.ok(stepper.top >= keys.bottom, `the lesson under the picture and its buttons ${where}`);
  }
});

test('the browser keeps its own keys: only the arrows, space and the program\'s characters are stopped', async (t) => {
  const { page } = await openProgram(t);
  await pauseStill(page);
  // The test's own listener, after the page's: it sees whether the page stopped the key's
  // default, and then stops it itself, so that F5 does not reload the page under the test.
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Control') return;
      window.prevented[(e.ctrlKey ? 'Control+' : '') + e.key] = e.defaultPrevented;
      e.preventDefault();
    });
  });
  const combos = [['F5'], ['Control', 'r'], ['F11'], ['Home'], ['End'], ['PageDown'], [' '], ['ArrowUp'], ['ArrowDown'], ['ArrowLeft']];
  for (const keys of combos) {
    for (const k of keys) await page.keyboard.down(k);
    for (const k of [...keys].reverse()) await page.keyboard.up(k);
  }
  await fence(page);
  assert.deepEqual(await page.evaluate(() => window.prevented), {
    'F5': false, 'Control+r': false, 'F11': false, 'Home': false, 'End': false, 'PageDown': false,
    ' ': true, 'ArrowUp': true, 'ArrowDown': true, 'ArrowLeft': true,
  });
});

test('a lost WebGL context stops the program, the page says so, and Start again brings it back', async (t) => {
  const { page } = await openProgram(t);
  await page.evaluate(() => Module.ctx.getExtension('WEBGL_lose_context').loseContext());
  const status = await waitInPage(page, 'the page saying the picture was lost',
    () => /picture was lost/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent);
  assert.match(status, /Start again, or reload the page, to start the program afresh\.$/);
  const stopped = await counters(page);
  assert.equal(stopped.ended, true);
  assert.deepEqual(await countersAfterBrowserFrames(page, 20), stopped, 'a handler ran after the loss');
  assert.ok(await page.$$eval('button.key, #fullscreen, #events-toggle', (all) => all.every((b) => b.disabled)),
    'the program\'s buttons are disabled');
  await page.click('#restart');
  await waitInPage(page, 'the program drawing again on a fresh canvas',
    () => Module.glutCounters?.().frames > 0 && !Module.glutCounters().ended && Module.canvas.isConnected &&
      !Module.ctx.isContextLost() && document.getElementById('status').textContent === 'Running.');
});

// The browser's languages, as the page reads them, set before its code runs.
const speaking = (languages) => (p) => p.evaluateOnNewDocument((l) => {
  Object.defineProperty(navigator, 'languages', { get: () => l });
  Object.defineProperty(navigator, 'language', { get: () => l[0] });
}, languages);


test('the page speaks the address\'s language, else the one chosen, else the browser\'s first it has, else English', async (t) => {
  const cases = [
    { languages: ['fr-FR'], expect: 'fr' },
    { languages: ['fr-CA', 'en'], expect: 'fr' },
    { languages: ['de', 'fr'], expect: 'fr' },
    { languages: ['en-GB'], expect: 'en' },
    { languages: ['ja'], expect: 'en' },
    { languages: ['fr-FR'], query: '?lang=en', expect: 'en' },
    { languages: ['en-GB'], query: '?lang=fr', expect: 'fr' },
    { languages: ['en-GB'], query: '?lang=de', expect: 'en' },
  ];
  for (const c of cases) {
    const { page } = await openProgram(t, { url: pageUrl + (c.query || ''), beforeLoad: speaking(c.languages) });
    const seen = await page.evaluate(() => [document.documentElement.lang,
      document.getElementById('controls-heading').textContent,
      document.querySelector('#language button[aria-pressed="true"]').dataset.lang]);
    assert.deepEqual(seen, [c.expect, kTables[c.expect]['controls.heading'], c.expect],
      `${JSON.stringify(c.languages)} ${c.query || ''}`);
    await page.close();
  }
  // A choice made on the page is kept: it wins over the browser's languages, and the address
  // wins over it.
  const { page } = await openProgram(t, { beforeLoad: speaking(['en-GB']) });
  t.after(() => page.evaluate(() => localStorage.removeItem('ring-scene-language')).catch(() => {}));
  await page.click('#language button[data-lang="fr"]');
  await waitInPage(page, 'the page in French', () => document.documentElement.lang === 'fr');
  await page.reload();
  await waitInPage(page, 'the page reloaded in the French chosen', () =>
    window.Module?.glutCounters?.().frames > 0 && document.documentElement.lang === 'fr');
  await page.goto(pageUrl + '?lang=en');
  await waitInPage(page, 'the address\'s English over the choice', () =>
    window.Module?.glutCounters?.().frames > 0 && document.documentElement.lang === 'en');
  await page.evaluate(() => localStorage.removeItem('ring-scene-language'));
});

// Every text that can be seen or heard on the page, but the program's own (its title, its
// output, the Events view's lines, which are checked on their own) and the languages' names.
const pageTexts = (page) => page.evaluate(() => {
  // The program's output and code, the record's values and the lines of the Events view are
  // not the page's words.
  const skip = (e) => e.closest('#title, #output, #events-log, #language, #step-record tbody, #source-view, #frame-calls code, noscript, script, style');
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const e = n.parentElement, s = n.textContent.trim();
    if (s && !skip(e) && shown(e)) texts.push(s);
  }
  for (const e of document.querySelectorAll('[aria-label]')) if (!skip(e) || e.id === 'events-log') texts.push(e.getAttribute('aria-label'));
  texts.push(document.querySelector('meta[name=description]').content);
  return texts;
});

// Whether the text is one of the table's, its {names} standing for any value.
function inTable(table, s) {
  return Object.values(table).some((v) => v === s ||
    new RegExp(`^${v.replace(/[.*+?^$()|[\]\\]/g, '\\$&').replace(/\{\w+\}/g, '.+')}$`).test(s));
}

test('in each language every word of the page comes from that language\'s table, and switching restarts nothing', async (t) => {
  const { page } = await openProgram(t, { beforeLoad: speaking(['en-GB']) });
  await page.click('#events-toggle');
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await page.keyboard.press('a');
  await waitInPage(page, 'the line of the "a" key', () =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith("keyboard 'a' (97)"));
  // Step mode's words too, with a step made (nothing to step, paused) and the record shown.
  await page.click('#step-toggle');
  await page.$eval('#step-next', (b) => b.click());
  for (const language of ['en', 'fr', 'en']) {
    const before = await page.evaluate(() => {
      window.runBeforeSwitch = Module;
      return [Module.sceneState(), document.querySelectorAll('#events-log div').length];
    });
    await page.click(`#language button[data-lang="${language}"]`);
    await waitInPage(page, `the page in ${language}`, (l) => document.documentElement.lang === l, language);
    // Nothing restarted: the same run, the same record and the same lines, in other words.
    const after = await page.evaluate(() => [Module.sceneState(), document.querySelectorAll('#events-log div').length,
      Module === window.runBeforeSwitch && !Module.glutCounters().ended]);
    assert.deepEqual(after, [...before, true], 'the switch changed the record or the lines, or started the program again');
    for (const s of await pageTexts(page)) {
      assert.ok(inTable(kTables[language], s), `"${s}" is not a ${language} text of web/page/strings/`);
    }
    const line = await waitInPage(page, 'the "a" line in the page\'s language', (l) => {
      const lines = [...document.querySelectorAll('#events-log div')].map((d) => d.textContent);
      return lines.find((x) => x.startsWith(l === 'fr' ? "clavier 'a'" : "keyboard 'a'"));
    }, language);
    assert.equal(line, language === 'fr'
      ? "clavier 'a' (97) en 225, 125 → onKey\u00a0: aucun changement\u00a0; pas de réaffichage"
      : "keyboard 'a' (97) at 225, 125 → onKey: no change; no redisplay");
  }
});

test('without JavaScript the page says so, and offers no button that does nothing', async (t) => {
  if (inFirefox()) return t.skip('JavaScript is turned off for a page over CDP, which is Chromium\'s');
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.setJavaScriptEnabled(false);
  await page.goto(pageUrl);
  const text = await page.$eval('body', (e) => e.innerText);
  assert.match(text, /This page needs JavaScript/);
  const buttons = await page.$$eval('button', (all) => all.map((b) => [b.textContent, b.disabled]));
  assert.deepEqual(buttons.filter(([, disabled]) => !disabled).map(([name]) => name), ['Clear'],
    'only the hidden Events view\'s Clear is not disabled');
});

test('without WebGL the page says why in the browser\'s words, and throws nothing', async (t) => {
  const noWebGL = await launchBrowser(browser.name, { webgl: false });
  t.after(() => noWebGL.close());
  const page = await noWebGL.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  // What the browser itself says, as the page hears it.
  await page.evaluateOnNewDocument(() => {
    window.creationErrors = [];
    document.addEventListener('webglcontextcreationerror', (e) => window.creationErrors.push(e.statusMessage), true);
  });
  await page.goto(pageUrl);
  const status = await waitInPage(page, 'the page saying that it cannot draw',
    () => /cannot draw WebGL/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent);
  t.diagnostic(status);
  const said = (await page.evaluate(() => window.creationErrors)).filter(Boolean);
  const reason = said.length ? said[said.length - 1].replace(/[\s.]+$/, '') : 'it gave no WebGL context';
  assert.equal(status, `This browser cannot draw WebGL: ${reason}.`);
  assert.ok(await page.$$eval('button', (all) => all.filter((b) => b.id !== 'events-clear' && !b.dataset.lang).every((b) => b.disabled)),
    'every button but the language switch is disabled, Events and Start again included');
  assert.deepEqual(problems, []);
});

// The Events view's lines, newest last.
const eventLines = (page) => page.$$eval('#events-log div', (all) => all.map((d) => d.textContent));

// Gives the input, waits for the given number of new lines, and returns them.
async function linesOf(page, input, count) {
  const before = (await eventLines(page)).length;
  await input();
  await waitInPage(page, `${count} new lines in the Events view`,
    ([n, k]) => document.querySelectorAll('#events-log div').length >= n + k, [before, count]);
  return (await eventLines(page)).slice(before);
}

test('the Events view shows each event, the handler it reaches, what it changed and the frame it asks for', async (t) => {
  const { page } = await openProgram(t);
  await page.click('#events-toggle');
  await focusCanvas(page); // a press and a release at the canvas's centre, 225, 125
  // The click's two lines are written at the next animation frame: the cases count from them.
  await waitInPage(page, 'the focusing click\'s lines in the Events view', () =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith('mouse GLUT_LEFT_BUTTON GLUT_UP at 225, 125'));
  const box = await canvasBox(page);
  const cases = [
    { input: () => page.keyboard.press(' '), lines: [
      "keyboard ' ' (32) at 225, 125 → onKey: animating 1 → 0; no redisplay", 'glutIdleFunc(NULL)'] },
    { input: () => page.keyboard.press(' '), lines: [
      "keyboard ' ' (32) at 225, 125 → onKey: animating 0 → 1; no redisplay", 'glutIdleFunc(onIdle)'] },
    { input: () => page.keyboard.press(' '), lines: [
      "keyboard ' ' (32) at 225, 125 → onKey: animating 1 → 0; no redisplay", 'glutIdleFunc(NULL)'] },
    { input: () => page.keyboard.press('ArrowUp'), lines: [
      'special GLUT_KEY_UP (101) at 225, 125 → onSpecialKey: tilt −50 → −49; asks for a redisplay'] },
    { input: () => page.keyboard.press('+'), lines: [
      "keyboard '+' (43) at 225, 125 → onKey: orbitSpeed 0.31 → 0.3131; no redisplay"] },
    { input: () => page.keyboard.press('a'), lines: [
      "keyboard 'a' (97) at 225, 125 → onKey: no change; no redisplay"] },
    { input: async () => { await page.mouse.move(box.x + 200, box.y + 100); await page.mouse.down({ button: 'middle' }); }, lines: [
      'mouse GLUT_MIDDLE_BUTTON GLUT_DOWN at 200, 100 → onMouseButton: mouseButton 0 → 1, mouseDown 0 → 1, lastMouseX 225 → 200, lastMouseY 125 → 100; no redisplay'] },
    { input: () => page.mouse.move(box.x + 230, box.y + 100, { steps: 3 }), lines: [
      'motion ×3, last at 230, 100 → onMouseMotion: no change; no redisplay'] },
    { input: () => page.mouse.up({ button: 'middle' }), lines: [
      'mouse GLUT_MIDDLE_BUTTON GLUT_UP at 230, 100 → onMouseButton: mouseDown 1 → 0, lastMouseX 200 → 230; no redisplay'] },
    { input: () => page.evaluate(() => { Module.canvas.style.width = '600px'; Module.canvas.style.height = '300px'; }), lines: [
      'reshape to 600 × 300 → onReshape: no change; no redisplay'] },
  ];
  for (const c of cases) assert.deepEqual(await linesOf(page, c.input, c.lines.length), c.lines);

  // A right drag of 40 motion events, a pixel down each: one line that counts them, with the zoom
  // the record holds, in the shortest form that reads back as the same float.
  await page.mouse.move(box.x + 100, box.y + 100);
  await linesOf(page, () => page.mouse.down({ button: 'right' }), 1);
  await page.mouse.move(box.x + 100, box.y + 140, { steps: 40 });
  await waitInPage(page, 'the drag\'s last step', () => Module.sceneState().lastMouseY === 140);
  await page.mouse.up({ button: 'right' });
  await waitInPage(page, 'the release\'s line', () =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith('mouse GLUT_RIGHT_BUTTON GLUT_UP'));
  const lines = await eventLines(page);
  const motion = lines[lines.length - 2];
  const m = motion.match(/^motion ×40, last at 100, 140 → onMouseMotion: zoom 1 → ([0-9.]+), lastMouseY 100 → 140; asks for a redisplay$/);
  assert.ok(m, `one line for the drag: ${motion}`);
  let zoom = 1;
  for (let i = 0; i < 40; i++) zoom = f32(zoom * kFactor);
  assert.equal(f32(Number(m[1])), zoom, `${m[1]} reads back as the record's zoom`);
  const digits = m[1].replace('.', '').replace(/^0+/, '').length;
  assert.notEqual(f32(Number(zoom.toPrecision(digits - 1))), zoom, `${m[1]} is the shortest such form`);
  assert.equal((await state(page)).zoom, zoom);

  const loop = await page.$eval('#loop-counters', (e) => e.textContent);
  assert.match(loop, /^Idle steps: \d+ a second, \d+ in all\. Frames drawn: \d+ a second, \d+ in all\. Redisplay requests merged into frames: \d+\.$/);
  await page.click('#events-clear');
  await waitInPage(page, 'the view cleared', () => document.querySelectorAll('#events-log div').length === 0);
});

// Step mode: turned on, nothing reaches a handler by itself; each input waits, and Next makes
// one handler call, the oldest input's, then the frame asked for, then an idle step.
// The keyboard goes back to the canvas without a click, which would wait as two inputs.
const stepOn = async (page) => {
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode on', () => !document.getElementById('stepper').hidden);
  await page.focus('#canvas');
};
const queued = (page) => page.$eval('#step-queue', (e) => e.textContent);
// Next, clicked where the pointer is not: moving the mouse to it would make motion of its own
// while a button is held, and a click with another button held is no click.
const nextStep = async (page) => {
  await page.$eval('#step-next', (b) => b.click());
  return page.$eval('#step-last', (e) => e.textContent);
};
// The record table's marked fields: [name, new value, old value].
const markedFields = (page) => page.$$eval('#step-record tbody tr', (rows) => rows
  .filter((r) => r.querySelector('mark'))
  .map((r) => [r.cells[0].textContent, r.querySelector('mark').textContent, r.cells[1].textContent]));

// The source view's highlighted lines, {file, code}; each must be a <mark> with aria-current,
// and the first must be scrolled into the view.
async function ranLines(page) {
  const seen = await page.evaluate(() => {
    const view = document.getElementById('source-view');
    const lines = [...view.querySelectorAll('.line[aria-current]')];
    const first = lines[0]?.getBoundingClientRect(), box = view.getBoundingClientRect();
    return { marks: view.querySelectorAll('.line mark').length,
      firstShown: !first || (first.top >= box.top && first.bottom <= box.bottom),
      lines: lines.map((l) => ({ file: l.parentElement.dataset.file, code: l.querySelector('mark > code')?.textContent ?? null })) };
  });
  assert.equal(seen.marks, seen.lines.length, 'every highlighted line is a <mark>, and only those');
  assert.ok(seen.firstShown, 'the first line that ran is scrolled into the source view');
  return seen.lines;
}

// The lines that ran are all in one file, include a line with each of the fragments in has, and
// none with a fragment in not.
async function expectRan(page, { file, has, not = [] }, what) {
  const lines = await ranLines(page);
  assert.deepEqual([...new Set(lines.map((l) => l.file))], [file], `${what}: the files of the lines that ran`);
  for (const fragment of has)
    assert.ok(lines.some((l) => l.code.includes(fragment)), `${what}: no highlighted line holds "${fragment}": ${JSON.stringify(lines)}`);
  for (const fragment of not)
    assert.ok(!lines.some((l) => l.code.includes(fragment)), `${what}: a line with "${fragment}" is highlighted`);
}

test('in step mode each input waits, and Next delivers it alone and marks what it changed', async (t) => {
  const { page } = await openProgram(t);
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
    const { page } = await openProgram(t);
    await stepOn(page);
    await page.evaluate(() => { window.runBefore = Module; });
    await page.click('#restart');
    await waitInPage(page, 'the new run', () => Module !== window.runBefore && Module.glutStep);
    await page.focus('#canvas');
    await page.keyboard.press(' ');
    await waitInPage(page, 'the space waiting', () => /keyboard ' '/.test(document.getElementById('step-queue').textContent));
    await page.evaluate(() => { while (Module.glutStep()) { /* the start, and the pause */ } });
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
      await page.evaluate(() => { while (Module.glutStep()) { /* every waiting call */ } });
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

// One frame's calls, captured on request: the display handler's own GL, GLU and GLUT calls,
// which must be the desktop program's at the same state, call for call and argument for
// argument; floats are compared as the floats they are.
const sameNumber = (page, desktop) => page === desktop || f32(desktop) === page;
function sameCall(page, desktop) {
  return page.length === desktop.length && page.every((v, k) => (Array.isArray(v)
    ? Array.isArray(desktop[k]) && v.length === desktop[k].length && v.every((x, i) => sameNumber(x, desktop[k][i]))
    : typeof v === 'number' ? sameNumber(v, desktop[k]) : v === desktop[k]));
}

test('a captured frame lists the display handler\'s calls in order, indented and labelled, as the desktop makes them', async (t) => {
  const { page } = await openProgram(t);
  await pauseStill(page);
  assert.equal(await page.evaluate(() => Module.frameCallsRecorded()), 0, 'calls were recorded before a capture was asked for');
  await page.$eval('#frame-capture', (b) => b.click());
  assert.equal(await page.$eval('#frame-count', (e) => e.textContent), 'The next frame drawn will be captured.');
  // Paused, the next frame is the one that the Up arrow asks for.
  await page.focus('#canvas');
  await pressUntil(page, 'ArrowUp', 'the captured frame', () => /^onDisplay made/.test(document.getElementById('frame-count').textContent));
  const s = await state(page);
  const calls = (await page.evaluate(() => Module.capturedFrame())).map((c) => [c.name, ...c.args]);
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

// A drag's merged line names only what its motion calls changed: the idle steps between them
// move the angles, and they are not the motion's.
test('a drag made while the animation runs makes a line that names no angle', async (t) => {
  const { page } = await openProgram(t);
  await page.click('#events-toggle');
  await focusCanvas(page);
  await waitInPage(page, 'some steps', () => Module.glutCounters().steps > 10);
  const box = await canvasBox(page);
  await page.mouse.move(box.x + 100, box.y + 100);
  await page.mouse.down({ button: 'right' });
  const steps = (await counters(page)).steps;
  for (let y = 101; y <= 120; y++) {
    await page.mouse.move(box.x + 100, box.y + y);
    await waitInPage(page, 'an idle step between motions', (n) => Module.glutCounters().steps > n, (await counters(page)).steps);
  }
  await page.mouse.up({ button: 'right' });
  assert.ok((await counters(page)).steps > steps + 20, 'idle steps came between the motion events');
  const line = await waitInPage(page, 'the drag\'s line', () =>
    [...document.querySelectorAll('#events-log div')].map((d) => d.textContent).find((l) => l.startsWith('motion ×20')));
  assert.match(line, /^motion ×20, last at 100, 120 → onMouseMotion: zoom 1 → [0-9.]+, lastMouseY 100 → 120; asks for a redisplay$/);
});

// Sessions: the calls GLUT makes, recorded from the program's start, replayed from it.
const sessionStatus = (page) => page.$eval('#session-status', (e) => e.textContent);
// The session's file, as the page offers it, and its link.
async function stopRecording(page) {
  await page.$eval('#record', (b) => b.click());
  await waitInPage(page, 'the session offered', () => !document.getElementById('session-offer').hidden &&
    document.getElementById('session-link').href.includes('#session='));
  return page.evaluate(async () => ({ json: await (await fetch(document.getElementById('session-file').href)).text(),
    link: document.getElementById('session-link').href, state: Module.sceneState() }));
}
async function startRecording(page) {
  await page.evaluate(() => { window.runBefore = Module; });
  await page.$eval('#record', (b) => b.click());
  // Running, its first frame; in step mode it starts held.
  await waitInPage(page, 'the recording run', () => Module !== window.runBefore && Module.glutCounters &&
    (Module.glutCounters().frames > 0 || !document.getElementById('stepper').hidden));
  await page.focus('#canvas');
}
// A session replayed from its file, chosen with the page's file input, in the page given.
async function replayFile(page, json, name) {
  const path = join(outputDir, `${name}-${browser.name}.json`);
  writeFileSync(path, json);
  await page.evaluate(() => { window.runBefore = Module; });
  await (await page.$('#replay-file')).uploadFile(path);
}
const replayedAll = (page) => waitInPage(page, 'the replay\'s end', () =>
  /^Replayed \d+ calls/.test(document.getElementById('session-status').textContent) && document.getElementById('session-status').textContent);

test('a session of over 200 calls of every kind replays from its file and from its link to the same record and picture', async (t) => {
  const { page } = await openProgram(t, { beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1, hasTouch: true }) });
  await startRecording(page);
  assert.match(await sessionStatus(page), /^Recording from the program's start/);
  const box = await canvasBox(page);
  const at = (x, y) => [box.x + x, box.y + y];
  // Keys and the buttons, with the animation running, paused and running again between them.
  for (const key of ['+', '+', 'ArrowUp', '-', 'Enter', ' ', 'ArrowDown', ' ', '+', 'a', 'ArrowUp', '-', ' ', 'ArrowDown', ' '])
    await pressUntil(page, key, `${key} taken`, (n) => Module.glutCounters().frames > n, (await counters(page)).frames);
  await page.$eval('button.key[data-key="43"]', (b) => b.click());
  await page.$eval('button.key[data-special="101"]', (b) => b.click());
  // Both drags and a pinch, with idle steps between their motions.
  for (const [button, to] of [['left', [260, 90]], ['right', [140, 160]]]) {
    await page.mouse.move(...at(200, 120));
    await page.mouse.down({ button });
    await page.mouse.move(...at(...to), { steps: 100 });
    await page.mouse.up({ button });
  }
  const a = await page.touchscreen.touchStart(...at(200, 125));
  const b = await page.touchscreen.touchStart(...at(260, 125));
  for (let x = 261; x <= 300; x++) await b.move(...at(x, 125));
  await b.end();
  await a.end();
  await waitInPage(page, 'the pinch released', () => Module.sceneState().mouseDown === 0);
  // A resize, and back to the first size, so that the last picture has the replay's size.
  for (const [w, h] of [[600, 300], [450, 250]]) {
    await page.evaluate(([w, h]) => { Module.canvas.style.width = `${w}px`; Module.canvas.style.height = `${h}px`; }, [w, h]);
    await waitInPage(page, `the drawing buffer following ${w}x${h}`, ([w, h]) => Module.canvas.width === w &&
      Module.canvas.height === h, [w, h]);
  }
  await page.focus('#canvas');
  await pressUntil(page, ' ', 'the last pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  const kinds = new Set(session.calls.map((c) => c[1]));
  t.diagnostic(`${session.calls.length} calls, ${recorded.json.length} bytes as a file, ${recorded.link.length} characters as a link`);
  assert.ok(session.calls.length >= 200, `only ${session.calls.length} calls`);
  assert.deepEqual([...kinds].sort(), ['k', 'm', 'r', 's', 'v'], 'a call of every kind');
  assert.ok(session.calls.filter((c) => c[1] === 'r').length >= 3, 'the start and the two resizes');
  assert.deepEqual([session.format, session.program, session.version], [1, 'ring-scene', process.env.RING_SCENE_VERSION]);
  assert.deepEqual(session.record, recorded.state, 'the session keeps the record it ended with');
  assert.ok(recorded.link.length < 8192, `the link is ${recorded.link.length} characters`);
  writeFileSync(join(outputDir, `session-recorded-in-${browser.name}.json`), recorded.json);
  await fence(page);
  const recordedPicture = await picture(page);

  // From the file, in a fresh page; then from the link, in another.
  const fromFile = await openProgram(t);
  await replayFile(fromFile.page, recorded.json, 'session');
  const fromLink = await openProgram(t, { url: recorded.link });
  for (const [how, replay] of [['its file', fromFile.page], ['its link', fromLink.page]]) {
    assert.equal(await replayedAll(replay), `Replayed ${session.calls.length} calls: the record is the one that was recorded.`, how);
    assert.deepEqual(await state(replay), recorded.state, `replayed from ${how}, the record is not the one recorded`);
    // In front: a page behind another is hidden, and holds its frames.
    await replay.bringToFront();
    await replay.focus('#canvas');
    await fence(replay);
    const seen = await picture(replay);
    assert.ok(Buffer.compare(Buffer.from(seen.rgba), Buffer.from(recordedPicture.rgba)) === 0,
      `replayed from ${how}, the picture is not the recorded one, pixel for pixel`);
  }
  // On a phone, with another canvas size and three device pixels to a CSS pixel, the record is
  // the same; the program is then told of the canvas's own size.
  const onPhone = await openProgram(t, { url: recorded.link,
    beforeLoad: (p) => p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }) });
  assert.match(await replayedAll(onPhone.page), /the record is the one that was recorded\.$/);
  assert.deepEqual(await state(onPhone.page), recorded.state, 'replayed on a phone, the record is not the one recorded');
});

test('a session recorded in Chromium replays in Firefox to the same record', async (t) => {
  const path = join(outputDir, 'session-recorded-in-chromium.json');
  if (!inFirefox() || !existsSync(path)) {
    t.skip(inFirefox() ? 'no session was recorded in Chromium in this run' : 'replayed in Firefox only');
    return;
  }
  const json = readFileSync(path, 'utf8');
  const { page } = await openProgram(t);
  await replayFile(page, json, 'session-from-chromium');
  assert.match(await replayedAll(page), /the record is the one that was recorded\.$/);
  assert.deepEqual(await state(page), JSON.parse(json).record);
});

test('recorded and replayed in step mode, a session is one recorded call a step, each marked as replayed', async (t) => {
  const { page } = await openProgram(t);
  await page.click('#events-toggle');
  await stepOn(page);
  await startRecording(page);
  // Started held: its reshape, its frame, an idle step and its frame, then "+" and the pause.
  const steps = async (count) => { for (let k = 0; k < count; k++) await nextStep(page); };
  await steps(4);
  await page.keyboard.press('+');
  await page.keyboard.press(' ');
  await waitInPage(page, 'two keys waiting', () => (document.getElementById('step-queue').textContent.match(/keyboard/g) || []).length === 2);
  await steps(2);
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  assert.deepEqual(session.calls.map((c) => [c[0], c[1]]), [[0, 'r'], [1, 'k'], [0, 'k']]);
  assert.equal(session.idle, 0);

  await replayFile(page, recorded.json, 'stepped-session');
  await waitInPage(page, 'the replaying run', () => Module !== window.runBefore && Module.glutStep);
  assert.equal(await sessionStatus(page), 'Replaying a session of 3 calls.');
  const expected = ['reshape to 450 × 250 (replayed)', 'the frame asked for → onDisplay', 'an idle step → onIdle (replayed)',
    'the frame asked for → onDisplay', "keyboard '+' (43) at 0, 0 (replayed)", "keyboard ' ' (32) at 0, 0 (replayed)"];
  // A live key pressed during the replay waits until the replay's last call.
  assert.equal(await nextStep(page), `Last step: ${expected[0]}`);
  await page.focus('#canvas');
  await page.keyboard.press('ArrowUp');
  await waitInPage(page, 'the live key waiting', () => /GLUT_KEY_UP/.test(document.getElementById('step-queue').textContent));
  for (const step of expected.slice(1)) assert.equal(await nextStep(page), `Last step: ${step}`);
  assert.equal(await sessionStatus(page), 'Replayed 3 calls: the record is the one that was recorded.');
  assert.deepEqual(await state(page), recorded.state);
  assert.equal(await nextStep(page), 'Last step: special GLUT_KEY_UP (101) at 0, 0');
  assert.equal(await nextStep(page), 'Last step: the frame asked for → onDisplay');
  assert.equal(await nextStep(page), 'Last step: nothing to step: no input waits, no frame is asked for, and no idle handler is registered');
  const lines = await waitInPage(page, 'the replayed lines', () => {
    const all = [...document.querySelectorAll('#events-log div')].map((d) => d.textContent);
    return all.filter((l) => l.endsWith('(replayed)')).length === 3 && all;
  });
  assert.ok(lines.includes("keyboard '+' (43) at 0, 0 → onKey: orbitSpeed 0.31 → 0.3131; no redisplay (replayed)"), lines.join('\n'));
});

// Bad sessions, as files and as links: each refused with its reason, none of its calls made,
// and the page then answers real input.
test('a bad session is refused with its reason, nothing of it is delivered, and the page answers input', async (t) => {
  const good = { format: 1, program: 'ring-scene', version: '1', calls: [[0, 'r', 450, 250], [2, 'k', 43, 0, 0]], idle: 0,
    record: { tilt: -50 } };
  const session = (change) => JSON.stringify(Object.assign({}, good, change));
  const cases = [
    ['not JSON', 'hello', 'This file is not a session: it is not JSON.'],
    ['not a session', '{"calls": []}', 'This is not a session of this program.'],
    ['another format', session({ format: 2 }), 'This session is in format 2; this page reads format 1.'],
    ['too long', session({ calls: Array.from({ length: 10001 }, () => [0, 'k', 43, 0, 0]) }),
      'This session has 10001 calls; a session holds at most 10000.'],
    ['too many idle steps', session({ idle: 999999, calls: [[9, 'k', 43, 0, 0]] }), 'This session makes 1000008 idle steps; a session makes at most 1000000.'],
    ['a key out of range', session({ calls: [[0, 'k', 256, 0, 0]] }), 'Call 1 of this session has a value out of its range: code = 256.'],
    ['a position out of range', session({ calls: [[0, 'v', 2 ** 31, 0]] }), 'Call 1 of this session has a value out of its range: x = 2147483648.'],
    ['an unknown kind', session({ calls: [[0, 'r', 450, 250], [0, 'j', 1]] }), 'Call 2 of this session is of no kind that GLUT delivers: "j".'],
    ['a negative count', session({ calls: [[-1, 'k', 43, 0, 0]] }), 'Call 1 of this session has no valid count of idle steps: -1.'],
  ];
  const refused = ' Nothing of it was replayed: the program runs as if the page had been opened plainly.';
  const { page } = await openProgram(t);
  const before = await pauseStill(page);
  for (const [what, json, reason] of cases) {
    await replayFile(page, json, 'bad-session');
    assert.equal(await waitInPage(page, `${what} refused`, (r) => document.getElementById('session-status').textContent === r &&
      document.getElementById('session-status').textContent, reason + refused), reason + refused, what);
    assert.ok(await page.evaluate(() => Module === window.runBefore), `${what}: the program was started again`);
  }
  assert.deepEqual(await state(page), before, 'a refused session changed the record');
  await page.focus('#canvas');
  await pressUntil(page, '+', 'the "+" after the refusals', (v) => Module.sceneState().orbitSpeed === v, f32(before.orbitSpeed * kFactor));

  // Links cut short or altered: the page opens plainly, at its first record, and says why.
  const { page: recorder } = await openProgram(t);
  await startRecording(recorder);
  await pressUntil(recorder, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const { link } = await stopRecording(recorder);
  const code = link.split('#session=')[1];
  const middle = Math.floor(code.length / 2);
  for (const [what, changed] of [['cut short', code.slice(0, -6)],
    ['altered', code.slice(0, middle) + (code[middle] === 'A' ? 'B' : 'A') + code.slice(middle + 1)]]) {
    const { page: linked } = await openProgram(t, { url: `${pageUrl}#session=${changed}` });
    assert.equal(await sessionStatus(linked), 'The session in this address is cut short or altered.' + refused, what);
    const s = await state(linked);
    assert.equal(s.tilt, -50, `${what}: a call of the link was made`);
    await linked.focus('#canvas');
    await pressUntil(linked, '+', `the "+" after the ${what} link`, () => Module.sceneState().orbitSpeed === Math.fround(Math.fround(0.31) * Math.fround(1.01)));
  }
});

// The drivers cannot drag a file from the desktop: the drop is made in the page, with the file in
// its DataTransfer, as the browser hands a dropped file to the page.
test('a session file dropped on the page replays it', async (t) => {
  const { page } = await openProgram(t);
  await startRecording(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  const count = JSON.parse(recorded.json).calls.length;
  await page.evaluate((json) => {
    window.runBefore = Module;
    const data = new DataTransfer();
    data.items.add(new File([json], 'ring-scene-session.json', { type: 'application/json' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, recorded.json);
  assert.equal(await replayedAll(page), `Replayed ${count} calls: the record is the one that was recorded.`);
  assert.ok(await page.evaluate(() => Module !== window.runBefore), 'the program was not started again for the replay');
  assert.deepEqual(await state(page), recorded.state);
});

test('the address starts the page paused with #paused, and in French with #lang=fr', async (t) => {
  const { page } = await openProgram(t, { url: `${pageUrl}#paused&lang=fr` });
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  const s = await state(page);
  assert.deepEqual([s.animating, s.orbitAngle], [0, 0], 'paused before the first idle step');
  // Recorded, the space press is the session's own.
  await startRecording(page);
  const { json } = await stopRecording(page);
  assert.deepEqual(JSON.parse(json).calls.map((c) => c.slice(1)), [['r', 450, 250], ['k', 32, 0, 0]]);
});

test('hidden, the Events view and the lesson cost nothing; shown and paused, the view sets no timer and asks for no frame', async (t) => {
  const { page } = await openProgram(t, { beforeLoad: watchTimers });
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

// Timers and frame requests that the page's own code makes, counted as it makes them; the
// driver's polling, which runs in the page too, is told apart by where it was called from. In
// Firefox the test's own evaluated code is reported as the page's file too: it requests its
// frames through ownRequestAnimationFrame, which is not counted.
// Paused (on a page opened with watchTimers): once whatever was pending when the pause came
// (the last step, the frame it asked for, a counter update) has run out, 20 of the browser's
// frames pass with no step, no frame drawn or asked for, and no timer set.
async function expectQuietWhilePaused(page) {
  await waitInPage(page, 'the last pending step and its frame running out',
    () => window.timerWatch.pendingTimers() === 0 && window.timerWatch.pendingFrames() === 0);
  const requests = await page.evaluate(() => window.timerWatch.frameRequests);
  // The program's frames are asked for by the page's code too: a watch that does not see them
  // would wait for nothing above.
  assert.ok(requests >= (await counters(page)).frames, `the watch saw ${requests} frame requests for the program's frames`);
  const before = await counters(page);
  assert.deepEqual(await countersAfterBrowserFrames(page, 20), before, 'no step or frame while paused');
  assert.deepEqual(await page.evaluate(() => [window.timerWatch.frameRequests, window.timerWatch.pendingTimers()]),
    [requests, 0], 'a frame asked for or a timer set while paused');
}

function watchTimers(page) {
  return page.evaluateOnNewDocument(() => {
    const pending = new Set(), pendingFrames = new Set();
    const fromPage = () => /ring-scene[^/\s]*\.html/.test(new Error().stack);
    const set = window.setTimeout, clear = window.clearTimeout;
    const raf = window.requestAnimationFrame, cancel = window.cancelAnimationFrame;
    window.timerWatch = { most: 0, pendingTimers: () => pending.size, frameRequests: 0,
      pendingFrames: () => pendingFrames.size, ownRequestAnimationFrame: (fn) => raf(fn) };
    window.setTimeout = (fn, ms, ...rest) => {
      if (!fromPage()) return set(fn, ms, ...rest);
      const id = set((...a) => { pending.delete(id); fn(...a); }, ms, ...rest);
      pending.add(id);
      window.timerWatch.most = Math.max(window.timerWatch.most, pending.size);
      return id;
    };
    window.clearTimeout = (id) => { pending.delete(id); clear(id); };
    window.requestAnimationFrame = (fn) => {
      if (!fromPage()) return raf(fn);
      window.timerWatch.frameRequests++;
      const id = raf((...a) => { pendingFrames.delete(id); fn(...a); });
      pendingFrames.add(id);
      return id;
    };
    window.cancelAnimationFrame = (id) => { pendingFrames.delete(id); cancel(id); };
  });
}

test('one idle chain after quick pause and resume pairs, and no work while paused', async (t) => {
  const { page } = await openProgram(t, { beforeLoad: watchTimers });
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

// The record as the program starts it, but for the angles, which the idle steps move on: both
// are the same number of steps from zero.
function expectFirstRecord(s, what) {
  assert.deepEqual({ ...s, orbitAngle: 0, spinAngle: 0 }, {
    tilt: -50, orbitSpeed: f32(0.31), spinSpeed: f32(1.81), animating: 1, zoom: 1, orbitAngle: 0,
    spinAngle: 0, panX: 0, panY: 0, mouseButton: 0, mouseDown: 0, lastMouseX: 0, lastMouseY: 0 }, what);
  let orbit = 0, spin = 0;
  while (orbit < s.orbitAngle) { orbit = f32(orbit + f32(0.31)); spin = f32(spin + f32(1.81)); }
  assert.deepEqual([s.orbitAngle, s.spinAngle], [orbit, spin], `${what}: both angles the same steps from zero`);
}

test('Start again ends the run and starts the program afresh, from its first frame', async (t) => {
  const { page } = await openProgram(t);
  await page.click('#events-toggle');
  await pauseStill(page);
  await drag(page, 'left', [100, 100], [140, 120], 4);
  await drag(page, 'right', [200, 100], [200, 110], 5);
  await pressUntil(page, 'ArrowUp', 'a tilt', () => Module.sceneState().tilt === -49);
  const changed = await state(page);
  assert.notDeepEqual(view(changed), view({ ...changed, tilt: -50, zoom: 1, panX: 0, panY: 0 }));

  await page.evaluate(() => { window.oldRun = Module; });
  await page.click('#restart');
  await waitInPage(page, 'the new run\'s first frame',
    () => Module !== window.oldRun && Module.glutCounters?.().frames > 0);
  // The new run starts where the program starts, on a fresh canvas, and says so in the view,
  // whose first lines are the new run's own: its idle registration and its first reshape.
  expectFirstRecord(await state(page), 'the record after Start again');
  assert.equal(await page.evaluate(() => window.oldRun.canvas.isConnected), false, 'the old canvas is gone');
  assert.equal(await page.$eval('#events-note', (e) => e.hidden), false, 'the Events view says the program started again');
  const lines = await waitInPage(page, 'the new run\'s first lines',
    () => document.querySelectorAll('#events-log div').length >= 2 &&
      [...document.querySelectorAll('#events-log div')].slice(0, 2).map((d) => d.textContent));
  assert.deepEqual(lines, ['glutIdleFunc(onIdle)', 'reshape to 450 × 250 → onReshape: no change; no redisplay']);

  // The old run's handlers never run again: its counters stand still while the new run takes
  // keys and a drag, and the new run's picture is its own state's.
  const old = await page.evaluate(() => window.oldRun.glutCounters());
  assert.equal(old.ended, true);
  const s = await pauseStill(page);
  await drag(page, 'left', [100, 100], [120, 100], 2);
  await pressUntil(page, 'ArrowDown', 'a tilt in the new run', () => Module.sceneState().tilt === -51);
  assert.deepEqual(await page.evaluate(() => window.oldRun.glutCounters()), old, 'the old run ran again');
  const now = await fence(page);
  t.diagnostic(`mean difference from the desktop after Start again: ${compareWithDesktop(await picture(page), now, 'started-again').toFixed(3)}`);
  assert.equal(now.panX, s.panX + 1);
});

// Hidden behind another tab, the page holds its loop: over the browser's own timer ticks, which
// go on in a hidden page, no step is taken and no frame drawn; shown again, it steps again.
test('hidden, the page makes no idle step and draws no frame; shown again, it steps again', async (t) => {
  const { page } = await openProgram(t);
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

test('Escape ends the program with status 0; the last frame stays, nothing runs, reload restarts', async (t) => {
  const { page } = await openProgram(t);
  await focusCanvas(page);
  await waitInPage(page, 'some steps', () => Module.glutCounters().steps > 10);
  await page.keyboard.press('Escape');
  const status = await waitInPage(page, 'the page saying the program ended',
    () => /ended/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent);
  assert.match(status, /exit status 0\b/);
  assert.equal(await page.$eval('#restart', (b) => b.disabled), false, 'Start again stays at hand');
  const ended = await counters(page);
  assert.equal(ended.ended, true);
  const last = await picture(page);
  assert.ok(last.rgba.some((v, i) => i % 4 !== 3 && v > 0), 'the last frame is still shown');

  // Keys and drags after the end reach nothing; the browser's own frames go on. The program no
  // longer takes space and the arrows, so the page is kept from scrolling away under the drag.
  await page.evaluate(() => { document.documentElement.style.overflow = 'hidden'; });
  for (const key of [' ', 'ArrowUp', '+', 'Enter']) await page.keyboard.press(key);
  const box = await canvasBox(page);
  await page.mouse.move(box.x + 100, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x + 150, box.y + 120, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual(await countersAfterBrowserFrames(page, 30), ended,
    'no frame, step or handler after the end');

  await page.reload();
  await waitInPage(page, 'the program running again after a reload',
    () => window.Module?.glutCounters?.().steps > 5 && !Module.glutCounters().ended);
});

test('the OpenGL error line appears under the canvas as it happens', async (t) => {
  // The planted error is an invalid enum to glDepthFunc, which the browser reports too.
  const { page, lines } = await openProgram(t, { url: `${seededUrl}?planted=gl-error`, allowed: /depthFunc/i });
  await pauseStill(page); // the fence's two arrows each plant one error
  const output = await waitInPage(page, 'the error lines in the output area',
    () => document.getElementById('output').textContent.split('\n').filter(Boolean).length >= 2 &&
      document.getElementById('output').textContent);
  assert.deepEqual(output.split('\n').filter(Boolean),
    ['Attention, erreur OpenGL 1280', 'Attention, erreur OpenGL 1280']);
  assert.ok(lines.includes('Attention, erreur OpenGL 1280'), 'the line also reaches the console');
});

test('a canvas resized on the page, or in full screen, goes through the reshape handler', async (t) => {
  const { page } = await openProgram(t);
  let s = await pauseStill(page);
  // Resized while paused, the page draws the new frame by itself: the buffer was cleared.
  const frames = (await counters(page)).frames;
  await page.evaluate(() => {
    const c = document.getElementById('canvas');
    c.style.width = '600px';
    c.style.height = '300px';
  });
  await waitInPage(page, 'the drawing buffer following the new size, and a frame drawn in it',
    (n) => Module.canvas.width === 600 && Module.canvas.height === 300 && Module.glutCounters().frames > n, frames);
  t.diagnostic(`mean difference from the desktop at 600x300: ${compareWithDesktop(await picture(page), s, 'resized').toFixed(3)}`);

  // The page's Full screen button takes the canvas and its buttons, on the 1000x700 viewport in
  // headless Chromium and the X server's screen for a headed Firefox; the canvas takes what the
  // buttons leave, and its pause button works there.
  await page.click('#fullscreen');
  const size = await waitInPage(page, 'the canvas in full screen, its buffer following it',
    () => document.fullscreenElement?.id === 'stage' && Module.canvas.clientWidth > 600 &&
      Module.canvas.width === Module.canvas.clientWidth && Module.canvas.height === Module.canvas.clientHeight &&
      [Module.canvas.width, Module.canvas.height]);
  t.diagnostic(`in full screen: ${size}`);
  const inFullScreen = await page.evaluate(() => [...document.querySelectorAll('#keys button')]
    .every((b) => document.fullscreenElement.contains(b) && b.getBoundingClientRect().right <= window.innerWidth &&
      b.getBoundingClientRect().bottom <= window.innerHeight));
  assert.ok(inFullScreen, 'every button of the keys in full screen, on the screen');
  for (const animating of [1, 0]) {
    await page.click('button.key[data-key="32"]');
    await waitInPage(page, `the pause button in full screen giving animating ${animating}`,
      (a) => Module.sceneState().animating === a &&
        document.querySelector('button.key[data-key="32"]').getAttribute('aria-pressed') === String(a === 0), animating);
  }
  s = await fence(page);
  t.diagnostic(`mean difference from the desktop in full screen: ${compareWithDesktop(await picture(page), s, 'fullscreen').toFixed(3)}`);
  assert.equal(await page.$eval('#fullscreen', (b) => b.textContent), 'Leave full screen');
  await page.click('#fullscreen');
  await waitInPage(page, 'full screen left', () => document.fullscreenElement === null &&
    document.getElementById('fullscreen').textContent === 'Full screen');
});

test('at 200 % zoom the page fits its width and shows the canvas whole', async (t) => {
  // 200 % of a 1280x800 window: half the CSS pixels, each two device pixels wide.
  const { page } = await openProgram(t, {
    beforeLoad: (p) => p.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 }),
  });
  const layout = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const table = document.querySelector('table').getBoundingClientRect();
    return { right: r.right, width: r.width, viewport: window.innerWidth,
      scrollWidth: document.documentElement.scrollWidth, tableRight: table.right };
  });
  assert.equal(layout.width, 450);
  assert.ok(layout.right <= layout.viewport, `the canvas fits (${layout.right} <= ${layout.viewport})`);
  assert.ok(layout.scrollWidth <= layout.viewport, 'no sideways scrolling');
  assert.ok(layout.tableRight <= layout.viewport, 'the controls fit');
});
}

for (const name of browserNames) {
  describe(name, () => {
    before(async () => { browser = await launchBrowser(name); });
    after(async () => { await browser?.close(); });
    pageTests();
  });
}
