// Experiments on the frame: each render state switched off, and a call given other arguments,
// give the desktop program's frame with the same change; the program never sees them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { fence, forEachBrowser, pageUrl, pauseStill, pressUntil, state } from './support/page.mjs';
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
    // The two that change no pixel are compared with this case's own picture just before, in
    // the state the loop's earlier switches left, not with one taken before the loop.
    const unchanged = name === 'GL_AUTO_NORMAL' || name === 'GL_ALPHA_TEST' ? await pictureLater(page) : null;
    await page.$eval(`#render-switches input[data-name="${name}"]`, (b) => b.click());
    assert.match(await experimentText(page), new RegExp(`${name} off`));
    assert.ok(await page.$eval('#canvas', (c) => c.classList.contains('experimenting')), 'the picture is outlined');
    const { s, seen } = await pictureLater(page);
    assert.deepEqual(s, own.s, 'the record changed with the experiment');
    const mean = compareWithDesktop(seen, s, `experiment-${name}`, ['--disable', name]);
    t.diagnostic(`${name} off: mean difference from the desktop ${mean.toFixed(3)}`);
    // What the program's comments say of these two: they change no pixel.
    if (unchanged) assert.ok(Buffer.compare(Buffer.from(seen.rgba), Buffer.from(unchanged.seen.rgba)) === 0, `${name} off changed pixels`);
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

// A field of the frame's list as a learner sees it: its text, whether it is refused or marked
// as the experiment's, and the line tied to it.
const fieldSeen = (page, place, k) => page.$eval(`#frame-calls li[data-place="${place}"]`, (li, k) => {
  const input = li.querySelectorAll('code input')[k];
  const said = document.getElementById(input.getAttribute('aria-describedby'));
  return { text: input.value, invalid: input.getAttribute('aria-invalid') === 'true', edited: input.classList.contains('edited'),
    said: said.hidden ? '' : said.textContent, name: input.getAttribute('aria-label') };
}, k);
async function typeInField(page, place, k, text) {
  await page.$eval(`#frame-calls li[data-place="${place}"]`, (li, [k, text]) => {
    const input = li.querySelectorAll('code input')[k];
    input.value = text;
    input.dispatchEvent(new Event('change'));
  }, [k, text]);
}

// The numbers typed in a field, in the page's language: each either taken (the picture is the
// desktop's with that value) or refused on its field, the picture keeping the last value taken.
test('a field\'s number is read in the page\'s language, and an empty, unreadable or out-of-range one is refused on the field', async (t) => {
  const cases = [
    { language: 'fr', typed: '5,5', x: 5.5 },
    { language: 'fr', typed: '', refused: /^Ce champ est vide\u00a0: donnez un nombre\. L'image garde 5,5\.$/, x: 5.5 },
    { language: 'fr', typed: 'abc', refused: /^«\u00a0abc\u00a0» n'est pas un nombre .*L'image garde 5,5\.$/, x: 5.5 },
    { language: 'fr', typed: '1e308', refused: /^1e308 dépasse ce que tient un float .*L'image garde 5,5\.$/, x: 5.5 },
    { language: 'fr', typed: '-1e39', refused: /^-1e39 dépasse ce que tient un float .*L'image garde 5,5\.$/, x: 5.5 },
    { language: 'fr', typed: '-2,25', x: -2.25 }, // a good value after bad ones
    { language: 'en', typed: '5.5', x: 5.5 },
    { language: 'en', typed: '5,5', refused: /^“5,5” is not a number .*The frame keeps 5\.5\.$/, x: 5.5 }, // never 55
    { language: 'en', typed: '1e39', refused: /^1e39 is past a float's range .*The frame keeps 5\.5\.$/, x: 5.5 },
  ];
  const pages = {};
  for (const c of cases) {
    if (!pages[c.language]) {
      const { page } = await browser.open(t, { url: `${pageUrl}?lang=${c.language}` });
      await openFrame(page);
      pages[c.language] = { page, place: await placeOf(page, 'glTranslatef(', 'cube 3') };
    }
    const { page, place } = pages[c.language];
    const own = await page.$$eval(`#frame-calls li[data-place="${place}"] input`, (all) => all.map((i) => i.dataset.own));
    await typeInField(page, place, 0, c.typed);
    const what = `${c.language} "${c.typed}"`;
    const seen = await fieldSeen(page, place, 0);
    assert.equal(seen.invalid, !!c.refused, `${what}: refused on the field: ${JSON.stringify(seen)}`);
    if (c.refused) assert.match(seen.said, c.refused, `${what}: the field's line`);
    else assert.equal(seen.edited, true, `${what}: marked as the experiment's`);
    assert.deepEqual((await page.evaluate(() => Module.experimentState().edited)).map((e) => e.values),
      [[c.x, Number(own[1]), Number(own[2])]], `${what}: the call's values`);
    const { s, seen: picture } = await pictureLater(page);
    const mean = compareWithDesktop(picture, s, `experiment-number-${c.language}-${cases.indexOf(c)}`,
      ['--set', String(place), [c.x, own[1], own[2]].join(',')]);
    t.diagnostic(`${what}: the frame at ${c.x}, mean difference ${mean.toFixed(3)}`);
  }
});

// After a capture, a field shows the program's value or, marked, the experiment's; setting
// another field of the call, and back, keeps the experiment, and the picture says so.
test('after a capture the fields tell the program\'s values from the experiment\'s, and the picture agrees with them', async (t) => {
  const { page } = await browser.open(t);
  await openFrame(page);
  const place = await placeOf(page, 'glTranslatef(', 'cube 3');
  const own = await page.$$eval(`#frame-calls li[data-place="${place}"] input`, (all) => all.map((i) => i.value));
  await typeInField(page, place, 0, '4');
  // The list is written into where the frame's calls are the same: the capture is seen in its
  // words, which wait for the next frame, then count its calls again.
  const asked = await page.$eval('#frame-capture', (b) => { b.click(); return document.getElementById('frame-count').textContent; });
  assert.equal(asked, 'The next frame drawn will be captured.', 'the second capture asked for');
  await waitInPage(page, 'the second capture\'s list', () => /^onDisplay made \d+ calls/.test(document.getElementById('frame-count').textContent));
  await page.focus('#canvas');
  const first = await fieldSeen(page, place, 0), second = await fieldSeen(page, place, 1);
  assert.deepEqual([first.text, first.edited, second.text, second.edited], ['4', true, own[1], false], 'the fields after the capture');
  assert.match(first.said, new RegExp(`^Value 1 is the experiment's; the program's is ${own[0]}\\.$`));
  await typeInField(page, place, 1, String(Number(own[1]) + 1));
  await typeInField(page, place, 1, own[1]);
  assert.deepEqual([(await fieldSeen(page, place, 0)).text, (await fieldSeen(page, place, 0)).edited], ['4', true]);
  const { s, seen } = await pictureLater(page);
  compareWithDesktop(seen, s, 'experiment-after-capture', ['--set', String(place), [4, own[1], own[2]].join(',')]);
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
