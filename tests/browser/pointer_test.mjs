// The pointer and touch: drags pan and zoom with the desktop's arithmetic, one finger and two, at
// every pixel ratio, and no button is ever left held.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, drag, f32, fence, forEachBrowser, kFactor, pauseStill, state, touchScreen, view } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';

forEachBrowser((browser) => {
test('drags pan and zoom with the desktop arithmetic, on and off the canvas', async (t) => {
  const { page } = await browser.open(t);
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

test('one finger pans as a left drag does, two fingers pinch-zoom, a tap changes nothing', async (t) => {
  const { page } = await browser.open(t, {
    beforeLoad: touchScreen(),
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
  const { page } = await browser.open(t, {
    beforeLoad: touchScreen(),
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

  if (browser.skipUnless(t, 'cdp-touch')) return;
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

// The window's pixels are CSS pixels at every pixel ratio: a drag of 60 of them pans 3 units, a
// spread of 60 zooms by 60 single-precision steps of 1.01, under a mouse and under fingers, as a
// desktop window on a normal screen does.
test('drags and pinches go at the desktop\'s pace at pixel ratios 1, 2 and 3', async (t) => {
  let zoom = 1;
  for (let i = 0; i < 60; i++) zoom = f32(zoom * kFactor);
  for (const ratio of [1, 2, 3]) {
    const { page } = await browser.open(t, {
      beforeLoad: touchScreen({ ratio }),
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
});
