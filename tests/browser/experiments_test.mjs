// Experiments on the frame: each render state switched off, and a call given other arguments,
// give the desktop program's frame with the same change; the program never sees them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { fence, forEachBrowser, pauseStill, pressUntil, state } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';
import { replayedAll, replayFile, startRecording, stopRecording } from './support/sessions.mjs';

const kCapabilities = ['GL_LIGHTING', 'GL_LIGHT0', 'GL_LIGHT1', 'GL_LIGHT2', 'GL_DEPTH_TEST', 'GL_NORMALIZE',
  'GL_AUTO_NORMAL', 'GL_CULL_FACE', 'GL_ALPHA_TEST', 'GL_BLEND'];

// Paused, with a frame captured: the frame view, its switches and its calls, open.
async function openFrame(page) {
  await pauseStill(page);
  await page.click('#frame-capture');
  await waitInPage(page, 'the captured frame with its switches', () => document.querySelectorAll('#frame-calls li').length > 0 &&
    document.querySelectorAll('#render-switches input').length > 0);
  await page.focus('#canvas');
}

const experimentText = (page) => page.$eval('#experiment-status', (e) => (e.hidden ? null : e.textContent.trim()));

// The picture some frames after the change: a fence's two frames, so that a change kept for
// one frame only is seen to be lost.
async function pictureLater(page) {
  const s = await fence(page);
  return { s, seen: await picture(page) };
}

forEachBrowser((browser) => {
test('each render state switched off gives the desktop\'s frame with it disabled, and the blend and depth functions too', async (t) => {
  const { page } = await browser.open(t);
  await openFrame(page);
  const names = await page.$$eval('#render-switches input', (all) => all.map((b) => b.dataset.name));
  assert.deepEqual(names, kCapabilities, 'a switch for each capability that initRenderState enables, in its order');
  const own = await pictureLater(page);
  compareWithDesktop(own.seen, own.s, 'experiment-none');
  for (const name of kCapabilities) {
    await page.$eval(`#render-switches input[data-name="${name}"]`, (b) => b.click());
    assert.match(await experimentText(page), new RegExp(`${name} off`));
    assert.ok(await page.$eval('#canvas', (c) => c.classList.contains('experimenting')), 'the picture is outlined');
    const { s, seen } = await pictureLater(page);
    assert.deepEqual(s, own.s, 'the record changed with the experiment');
    const mean = compareWithDesktop(seen, s, `experiment-${name}`, ['--disable', name]);
    t.diagnostic(`${name} off: mean difference from the desktop ${mean.toFixed(3)}`);
    // What the program's comments say of these two: they change no pixel.
    if (name === 'GL_AUTO_NORMAL' || name === 'GL_ALPHA_TEST')
      assert.ok(Buffer.compare(Buffer.from(seen.rgba), Buffer.from(own.seen.rgba)) === 0, `${name} off changed pixels`);
    await page.$eval(`#render-switches input[data-name="${name}"]`, (b) => b.click());
    assert.equal(await experimentText(page), null, `${name} back on, an experiment is still shown`);
  }
  for (const [select, option] of [['#render-blend', '--blend-one-one'], ['#render-depth', '--depth-always']]) {
    await page.$eval(select, (e) => { e.value = '1'; e.dispatchEvent(new Event('change')); });
    const { s, seen } = await pictureLater(page);
    t.diagnostic(`${option}: mean difference ${compareWithDesktop(seen, s, `experiment${option}`, [option]).toFixed(3)}`);
    await page.$eval(select, (e) => { e.value = '0'; e.dispatchEvent(new Event('change')); });
  }
  assert.equal(await experimentText(page), null);
});

// A call by its place in the frame: the first that starts with what, in the block labelled by.
const placeOf = (page, what, label) => page.$$eval('#frame-calls li', (all, [what, label]) => {
  let inBlock = label === null;
  for (const li of all) {
    // A label stands on the block's glPushMatrix, or on a material's own call.
    if (!inBlock && li.querySelector('.frame-label')?.textContent === label) inBlock = true;
    if (inBlock && li.textContent.startsWith(what)) return Number(li.dataset.place);
  }
  return -1;
}, [what, label]);

async function setArgs(page, place, values) {
  await page.$$eval(`#frame-calls li[data-place="${place}"] input`, (inputs, values) => {
    inputs.forEach((input, k) => { input.value = String(values[k]); });
    inputs[inputs.length - 1].dispatchEvent(new Event('change'));
  }, values);
}

test('a call given other arguments gives the desktop\'s frame with that call overridden', async (t) => {
  const { page } = await browser.open(t);
  await openFrame(page);
  const cases = [
    { what: 'the model\'s tilt', call: 'glRotatef(', label: 'the whole model', values: [0, 1, 0, 0] },
    { what: 'cube 3\'s place', call: 'glTranslatef(', label: 'cube 3', values: null },
    { what: 'the ring\'s colour', call: 'glMaterialfv(', label: 'the ring', values: [0, 0, 1, 0.5] },
  ];
  for (const c of cases) {
    const place = await placeOf(page, c.call, c.label);
    assert.ok(place >= 0, `no ${c.call} in ${c.label}`);
    const own = await page.$$eval(`#frame-calls li[data-place="${place}"] input`, (all) => all.map((i) => Number(i.value)));
    const values = c.values ?? [own[0] + 1, own[1] + 1, own[2]];
    await setArgs(page, place, values);
    assert.match(await experimentText(page), new RegExp(`\\(call ${place + 1}, ${c.label}\\) changed`));
    const { s, seen } = await pictureLater(page);
    const mean = compareWithDesktop(seen, s, `experiment-call-${place}`, ['--set', String(place), values.map(String).join(',')]);
    t.diagnostic(`${c.what} (call ${place}) ${JSON.stringify(values)}: mean difference ${mean.toFixed(3)}`);
    await setArgs(page, place, own);
    assert.equal(await experimentText(page), null, `${c.what} given back its own values`);
  }
});

test('an experiment leaves the record alone, a session made during one replays without it, and Undo gives the program\'s frame back', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await openFrame(page);
  const before = await state(page);
  await page.$eval('#render-switches input[data-name="GL_BLEND"]', (b) => b.click());
  await setArgs(page, await placeOf(page, 'glTranslatef(', 'cube 3'), [3, 3, 0]);
  const after = await fence(page);
  assert.deepEqual(after, before, 'the experiment changed the record');
  await pressUntil(page, '+', 'a faster orbit', (v) => Module.sceneState().orbitSpeed !== v, before.orbitSpeed);
  const recorded = await stopRecording(page);

  const other = await browser.open(t);
  await replayFile(browser, other.page, recorded.json, 'experiment-session');
  assert.match(await replayedAll(other.page), /the record is the one that was recorded\.$/);
  assert.deepEqual(await state(other.page), recorded.state);
  assert.equal(await experimentText(other.page), null, 'the experiment went with the session');

  await page.bringToFront(); // a page behind another draws no frames
  await page.click('#experiment-undo');
  assert.equal(await experimentText(page), null);
  assert.ok(!(await page.$eval('#canvas', (c) => c.classList.contains('experimenting'))), 'the outline stays');
  await page.focus('#canvas');
  const { s, seen } = await pictureLater(page);
  compareWithDesktop(seen, s, 'experiment-undone');
});
});
