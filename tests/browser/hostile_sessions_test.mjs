// Sessions from outside the page that no link or file can break: bounded before they are read,
// checked without walking into what they nest, each refused with a short message that names
// its fault; one run for one replay; and every record the program can reach written and read
// back, at the end of the program too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitInPage } from './support/browser.mjs';
import { f32, focusCanvas, forEachBrowser, kFactor, kFirstRecord, pageUrl, pauseStill, pressUntil, state } from './support/page.mjs';
import { expectQuietWhilePaused, watchTimers } from './support/loop.mjs';
import { dropSession, replayFile, replayedAll, sessionStatus, startRecording, stopRecording } from './support/sessions.mjs';

const kRefused = ' Nothing of it was replayed: the program runs as if the page had been opened plainly.';
const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);
const sessionText = (change, raw = {}) => {
  const s = JSON.stringify({ format: 1, program: 'ring-scene', version: process.env.RING_SCENE_VERSION,
    calls: [[0, 'r', 450, 250], [2, 'k', 43, 0, 0]], idle: 0, record: { tilt: -50 }, ...change });
  // Parts written as raw JSON text, where JSON.stringify could not make them (a depth, a key).
  return Object.entries(raw).reduce((text, [marker, json]) => text.replace(`"${marker}"`, json), s);
};
const linkCode = (text) => deflateSync(Buffer.from(text)).toString('base64url');
// A value quoted in a message, isolated from the sentence around it.
const iso = (v) => `\u2068${v}\u2069`;

