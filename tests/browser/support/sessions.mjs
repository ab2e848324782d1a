// Sessions as the tests make and replay them: through the page's Record button, its file input
// and its link, as a teacher and a student do.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitInPage } from './browser.mjs';
import { canvasBox, f32, kFactor, pageUrl, pressUntil, state } from './page.mjs';
import { outputDir } from './pictures.mjs';

// Sessions: the calls GLUT makes, recorded from the program's start, replayed from it.
export const sessionStatus = (page) => page.$eval('#session-status', (e) => e.textContent);

// The session's file, as the page offers it, and its link.
export async function stopRecording(page) {
  await page.$eval('#record', (b) => b.click());
  await waitInPage(page, 'the session offered', () => !document.getElementById('session-offer').hidden &&
    document.getElementById('session-link').href.includes('#session='));
  return page.evaluate(async () => ({ json: await (await fetch(document.getElementById('session-file').href)).text(),
    link: document.getElementById('session-link').href, state: Module.sceneState() }));
}

export async function startRecording(page) {
  await page.evaluate(() => { window.runBefore = Module; });
  await page.$eval('#record', (b) => b.click());
  // Running, its first frame; in step mode it starts held.
  await waitInPage(page, 'the recording run', () => Module !== window.runBefore && Module.glutCounters &&
    (Module.glutCounters().frames > 0 || !document.getElementById('stepper').hidden));
  await page.focus('#canvas');
}

// A session replayed from its file, chosen with the page's file input, in the page given.
export async function replayFile(browser, page, json, name) {
  const path = join(outputDir, `${name}-${browser.name}.json`);
  writeFileSync(path, json);
  await page.evaluate(() => { window.runBefore = Module; });
  await (await page.$('#replay-file')).uploadFile(path);
}

// A session's file dropped on the page, as the browser hands a dropped file to it (the drivers
// cannot drag one from the desktop), with Start again clicked just before or just after it in
// the same task where asked. Gives the sessions' status line right after the drop.
export const dropSession = (page, json, { restart = null } = {}) => page.evaluate(([json, restart]) => {
  window.runBefore = Module;
  if (restart === 'before') document.getElementById('restart').click();
  const data = new DataTransfer();
  data.items.add(new File([json], 'ring-scene-session.json', { type: 'application/json' }));
  document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  if (restart === 'after') document.getElementById('restart').click();
  return document.getElementById('session-status').textContent;
}, [json, restart]);

// A replay held in step mode, walked with Next to its end in one go: the record at each step,
// by its position on the timeline (the first, the record before any step).
export const walkReplayToEnd = (page) => page.evaluate(() => {
  const records = [Module.sceneState()];
  for (let k = 0; k < 10000 && !/^Replayed/.test(document.getElementById('session-status').textContent); k++) {
    document.getElementById('step-next').click();
    records[Module.timelineInfo().position] = Module.sceneState();
  }
  return records;
});

// A replay held in step mode, walked on with Next from the step it stands at until the replay
// is over and the newest step is shown (bounded: a replay that never ends stops there): the
// record at each step walked, by its position, and the timeline at the end.
export const walkOnToEnd = (page) => page.evaluate(() => {
  const records = [];
  const over = () => { const i = Module.timelineInfo(); return !i.replaying && i.position === i.count; };
  records[Module.timelineInfo().position] = Module.sceneState();
  for (let k = 0; k < 10000 && !over(); k++) {
    document.getElementById('step-next').click();
    records[Module.timelineInfo().position] = Module.sceneState();
  }
  return { records, info: Module.timelineInfo(), status: document.getElementById('session-status').textContent };
});

// A short session of keys, recorded from a page opened with the address's options given, each
// key waited for in the record and followed by idle steps where asked (the program's steps
// counted). Gives the recording page, the link and the record the session keeps.
export async function recordKeys(browser, t, options, keys, { idleAfterEach = 0 } = {}) {
  const { page } = await browser.open(t, { url: `${pageUrl}${options}` });
  await startRecording(page);
  for (const key of keys) {
    const before = await state(page);
    await pressUntil(page, key, `${key} taken`, (s) => {
      const now = Module.sceneState();
      return now.tilt !== s.tilt || now.orbitSpeed !== s.orbitSpeed || now.animating !== s.animating;
    }, before);
    if (!idleAfterEach || !(await state(page)).animating) continue;
    const steps = await page.evaluate(() => Module.glutCounters().steps);
    await waitInPage(page, `${idleAfterEach} idle steps after ${key}`, (n) => Module.glutCounters().steps >= n, steps + idleAfterEach);
  }
  const { json, link } = await stopRecording(page);
  return { page, link, json, record: JSON.parse(json).record };
}

export const replayedAll = (page) => waitInPage(page, 'the replay\'s end', () =>
  /^Replayed [\d,]+ calls?\b/.test(document.getElementById('session-status').textContent) && document.getElementById('session-status').textContent);

// What each key does to the record, from the record before it, in the program's arithmetic.
const kKeyEffects = {
  '+': (s) => ({ orbitSpeed: f32(s.orbitSpeed * kFactor) }),
  '-': (s) => ({ orbitSpeed: f32(s.orbitSpeed / kFactor) }),
  'Enter': (s) => ({ orbitSpeed: -s.orbitSpeed }),
  ' ': (s) => ({ animating: 1 - s.animating }),
  'ArrowUp': (s) => ({ tilt: s.tilt + 1 }),
  'ArrowDown': (s) => ({ tilt: s.tilt - 1 }),
  'a': () => ({}),
};

// A session of every kind of call, recorded from the program's start in the page given (opened
// with a touch screen): keys and the buttons, with the animation running, paused and running
// again between them; both drags and a pinch, with idle steps between their motions; a resize
// and back. It ends paused. Told the status line once the recording runs (started).
export async function recordEveryKind(page, started = () => {}) {
  await startRecording(page);
  started(await sessionStatus(page));
  const box = await canvasBox(page);
  const at = (x, y) => [box.x + x, box.y + y];
  // Keys and the buttons, with the animation running, paused and running again between them.
  // Each key is waited for in what it does to the record, as the fence waits: a frame would not
  // do, as a space that pauses draws none. "a" changes nothing: the next key's effect shows
  // that it was taken, as GLUT delivers keys in order.
  for (const key of ['+', '+', 'ArrowUp', '-', 'Enter', ' ', 'ArrowDown', ' ', '+', 'a', 'ArrowUp', '-', ' ', 'ArrowDown', ' ']) {
    const want = kKeyEffects[key](await state(page));
    await pressUntil(page, key, `${key} taken`,
      (fields) => Object.entries(fields).every(([f, v]) => Module.sceneState()[f] === v), want);
  }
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
  return stopRecording(page);
}
