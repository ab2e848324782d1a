// Keys and the key buttons: each acts as on the desktop, to the last bit, on any layout, and the
// browser keeps its own keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { counters, f32, fence, forEachBrowser, kFactor, pauseStill, pressUntil, state } from './support/page.mjs';

forEachBrowser((browser) => {
test('keys act as on the desktop, to the last bit, and other keys do nothing', async (t) => {
  const { page } = await browser.open(t);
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
  if (browser.skipUnless(t, 'firefox-keys')) return;
  const { page } = await browser.open(t);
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
  if (browser.skipUnless(t, 'cdp-layouts')) return;
  const { page } = await browser.open(t);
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

test('each button does what its key does, to the last bit, and leaves the focus on the canvas', async (t) => {
  const { page } = await browser.open(t);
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

test('the browser keeps its own keys: only the arrows, space and the program\'s characters are stopped', async (t) => {
  const { page } = await browser.open(t);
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
});
