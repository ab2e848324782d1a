// The Events view: each event as GLUT delivers it, the handler it reaches, and what it changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, counters, f32, focusCanvas, forEachBrowser, kFactor, state } from './support/page.mjs';
import { eventLines, linesOf } from './support/lesson.mjs';

forEachBrowser((browser) => {
test('the Events view shows each event, the handler it reaches, what it changed and the frame it asks for', async (t) => {
  const { page } = await browser.open(t);
  await page.click('#events-toggle');
  await focusCanvas(page); // a press and a release at the canvas's centre, 225, 125
  // The click's two lines are written at the next animation frame: the cases count from them.
  await waitInPage(page, 'the focusing click\'s lines in the Events view', () =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith('mouse GLUT_LEFT_BUTTON GLUT_UP at 225, 125'));
  let box = await canvasBox(page);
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
  // The canvas's new size widens its column, where the title then takes fewer lines above it.
  box = await canvasBox(page);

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

// A drag's merged line names only what its motion calls changed: the idle steps between them
// move the angles, and they are not the motion's.
test('a drag made while the animation runs makes a line that names no angle', async (t) => {
  const { page } = await browser.open(t);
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

// The view keeps its last 200 lines, and says how many older ones it dropped: an hour of
// input keeps no more than a minute's.
test('the Events view keeps its last 200 lines and says how many older ones it dropped', async (t) => {
  const { page } = await browser.open(t);
  await page.click('#events-toggle');
  await page.click('#events-clear');
  await waitInPage(page, 'the view cleared', () => document.querySelectorAll('#events-log div').length === 0);
  // 115 clicks, a press's line and a release's each, every click at a place of its own, so that
  // each line is told apart by its position.
  const box = await canvasBox(page);
  const line = (n) => `mouse GLUT_LEFT_BUTTON ${n % 2 ? 'GLUT_UP' : 'GLUT_DOWN'} at ${10 + (n >> 1)}, 100 → `;
  for (let k = 0; k < 115; k++) await page.mouse.click(box.x + 10 + k, box.y + 100);
  await waitInPage(page, 'the last release\'s line', (last) => document.querySelector('#events-log div:last-child')?.textContent.startsWith(last), line(229));
  assert.deepEqual((await eventLines(page)).map((l) => l.slice(0, l.indexOf('→') + 2)), Array.from({ length: 200 }, (_, k) => line(k + 30)),
    'the last 200 lines, oldest first');
  const note = () => page.$eval('#events-dropped', (e) => (e.hidden ? null : e.textContent));
  assert.equal(await note(), 'Only the last 200 lines are kept: 30 older lines were dropped.');
  await page.click('#language button[data-lang="fr"]');
  await waitInPage(page, 'the note in French', () => /^Seules/.test(document.getElementById('events-dropped').textContent));
  assert.equal(await note(), 'Seules les 200 dernières lignes sont gardées\u00a0: 30 lignes plus anciennes ont été retirées.');
  await page.click('#language button[data-lang="en"]'); // the language chosen is kept for the next page
  await waitInPage(page, 'the note in English', () => /^Only/.test(document.getElementById('events-dropped').textContent));
  await page.click('#events-clear');
  await waitInPage(page, 'the view cleared, its note gone', () => document.querySelectorAll('#events-log div').length === 0 &&
    document.getElementById('events-dropped').hidden);
});

test('Escape\'s line says that exit(0) ran and the program ended', async (t) => {
  const { page } = await browser.open(t);
  await page.click('#events-toggle');
  await focusCanvas(page); // at the canvas's centre, 225, 125
  await page.keyboard.press('Escape');
  const line = await waitInPage(page, 'the Escape\'s line', () => [...document.querySelectorAll('#events-log div')]
    .map((d) => d.textContent).find((l) => l.startsWith("keyboard '\\x1b'")));
  assert.equal(line, "keyboard '\\x1b' (27) at 225, 125 → onKey: no change; exit(0) ran: the program has ended");
});
});
