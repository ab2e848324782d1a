// The page's tests' fixture: each suite runs in every browser, each test on a fresh page with the
// program started, driven only through the browser's input pipeline; and the waits that those
// tests share. Every wait is on something the page shows or reports; "nothing changed" is shown
// with a fence, a later input whose effect is known.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { browserNames, launchBrowser, waitInPage } from './browser.mjs';

export const pageUrl = pathToFileURL(process.env.RING_SCENE_WEB_PAGE).href;
export const seededUrl = pathToFileURL(process.env.RING_SCENE_WEB_SEEDED_PAGE).href;
export const kTitle = 'Programmation événementielle avec GLUt';
export const f32 = Math.fround;
export const kFactor = f32(1.01);

// The program's own line, the only thing the page may write to the console.
const kErrorLine = /^Attention, erreur OpenGL \d+$/;

// What a test needs that only one browser's driver gives, and why: such a test runs there only.
const kOnlyIn = {
  'firefox-keys': ['firefox', 'Firefox\'s own keyboard path; Chromium\'s is tested with other layouts'],
  'cdp-layouts': ['chromium', 'other layouts are sent as raw key events over CDP, which is Chromium\'s'],
  'cdp-touch': ['chromium', 'a cancelled touch and a pen are sent over CDP, which is Chromium\'s'],
  'cdp-no-javascript': ['chromium', 'JavaScript is turned off for a page over CDP, which is Chromium\'s'],
  'cdp-folder': ['chromium', 'a folder is given to a file input over CDP, which is Chromium\'s; Firefox\'s driver refuses one'],
};

// One browser for a suite's tests: launched before them, closed after them.
export function browserFixture(name) {
  let launched = null;
  const fixture = {
    name,
    inFirefox: () => name === 'firefox',
    launch: async () => { launched = await launchBrowser(name); },
    close: async () => { await launched?.close(); },
    newPage: () => launched.newPage(),
    // The page (a tab, not a frame) that the browser opens next at an address that match(url)
    // accepts.
    waitForPage: async (match) => {
      const known = new Set(launched.browser.targets());
      const target = await launched.browser.waitForTarget((t) => !known.has(t) && t.type() === 'page' && match(t.url()),
        { timeout: 30_000 });
      return target.page();
    },
    // A fresh page with the program started (see openProgram).
    open: (t, options) => openProgram(fixture, t, options),
    // Skips the test, saying why, where this browser's driver cannot give what it needs.
    skipUnless: (t, need) => {
      const [only, why] = kOnlyIn[need];
      if (name === only) return false;
      t.skip(why);
      return true;
    },
  };
  return fixture;
}

// The tests given, run in each browser (those that RING_SCENE_BROWSERS names, else both), one
// after the other.
export function forEachBrowser(tests) {
  for (const name of browserNames) {
    describe(name, () => {
      const browser = browserFixture(name);
      before(browser.launch);
      after(browser.close);
      tests(browser);
    });
  }
}

// A fresh page with the program started; every uncaught exception it throws and every console
// message that is not the program's own output is kept, and checked when the test closes it:
// over every test's use of the page, the console carries nothing the program or the page did
// not mean to say. beforeLoad prepares the page before its code runs (a script of the test's
// own, another screen).
// A test that plants a GL error allows the browser's own report of it (allowed).
// The first frame waits on the browser compiling and starting the program, which takes
// seconds beside other suites: its bound is 90 s, or longer (firstFrameBound) for an address
// that the browser is slow to load. A page that opens held in step mode draws no frame: it is ready when its
// stepping controls are (held).
const drewAFrame = () => window.Module?.glutCounters?.().frames > 0;
const heldReady = () => window.Module?.stepMake && !document.getElementById('step-next').disabled &&
  !document.getElementById('stepper').hidden;
export const kFirstFrameBound = 90_000;
export async function openProgram(browser, t, { url = pageUrl, beforeLoad, allowed = null, firstFrameBound = kFirstFrameBound, held = false } = {}) {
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
  await waitInPage(page, held ? 'the program held in step mode' : 'the first frame', held ? heldReady : drewAFrame,
    undefined, firstFrameBound);
  return { page, lines };
}

export const state = (page) => page.evaluate(() => Module.sceneState());
export const counters = (page) => page.evaluate(() => Module.glutCounters());

