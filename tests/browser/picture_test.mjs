// The picture: the shared record as the page reads it, the desktop's picture at the same state, the
// WebGL calls of a frame, and the picture at the screen's resolution.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countOneFrame, countWebGLCalls } from './support/browser.mjs';
import { f32, forEachBrowser, pauseStill } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';

forEachBrowser((browser) => {
// The page's reader takes the record's layout from the program's own table (web/lesson/scene_state.cpp):
// a field read from the wrong place or as the wrong type shows here, as a value the program
// never gave it.
test('the page reads every field of the shared record as the program holds it', async (t) => {
  const { page } = await browser.open(t);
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
  const { page } = await browser.open(t);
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
// there the emulation's default value for it is never sent (see web/glut/glut.js) and one attribute
// array fewer is disabled after the draw: 33 calls. The frame adds three: the clear, the flush
// and the error check. Nothing is uploaded: a shape drawn from client memory again would upload
// its vertices every frame.
const kDrawsPerFrame = 14;

const kCallsPerDraw = { chromium: 36, firefox: 33 };

const callsPerFrame = (browser) => kDrawsPerFrame * kCallsPerDraw[browser.name] + 3; // 507, 465

test('a frame makes exactly 507 WebGL calls in Chromium and 465 in Firefox, and uploads nothing', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: (p) => p.evaluateOnNewDocument(countWebGLCalls) });
  await pauseStill(page); // many frames in, the shapes long since built
  const frame = await countOneFrame(page);
  t.diagnostic(`one frame: ${frame.calls} calls, ${frame.bytes} bytes, ${JSON.stringify(frame.byMethod)}`);
  assert.equal(frame.byMethod.drawElements, kDrawsPerFrame, 'draws in a frame');
  assert.equal(frame.calls, callsPerFrame(browser), 'WebGL calls in a frame');
  assert.equal(frame.bytes, 0, 'bytes uploaded in a frame');
});

test('the picture is drawn at the screen\'s resolution, the desktop\'s at the buffer\'s size', async (t) => {
  for (const ratio of [2, 1.5]) {
    const { page } = await browser.open(t, {
      beforeLoad: (p) => p.setViewport({ width: 1000, height: 700, deviceScaleFactor: ratio }),
    });
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(size, [450 * ratio, 250 * ratio], `the drawing buffer at a ratio of ${ratio}`);
    const s = await pauseStill(page);
    t.diagnostic(`mean difference from the desktop at a ratio of ${ratio}: ${compareWithDesktop(await picture(page), s, `ratio-${ratio}`).toFixed(3)}`);
  }
});
});