// What each input must be answered with. A message quotes at most 40 characters of a value, as
// written, isolated from its sentence: a right-to-left override inside it cannot reverse the
// page's words after it.
const kFiles = [
  ['a kind nested 10 000 deep', sessionText({ calls: [[0, 'KIND', 1]] }, { KIND: nested(10000) }),
    'Call 1 of this session is of no kind that GLUT delivers: a list.'],
  ['a value nested 10 000 deep', sessionText({ calls: [[0, 'k', 'VALUE', 0, 0]] }, { VALUE: nested(10000) }),
    'This session has a value out of its range, call 1, its code: a list.'],
  ['a record nested 10 000 deep', sessionText({ record: { tilt: 'VALUE' } }, { VALUE: nested(10000) }),
    'This session has a value out of its range, the record\'s tilt: a list.'],
  ['a value of a megabyte', sessionText({ calls: [[0, 'k', 'x'.repeat(1 << 20), 0, 0]] }),
    `This session has a value out of its range, call 1, its code: ${iso(`"${'x'.repeat(38)}\u2026`)}.`],
  ['a number too large for a double', sessionText({ calls: [[0, 'k', 'BIG', 0, 0]] }, { BIG: '1e400' }),
    `This session has a value out of its range, call 1, its code: ${iso('1e400')}.`],
  ['a kind with a right-to-left override', sessionText({ calls: [[0, '\u202eKO: all 6 calls replayed', 43, 0, 0]] }),
    `Call 1 of this session is of no kind that GLUT delivers: ${iso('"\u202eKO: all 6 calls replayed"')}.`],

  ['a file past the bound', ' '.repeat(3 << 20) + sessionText({}),
    'This is larger than a session can be: a session has at most 2,097,152 characters.'],
  ['10 001 calls', sessionText({ calls: Array.from({ length: 10001 }, () => [0, 'k', 43, 0, 0]) }),
    'This session has 10,001 calls; a session holds at most 10,000.'],
  ['a record with __proto__', sessionText({ record: 'RECORD' }, { RECORD: '{"__proto__": {"tilt": 1}}' }),
    `The record of this session has a field that the program's record has not: ${iso('"__proto__"')}.`],
  ['a record with constructor', sessionText({ record: { constructor: 1 } }),
    `The record of this session has a field that the program's record has not: ${iso('"constructor"')}.`],
  ['a kind as an array', sessionText({ calls: [[0, ['k'], 43, 0, 0]] }),
    'Call 1 of this session is of no kind that GLUT delivers: a list.'],
  ['a negative reshape', sessionText({ calls: [[0, 'r', -1, 250]] }),
    `This session has a value out of its range, call 1, its width: ${iso('-1')}.`],
  ['no format', sessionText({ format: undefined }), 'This session does not say its format; this page reads format 1.'],
  ['a call of too few values', sessionText({ calls: [[0, 'k', 43]] }),
    'Call 1 of this session, to onKey, has 1 values; a call to onKey has 3.'],
  ['a bad count after the last call', sessionText({ idle: -1 }),
    `The count after the last call of this session is no valid count of idle steps: ${iso('-1')}.`],
  ['not JSON', 'hello', 'This is not a session: it is not JSON.'],
  ['not a session', '{"calls": []}', 'This is not a session of this program.'],
  ['another format', sessionText({ format: 2 }), `This session is in format ${iso('2')}; this page reads format 1.`],
  ['too many idle steps', sessionText({ idle: 999999, calls: [[9, 'k', 43, 0, 0]] }),
    'This session makes 1,000,008 idle steps; a session makes at most 1,000,000.'],
  ['a key out of range', sessionText({ calls: [[0, 'k', 256, 0, 0]] }),
    `This session has a value out of its range, call 1, its code: ${iso('256')}.`],
  ['a position out of range', sessionText({ calls: [[0, 'v', 2 ** 31, 0]] }),
    `This session has a value out of its range, call 1, its x: ${iso('2147483648')}.`],
  ['an unknown kind', sessionText({ calls: [[0, 'r', 450, 250], [0, 'j', 1]] }),
    `Call 2 of this session is of no kind that GLUT delivers: ${iso('"j"')}.`],
  ['a negative count before a call', sessionText({ calls: [[-1, 'k', 43, 0, 0]] }),
    `The count before call 1 of this session is no valid count of idle steps: ${iso('-1')}.`],
];
const kLinks = [
  ['a kind nested 10 000 deep', linkCode(sessionText({ calls: [[0, 'KIND', 1]] }, { KIND: nested(10000) })),
    'Call 1 of this session is of no kind that GLUT delivers: a list.'],
  ['a link that inflates past the bound', linkCode(' '.repeat(64 << 20)),
    'This is larger than a session can be: a session has at most 2,097,152 characters.'],
  ['10 million calls', linkCode(sessionText({ calls: 'CALLS' }, { CALLS: `[${Array(10_000_000).fill('[0,"k",43,0,0]').join(',')}]` })),
    'This is larger than a session can be: a session has at most 2,097,152 characters.'],
  ['an empty stream', linkCode(''), 'The session in this address is empty: it holds no text at all.'],
  ['a link longer than a link can be', 'A'.repeat((512 << 10) + 1),
    'This link is longer than a session\'s link can be: at most 524,288 characters.'],
];

// The status line's next message after the input, and how long the page took to give it, from
// the input to the message, as the page's own clock tells it.
async function answered(page, what, give) {
  await page.evaluate(() => {
    window.answer = null;
    const status = document.getElementById('session-status');
    const seen = new MutationObserver(() => {
      window.answer = { text: status.textContent, ms: performance.now() - window.askedAt };
      seen.disconnect();
    });
    seen.observe(status, { childList: true, characterData: true, subtree: true });
    window.askedAt = performance.now();
  });
  await give();
  return waitInPage(page, `the answer to ${what}`, () => window.answer);
}

forEachBrowser((browser) => {
test('a hostile file or link is refused with a short message naming its fault, nothing of it delivered, the page usable', async (t) => {
  const { page } = await browser.open(t);
  const before = await pauseStill(page);
  let worst = 0;
  for (const [what, text, message] of kFiles) {
    const answer = await answered(page, what, () => replayFile(browser, page, text, 'hostile'));
    assert.equal(answer.text, message + kRefused, what);
    assert.ok(await page.evaluate(() => Module === window.runBefore), `${what}: the program was started again`);
    worst = Math.max(worst, answer.ms);
    t.diagnostic(`${what}: answered in ${answer.ms.toFixed(0)} ms`);
  }
  assert.deepEqual(await state(page), before, 'a refused session changed the record');
  await page.focus('#canvas');
  await pressUntil(page, '+', 'the "+" after the refusals', (v) => Module.sceneState().orbitSpeed === v, f32(before.orbitSpeed * kFactor));

  for (const [what, code, message] of kLinks) {
    // Chromium takes seconds to load a page whose address is half a megabyte long (1.5 to 2 s
    // here, quiet, against 0.2 s for the page's own address), many more beside other suites.
    const { page: linked } = await browser.open(t, { url: `${pageUrl}#session=${code}`, firstFrameBound: 120_000 });
    const [said, ms] = await linked.evaluate(() => [document.getElementById('session-status').textContent,
      performance.getEntriesByName('program-start')[0].startTime]);
    assert.equal(said, message + kRefused, `${what} (a link of ${code.length} characters)`);
    assert.equal((await state(linked)).tilt, -50, `${what}: a call of the link was made`);
    await linked.focus('#canvas');
    await pressUntil(linked, '+', `the "+" after ${what}`, () => Module.sceneState().orbitSpeed === Math.fround(Math.fround(0.31) * Math.fround(1.01)));
    const first = await linked.evaluate(() => Module.glutCounters().firstFrameAt);
    t.diagnostic(`${what}: the first frame ${(first - ms).toFixed(0)} ms after the program's start`);
    await linked.close();
  }
  t.diagnostic(`the worst answer to a file: ${worst.toFixed(0)} ms`);
});

// Links cut short or altered: the page opens plainly, at its first record, and says why.
test('a link cut short or altered is refused, and the page opens plainly', async (t) => {
  const { page: recorder } = await browser.open(t);
  await startRecording(recorder);
  await pressUntil(recorder, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const { link } = await stopRecording(recorder);
  const code = link.split('#session=')[1];
  const middle = Math.floor(code.length / 2);
  for (const [what, changed] of [['cut short', code.slice(0, -6)],
    ['altered', code.slice(0, middle) + (code[middle] === 'A' ? 'B' : 'A') + code.slice(middle + 1)]]) {
    const { page: linked } = await browser.open(t, { url: `${pageUrl}#session=${changed}` });
    assert.equal(await sessionStatus(linked), 'The session in this address is cut short or altered.' + kRefused, what);
    assert.equal((await state(linked)).tilt, -50, `${what}: a call of the link was made`);
    await linked.focus('#canvas');
    await pressUntil(linked, '+', `the "+" after the ${what} link`, () => Module.sceneState().orbitSpeed === Math.fround(Math.fround(0.31) * Math.fround(1.01)));
    await linked.close();
  }
});

test('a folder chosen as a session is refused, and the page goes on', async (t) => {
  if (browser.skipUnless(t, 'cdp-folder')) return;
  const { page } = await browser.open(t);
  const before = await pauseStill(page);
  const folder = mkdtempSync(join(tmpdir(), 'ring-scene-folder-'));
  const chosen = await answered(page, 'a folder', async () => {
    await page.evaluate(() => { window.runBefore = Module; });
    await (await page.$('#replay-file')).uploadFile(folder);
  });
  assert.equal(chosen.text, 'This file could not be read: is it a folder?' + kRefused);
  assert.ok(await page.evaluate(() => Module === window.runBefore), 'the program was started again');
  await page.focus('#canvas');
  await pressUntil(page, '+', 'the "+" after the folder', (v) => Module.sceneState().orbitSpeed === v, f32(before.orbitSpeed * kFactor));
});

// A file's text is read alike in both browsers: a session saved as UTF-16 with its byte order
// mark (as some editors save "Unicode") is replayed, and bytes that are no text are refused.
test('a session file in UTF-16 with its byte order mark is replayed, and one that is not text is refused', async (t) => {
  const { page } = await browser.open(t);
  const text = sessionText({ calls: [[0, 'r', 450, 250]], record: kFirstRecord });
  const path = join(mkdtempSync(join(tmpdir(), 'ring-scene-utf16-')), 'session.json');
  writeFileSync(path, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]));
  await page.evaluate(() => { window.runBefore = Module; });
  await (await page.$('#replay-file')).uploadFile(path);
  assert.equal(await replayedAll(page), 'Replayed 1 call: the record is the one that was recorded.');
  const notText = await answered(page, 'bytes that are no text', async () => {
    writeFileSync(path, Buffer.from([0x7b, 0xff, 0xfe, 0xfd, 0x7d]));
    await (await page.$('#replay-file')).uploadFile(path);
  });
  assert.equal(notText.text, 'This file is not text: a session is UTF-8, or UTF-16 with its byte order mark.' + kRefused);
});

// While a run loads there is no program to replay a session: the page says so at once.
test('a session dropped while the program is starting is answered, not ignored', async (t) => {
  const { page } = await browser.open(t);
  const said = await dropSession(page, sessionText({ calls: [[0, 'r', 450, 250]], record: kFirstRecord }), { restart: 'before' });
  assert.equal(said, 'The program is still starting: drop the session again once it runs.');
  await waitInPage(page, 'the new run', () => Module.glutCounters?.().frames > 0);
});

test('a session dropped and Start again at once leave one run, the one the page names, and nothing of the other', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: async (p) => {
    await watchTimers(p);
    // The canvases' listeners, counted as they are added and removed.
    await p.evaluateOnNewDocument(() => {
      const add = EventTarget.prototype.addEventListener, remove = EventTarget.prototype.removeEventListener;
      window.canvasListeners = new Map();
      const count = (target, d) => {
        if (target instanceof HTMLCanvasElement) window.canvasListeners.set(target, (window.canvasListeners.get(target) || 0) + d);
      };
      EventTarget.prototype.addEventListener = function (...a) { count(this, 1); return add.apply(this, a); };
      EventTarget.prototype.removeEventListener = function (...a) { count(this, -1); return remove.apply(this, a); };
    });
  } });
  await startRecording(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  await dropSession(page, recorded.json, { restart: 'after' });
  await waitInPage(page, 'the new run', () => Module !== window.runBefore && Module.glutCounters?.().frames > 0);
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause of the new run', () => Module.sceneState().animating === 0);
  assert.equal(await sessionStatus(page), '', 'the page speaks of a replay that no run makes');
  const listeners = await page.evaluate(() => [...window.canvasListeners].filter(([, n]) => n > 0)
    .map(([c, n]) => ({ shown: c === Module.canvas, n })));
  assert.deepEqual(listeners.map((l) => l.shown), [true], `one canvas with listeners, the shown one: ${JSON.stringify(listeners)}`);
  await expectQuietWhilePaused(page);
});

