// A teacher's notes, as the Note editor makes them and a stepped replay shows them: the note's
// own language, its characters counted as a reader sees them, the editor closed once the note is
// attached, the note's box bounded, and a session's notes gone with its run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { forEachBrowser } from './support/page.mjs';
import { nextStep, stepOn } from './support/lesson.mjs';
import { replayFile, sessionStatus, startRecording, stopRecording } from './support/sessions.mjs';

// A family emoji: one character to a reader, seven code points, eleven UTF-16 units.
const kFamily = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}';

const noteShown = (page) => page.$eval('#step-note', (e) => (e.hidden ? null : { text: e.textContent, lang: e.querySelector('span')?.lang,
  height: e.getBoundingClientRect().height, scrolls: e.scrollHeight > e.clientHeight }));

// Next until the replay says it has ended, and the notes each step showed, walked in the page:
// a session recorded running has many idle steps between its calls.
const notesToEnd = (page) => page.evaluate(() => {
  const seen = [], box = document.getElementById('step-note');
  for (let k = 0; k < 20000 && !/^Replayed/.test(document.getElementById('session-status').textContent); k++) {
    document.getElementById('step-next').click();
    if (!box.hidden) seen.push({ last: document.getElementById('step-last').textContent, text: box.textContent,
      lang: box.querySelector('span')?.lang, height: box.getBoundingClientRect().height, scrolls: box.scrollHeight > box.clientHeight });
  }
  return seen;
});

forEachBrowser((browser) => {
test('the Note editor: the note\'s language chosen, characters counted as a reader sees them, closed on Attach', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  const cases = [
    { language: 'fr', text: 'Que va changer «\u00a0+\u00a0»\u00a0?', kept: 'Que va changer «\u00a0+\u00a0»\u00a0?' },
    // 501 families typed: the field stops at 500, as its label says.
    { language: 'en', text: kFamily.repeat(501), kept: kFamily.repeat(500) },
  ];
  for (const c of cases) {
    await page.click('#note-open');
    assert.equal(await page.$eval('#note-language', (s) => s.value), 'en', 'the note\'s language preset to the page\'s');
    await page.$eval('#note-text', (field, text) => {
      field.value = text;
      field.dispatchEvent(new InputEvent('input', { bubbles: true }));
    }, c.text);
    assert.equal(await page.$eval('#note-text', (f) => f.value), c.kept, 'the field holds at most 500 characters');
    await page.select('#note-language', c.language);
    await page.click('#note-attach');
    const after = await page.evaluate(() => ({ hidden: document.getElementById('note-editor').hidden,
      expanded: document.getElementById('note-open').getAttribute('aria-expanded'), focus: document.activeElement?.id,
      said: document.getElementById('note-said').textContent }));
    assert.deepEqual(after, { hidden: true, expanded: 'false', focus: 'note-open', said: 'Attached to the next call recorded.' });
    await page.focus('#canvas');
    await page.keyboard.press('ArrowUp');
    await waitInPage(page, 'the Up taken', (n) => Module.sceneState().tilt === -50 + n, cases.indexOf(c) + 1);
  }
  const recorded = await stopRecording(page);
  assert.equal(await page.$eval('#note-said', (p) => p.textContent), '', 'the note\'s line left after the recording stopped');
  const notes = JSON.parse(recorded.json).notes.map((n) => [n[1], n[2]]);
  assert.deepEqual(notes, cases.map((c) => [c.kept, c.language]), 'the notes as written, each in its own language');

  // Replayed stepped: each note in the language it was written in, the long one in a box of a
  // few lines that scrolls.
  await stepOn(page);
  await replayFile(browser, page, recorded.json, 'editor-notes');
  await waitInPage(page, 'the replaying run, held', () => Module !== window.runBefore && Module.stepMake &&
    /^Replaying/.test(document.getElementById('session-status').textContent));
  const seen = await notesToEnd(page);
  assert.deepEqual(seen.map((n) => [n.text.length, n.lang]), notes.map((n) => [n[0].length, n[1]]),
    `the notes seen, at ${seen.map((n) => n.last).join(', ')}; the page says ${(await sessionStatus(page)).slice(0, 200)}`);
  assert.deepEqual(seen.map((n) => n.text), notes.map((n) => n[0]), 'the notes\' text');
});

test('a note of many lines scrolls in a box of its own, and a session\'s notes leave with its run', async (t) => {
  const { page } = await browser.open(t);
  // Fifty notes of newlines at one call: 25 000 lines.
  const lines = Array.from({ length: 50 }, (_, k) => `${'\n'.repeat(498)}${k + 1}`);
  const session = { format: 1, program: 'ring-scene', version: '1.0.0', calls: [[0, 'r', 450, 250], [0, 'k', 97, 0, 0]], idle: 0,
    record: {}, notes: [...lines.slice(0, 49).map((l) => [1, l, 'en']), [2, 'The end.', 'en']] };
  await stepOn(page);
  await replayFile(browser, page, JSON.stringify(session), 'long-notes');
  await waitInPage(page, 'the replaying run, held', () => Module !== window.runBefore && Module.stepMake &&
    /^Replaying/.test(document.getElementById('session-status').textContent));
  const seen = await notesToEnd(page);
  // The call's notes and the end's, with the step that ended the replay.
  assert.deepEqual(seen.map((n) => n.text), [[...lines.slice(0, 49), 'The end.'].join('\n')], 'the notes at their step');
  const long = seen[0];
  assert.ok(long.height < 300 && long.scrolls, `the long note's box is ${long.height} px tall and scrolls: ${long.scrolls}`);
  // Start again: a fresh run, whose steps carry none of the last run's notes.
  await page.evaluate(() => { window.runBefore = Module; });
  await page.click('#restart');
  await waitInPage(page, 'the fresh run, held', () => Module !== window.runBefore && Module.stepMake &&
    !document.getElementById('step-next').disabled);
  for (let k = 0; k < 6; k++) {
    const last = await nextStep(page);
    assert.equal(await noteShown(page), null, `a note of the last run shown at "${last}"`);
  }
});
});
