// The program's life on the page: Start again, Escape, the OpenGL error line, and the reshapes of a
// resized or full-screen canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, counters, countersAfterBrowserFrames, drag, expectFirstRecord, fence, focusCanvas, forEachBrowser, pauseStill, pressUntil, seededUrl, state, view } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';

forEachBrowser((browser) => {
test('Start again ends the run and starts the program afresh, from its first frame', async (t) => {
  const { page } = await browser.open(t);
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

test('Escape ends the program with status 0; the last frame stays, nothing runs, reload restarts', async (t) => {
  const { page } = await browser.open(t);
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
  const { page, lines } = await browser.open(t, { url: `${seededUrl}?planted=gl-error`, allowed: /depthFunc/i });
  await pauseStill(page); // the fence's two arrows each plant one error
  const output = await waitInPage(page, 'the error lines in the output area',
    () => document.getElementById('output').textContent.split('\n').filter(Boolean).length >= 2 &&
      document.getElementById('output').textContent);
  assert.deepEqual(output.split('\n').filter(Boolean),
    ['Attention, erreur OpenGL 1280', 'Attention, erreur OpenGL 1280']);
  assert.ok(lines.includes('Attention, erreur OpenGL 1280'), 'the line also reaches the console');
});

test('a canvas resized on the page, or in full screen, goes through the reshape handler', async (t) => {
  const { page } = await browser.open(t);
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

// In step mode the resize that full screen makes waits as one reshape, with Next and Play among
// the picture's buttons; the last picture stays until then, stretched, and Next draws the new one.
test('in step mode, full screen keeps Next and Play beside the picture, and the steps draw it at its new size', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode on', () => !document.getElementById('stepper').hidden);
  const frames = (await counters(page)).frames;
  await page.click('#fullscreen');
  const size = await waitInPage(page, 'the canvas in full screen, its resize waiting', () =>
    document.fullscreenElement?.id === 'stage' && Module.canvas.clientWidth > 600 &&
    /reshape to/.test(document.getElementById('step-queue').textContent) && [Module.canvas.clientWidth, Module.canvas.clientHeight]);
  const stepButtons = await page.$$eval('#stage-next, #stage-play', (all) => all.map((b) => {
    const r = b.getBoundingClientRect();
    return r.width > 0 && r.right <= innerWidth && r.bottom <= innerHeight && !b.disabled;
  }));
  assert.deepEqual(stepButtons, [true, true], 'Next and Play on the screen in full screen');
  assert.equal((await page.$eval('#step-queue', (e) => e.textContent)).match(/reshape to/g).length, 1, 'one reshape waiting');
  // Held, the picture is the last frame's, stretched: not a cleared, black buffer.
  const held = await picture(page);
  let lit = 0;
  for (let i = 0; i < held.width * held.height; i++) if (held.rgba[4 * i] + held.rgba[4 * i + 1] > 60) lit++;
  assert.ok(lit > held.width * held.height / 50, `the held picture is black (${lit} lit pixels)`);

  await page.click('#stage-next');
  await waitInPage(page, 'the reshape stepped', (w) => /reshape to (\d+)/.exec(document.getElementById('step-last').textContent)?.[1] === String(w), size[0]);
  await page.click('#stage-next');
  await waitInPage(page, 'the frame stepped', (n) => Module.glutCounters().frames > n &&
    Module.canvas.width === Module.canvas.clientWidth, frames);
  const s = await state(page);
  t.diagnostic(`mean difference from the desktop, stepped in full screen: ${compareWithDesktop(await picture(page), s, 'fullscreen-stepped').toFixed(3)}`);

  await page.click('#fullscreen');
  await waitInPage(page, 'full screen left, its resize waiting', () => document.fullscreenElement === null &&
    /reshape to 450 × 250/.test(document.getElementById('step-queue').textContent));
  assert.equal((await page.$eval('#step-queue', (e) => e.textContent)).match(/reshape to/g).length, 1, 'one reshape waiting');
});

// Back to the size the program knows before its reshape was delivered, nothing is left to tell.
test('in step mode, full screen left before a step leaves no reshape waiting', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode on', () => !document.getElementById('stepper').hidden);
  await page.click('#fullscreen');
  await waitInPage(page, 'full screen, its resize waiting', () => document.fullscreenElement?.id === 'stage' &&
    /reshape to/.test(document.getElementById('step-queue').textContent));
  await page.click('#fullscreen');
  await waitInPage(page, 'full screen left, nothing waiting', () => document.fullscreenElement === null &&
    /^No input waits\.$/.test(document.getElementById('step-queue').textContent));
  assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [450, 250]);
});

test('after Escape the controls that can no longer act look disabled, the pressed Pause too', async (t) => {
  const { page } = await browser.open(t);
  await pauseStill(page);
  const look = () => page.$eval('button.key[data-key="32"]', (b) => {
    const style = getComputedStyle(b);
    return { disabled: b.disabled, pressed: b.getAttribute('aria-pressed'), opacity: style.opacity, background: style.backgroundColor };
  });
  const before = await look();
  assert.deepEqual([before.disabled, before.pressed, before.opacity], [false, 'true', '1']);
  await page.keyboard.press('Escape');
  await waitInPage(page, 'the end', () => Module.glutCounters().ended);
  const after = await look();
  assert.deepEqual([after.disabled, after.pressed], [true, 'true']);
  assert.ok(Number(after.opacity) < 1, `a disabled button at full opacity (${after.opacity})`);
  assert.notEqual(after.background, before.background, 'a disabled pressed button keeps the live blue');
});
});