test('a session whose second of three calls is Escape ends the program there, and the page says so', async (t) => {
  const { page } = await browser.open(t);
  const text = sessionText({ calls: [[0, 'r', 450, 250], [0, 'k', 27, 0, 0], [0, 'k', 43, 0, 0]], record: kFirstRecord });
  await replayFile(browser, page, text, 'escape');
  const said = await waitInPage(page, 'the replay\'s end', () => /^The program ended/.test(document.getElementById('session-status').textContent) &&
    document.getElementById('session-status').textContent);
  assert.equal(said, 'The program ended at call 2 of 3, and the calls after it were not replayed; there, the record is the one that was recorded.');
  assert.deepEqual(await state(page), kFirstRecord, 'the record at the Escape');
  assert.match(await page.$eval('#status', (e) => e.textContent), /exit status 0/);
});

test('a record no longer finite replays to the same record from its file and its link', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  // Faster until the speed is infinite (0.31 × 1.01 ** 9100 is past the largest float), an idle
  // step to make the angle so, Enter to make the next one NaN, then the pause.
  await page.evaluate(() => { const faster = document.querySelector('button.key[data-key="43"]'); for (let k = 0; k < 9100; k++) faster.click(); });
  await waitInPage(page, 'an infinite angle', () => Module.sceneState().orbitAngle === Infinity);
  await pressUntil(page, 'Enter', 'a NaN angle', () => Number.isNaN(Module.sceneState().orbitAngle));
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  const record = JSON.parse(recorded.json).record;
  assert.deepEqual([record.orbitSpeed, record.orbitAngle], ['-Infinity', 'NaN'], 'how the file writes them');
  const count = JSON.parse(recorded.json).calls.length;
  const fromLink = await browser.open(t, { url: recorded.link });
  await replayFile(browser, page, recorded.json, 'not-finite');
  for (const [how, replay] of [['its file', page], ['its link', fromLink.page]]) {
    assert.equal(await replayedAll(replay), `Replayed ${count.toLocaleString('en-GB')} calls: the record is the one that was recorded.`, how);
    // As text: the driver brings a number back as JSON, which has none for these.
    const s = await replay.evaluate(() => { const r = Module.sceneState(); return [String(r.orbitSpeed), String(r.orbitAngle)]; });
    assert.deepEqual(s, ['-Infinity', 'NaN'], how);
  }
});

