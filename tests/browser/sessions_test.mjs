// Sessions: recorded from the program's start, replayed from a file, a drop or a link, and refused
// with the reason when they are bad.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserNames, waitInPage } from './support/browser.mjs';
import { browserFixture, f32, fence, forEachBrowser, kFactor, pageUrl, pauseStill, pressUntil, state, touchScreen } from './support/page.mjs';
import { picture } from './support/pictures.mjs';
import { nextStep, stepOn } from './support/lesson.mjs';
import { dropSession, recordEveryKind, replayFile, replayedAll, sessionStatus, startRecording, stopRecording } from './support/sessions.mjs';

// Recorded in one browser, replayed in the other, in one test: nothing passes between them but
// the session's text.
test('a session recorded in Chromium replays in Firefox to the same record', async (t) => {
  if (!['chromium', 'firefox'].every((name) => browserNames.includes(name))) return t.skip('it needs both browsers');
  const chromium = browserFixture('chromium'), firefox = browserFixture('firefox');
  t.after(async () => { await chromium.close(); await firefox.close(); });
  await chromium.launch();
  const recording = await chromium.open(t, { beforeLoad: touchScreen() });
  const recorded = await recordEveryKind(recording.page);
  await firefox.launch();
  const { page } = await firefox.open(t);
  await replayFile(firefox, page, recorded.json, 'session-from-chromium');
  assert.match(await replayedAll(page), /the record is the one that was recorded\.$/);
  assert.deepEqual(await state(page), JSON.parse(recorded.json).record);
});

forEachBrowser((browser) => {
test('a session of over 200 calls of every kind replays from its file and from its link to the same record and picture', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: touchScreen() });
  const recorded = await recordEveryKind(page, (status) => assert.match(status, /^Recording from the program's start/));
  const session = JSON.parse(recorded.json);
  const kinds = new Set(session.calls.map((c) => c[1]));
  t.diagnostic(`${session.calls.length} calls, ${recorded.json.length} bytes as a file, ${recorded.link.length} characters as a link`);
  assert.ok(session.calls.length >= 200, `only ${session.calls.length} calls`);
  assert.deepEqual([...kinds].sort(), ['k', 'm', 'r', 's', 'v'], 'a call of every kind');
  assert.ok(session.calls.filter((c) => c[1] === 'r').length >= 3, 'the start and the two resizes');
  assert.deepEqual([session.format, session.program, session.version], [1, 'ring-scene', process.env.RING_SCENE_VERSION]);
  assert.deepEqual(session.record, recorded.state, 'the session keeps the record it ended with');
  assert.ok(recorded.link.length < 8192, `the link is ${recorded.link.length} characters`);
  await fence(page);
  const recordedPicture = await picture(page);

  // From the file, in a fresh page; then from the link, in another.
  const fromFile = await browser.open(t);
  await replayFile(browser, fromFile.page, recorded.json, 'session');
  const fromLink = await browser.open(t, { url: recorded.link });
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
  const onPhone = await browser.open(t, { url: recorded.link,
    beforeLoad: touchScreen({ width: 390, height: 844, ratio: 3, phone: true }) });
  assert.match(await replayedAll(onPhone.page), /the record is the one that was recorded\.$/);
  assert.deepEqual(await state(onPhone.page), recorded.state, 'replayed on a phone, the record is not the one recorded');
});

test('recorded and replayed in step mode, a session is one recorded call a step, each marked as replayed', async (t) => {
  const { page } = await browser.open(t);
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

  await replayFile(browser, page, recorded.json, 'stepped-session');
  await waitInPage(page, 'the replaying run', () => Module !== window.runBefore && Module.stepMake);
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

// The drivers cannot drag a file from the desktop: the drop is made in the page, with the file in
// its DataTransfer, as the browser hands a dropped file to the page.
test('a session file dropped on the page replays it', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  const count = JSON.parse(recorded.json).calls.length;
  await dropSession(page, recorded.json);
  assert.equal(await replayedAll(page), `Replayed ${count} calls: the record is the one that was recorded.`);
  assert.ok(await page.evaluate(() => Module !== window.runBefore), 'the program was not started again for the replay');
  assert.deepEqual(await state(page), recorded.state);
});

test('the address starts the page paused with #paused, and in French with #lang=fr', async (t) => {
  const { page } = await browser.open(t, { url: `${pageUrl}#paused&lang=fr` });
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  const s = await state(page);
  assert.deepEqual([s.animating, s.orbitAngle], [0, 0], 'paused before the first idle step');
  // Recorded, the space press is the session's own.
  await startRecording(page);
  const { json } = await stopRecording(page);
  assert.deepEqual(JSON.parse(json).calls.map((c) => c.slice(1)), [['r', 450, 250], ['k', 32, 0, 0]]);
});

test('a link made after the language is switched opens in that language, the address\'s other options kept', async (t) => {
  const { page } = await browser.open(t, { url: `${pageUrl}?lang=en&x=a%20b` });
  await page.$eval('#language button[data-lang="fr"]', (b) => b.click());
  await startRecording(page);
  const { link } = await stopRecording(page);
  const url = new URL(link);
  assert.deepEqual([url.searchParams.get('lang'), url.searchParams.get('x'), url.hash.startsWith('#session=')], ['fr', 'a b', true], link);
});
});