// The program's counters after the given number of the browser's own frames, seen from the
// test's side: the clock that goes on whatever the program does. Its frame requests are the
// test's, never counted as the page's (see watchTimers).
export const countersAfterBrowserFrames = (page, frames) => page.evaluate((n) => new Promise((resolve) => {
  const raf = window.timerWatch?.ownRequestAnimationFrame || requestAnimationFrame;
  let k = 0;
  const tick = () => (++k < n ? raf(tick) : resolve(Module.glutCounters()));
  raf(tick);
}), frames);

// The keyboard goes to the canvas once it has been clicked; a click without motion changes
// nothing in the view.
export async function focusCanvas(page) {
  // At the window's 225, 125, on a whole pixel of the screen, as a browser may round the point.
  const box = await canvasBox(page);
  await page.mouse.click(Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2));
  await waitInPage(page, 'the canvas taking the focus', () => document.activeElement?.id === 'canvas');
}

// Presses a key and waits until the state shows its effect.
export async function pressUntil(page, key, what, condition, arg) {
  await page.keyboard.press(key);
  return waitInPage(page, what, condition, arg);
}

// Pauses, then tilts up and down again: the frame after the Down shows the paused state with the
// tilt it had, and says that the arrows' frames were drawn.
export async function pauseStill(page) {
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  return fence(page);
}

// Up then Down, each waited for in the state and in the frame drawn after it: a frame counted
// before the key arrived (one an experiment asked for, say) is not that frame, so the wait is
// also for no frame left asked for. Returns the state after.
export async function fence(page) {
  for (const [key, step] of [['ArrowUp', 1], ['ArrowDown', -1]]) {
    const before = await page.evaluate(() => [Module.sceneState().tilt, Module.glutCounters().frames]);
    await pressUntil(page, key, `the frame after ${key}`,
      ([tilt, frames, step]) => Module.sceneState().tilt === tilt + step &&
        Module.glutCounters().frames > frames && !Module.glutCounters().frameAsked, [...before, step]);
  }
  return state(page);
}


export const canvasBox = async (page) => (await page.$('#canvas')).boundingBox();

// A drag of many small motion events, pointer pixel by pixel, as a hand makes one.
export async function drag(page, button, from, to, steps) {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + from[0], box.y + from[1]);
  await page.mouse.down({ button });
  await page.mouse.move(box.x + to[0], box.y + to[1], { steps });
  await waitInPage(page, `the ${button} drag reaching its end`,
    ([x, y]) => Module.sceneState().lastMouseX === x && Module.sceneState().lastMouseY === y, to);
  await page.mouse.up({ button });
  await waitInPage(page, `the ${button} button's release`, () => Module.sceneState().mouseDown === 0);
}

// The view's fields, which a tap or a cut-short drag must leave as they were; the pointer's own
// fields say where it was last seen, and may change.
export const view = (s) => ({ tilt: s.tilt, orbitSpeed: s.orbitSpeed, animating: s.animating, zoom: s.zoom,
  orbitAngle: s.orbitAngle, spinAngle: s.spinAngle, panX: s.panX, panY: s.panY });

// A window of the given size: a phone's (touch, three device pixels a CSS pixel) where it is
// narrower than 700 pixels, else a desktop's.
export const sized = (width, height) => (p) => {
  const phone = width < 700;
  return p.setViewport({ width, height, deviceScaleFactor: phone ? 3 : 1, isMobile: phone, hasTouch: phone });
};

// The program's first record, before any idle step.
export const kFirstRecord = Object.freeze({ tilt: -50, orbitSpeed: f32(0.31), spinSpeed: f32(1.81), animating: 1, zoom: 1,
  orbitAngle: 0, spinAngle: 0, panX: 0, panY: 0, mouseButton: 0, mouseDown: 0, lastMouseX: 0, lastMouseY: 0 });

// A page with a touch screen as well as a mouse, at the fixture's size (or another's).
export const touchScreen = ({ width = 1000, height = 700, ratio = 1, phone = false } = {}) =>
  (p) => p.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: phone, hasTouch: true });

// The record as the program starts it, but for the angles, which the idle steps move on: both
// are the same number of steps from zero.
export function expectFirstRecord(s, what) {
  assert.deepEqual({ ...s, orbitAngle: 0, spinAngle: 0 }, kFirstRecord, what);
  let orbit = 0, spin = 0;
  while (orbit < s.orbitAngle) { orbit = f32(orbit + f32(0.31)); spin = f32(spin + f32(1.81)); }
  assert.deepEqual([s.orbitAngle, s.spinAngle], [orbit, spin], `${what}: both angles the same steps from zero`);
}