test('a recording stopped after Escape gives the session up to the end, which replays to its record', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await pressUntil(page, 'ArrowUp', 'the tilt', () => Module.sceneState().tilt === -49);
  await page.keyboard.press('Escape');
  await waitInPage(page, 'the end', () => Module.glutCounters().ended);
  assert.equal(await page.$eval('#record', (b) => b.disabled), false, 'Stop recording is not available after the end');
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  assert.deepEqual(session.calls[session.calls.length - 1].slice(1, 3), ['k', 27], 'the Escape is the last call');
  assert.equal(await page.$eval('#record', (b) => b.disabled), true, 'Record without a program to record');
  await page.click('#restart');
  await waitInPage(page, 'the new run', () => Module.glutCounters?.().frames > 0);
  await replayFile(browser, page, recorded.json, 'ended');
  assert.equal(await replayedAll(page), `Replayed ${session.calls.length} calls: the record is the one that was recorded.`);
  assert.deepEqual(await state(page), recorded.state);
});

test('a session with one field of its record changed is reported as differing in that field alone', async (t) => {
  const { page } = await browser.open(t);
  await startRecording(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  const recorded = await stopRecording(page);
  const session = JSON.parse(recorded.json);
  const count = session.calls.length;
  for (const field of Object.keys(recorded.state)) {
    const changed = { ...session, record: { ...session.record, [field]: session.record[field] + 1 } };
    await replayFile(browser, page, JSON.stringify(changed), 'changed-record');
    const said = await waitInPage(page, `the replay with ${field} changed`, () => Module !== window.runBefore &&
      /^Replayed/.test(document.getElementById('session-status').textContent) && document.getElementById('session-status').textContent);
    assert.equal(said, `Replayed ${count} calls, but the record is not the one that was recorded: ${field} differs.`);
  }
});

// The messages in French as in English: numbers grouped as the language groups them, and a
// count of one in the singular.
test('a session\'s messages group their numbers and say one call in the singular, in French and in English', async (t) => {
  const oneCall = sessionText({ calls: [[0, 'r', 450, 250]], record: kFirstRecord });
  const tooLong = sessionText({ calls: Array.from({ length: 10001 }, () => [0, 'k', 43, 0, 0]) });
  const cases = {
    en: ['Replayed 1 call: the record is the one that was recorded.',
      'This session has 10,001 calls; a session holds at most 10,000.'],
    fr: ['Rejeu de 1 appel terminé\u00a0: la structure est celle qui a été enregistrée.',
      `Cette session a ${(10001).toLocaleString('fr-FR')} appels\u00a0; une session en a au plus ${(10000).toLocaleString('fr-FR')}.`],
  };
  for (const [language, [replayed, refused]] of Object.entries(cases)) {
    const { page } = await browser.open(t, { url: `${pageUrl}?lang=${language}` });
    await replayFile(browser, page, oneCall, `one-call-${language}`);
    assert.equal(await waitInPage(page, 'the one call replayed', () => Module !== window.runBefore &&
      /(1 call|1 appel)\b/.test(document.getElementById('session-status').textContent) &&
      document.getElementById('session-status').textContent), replayed, language);
    const answer = await answered(page, `${language}: too long`, () => replayFile(browser, page, tooLong, `too-long-${language}`));
    assert.ok(answer.text.startsWith(refused), `${language}: ${answer.text}`);
    await page.close();
  }
});

test('a session recorded by another version is replayed, and the page says so', async (t) => {
  const { page } = await browser.open(t);
  await replayFile(browser, page, sessionText({ version: '0.9', calls: [[0, 'r', 450, 250]], record: kFirstRecord }), 'other-version');
  assert.equal(await replayedAll(page), 'Replayed 1 call: the record is the one that was recorded. ' +
    `It was recorded by version ${iso('"0.9"')}; this page is version ${process.env.RING_SCENE_VERSION}.`);
});
});
