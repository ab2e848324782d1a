// The lesson in a course's gradebook: a recording made an exercise (to predict each step of the
// session, or to reach its end) and written by the page as a SCORM 1.2 package, checked as a platform reads it (the
// zip, the manifest, the launch page); then the package in a real SCORM 1.2 runtime
// (scorm-again's Scorm12API as window.API in a host page served over HTTP, the package unzipped
// beside it on the same origin, as a platform serves it): the page finds the API in a frame,
// two frames deep and through the window that opened it, reports its scores and status (of 100
// past 100 steps), resumes from the data a launch before left (a prediction's answers, a
// target's inputs made again; bad data ignored, an attempt too long kept as it last fitted), and
// goes on when the runtime refuses a value.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { tmpdir } from 'node:os';
import { waitInPage } from './support/browser.mjs';
import { canvasBox, focusCanvas, forEachBrowser, pressUntil } from './support/page.mjs';
import { answer, untilAsked } from './support/lesson.mjs';
import { startRecording, stopRecording } from './support/sessions.mjs';
import { outputDir, picture, samePicture } from './support/pictures.mjs';

const kBuilt = readFileSync(process.env.RING_SCENE_WEB_PAGE, 'utf8');
const kScormAgain = readFileSync(new URL('./node_modules/scorm-again/dist/scorm12.min.js', import.meta.url));
const kRepo = new URL('../../', import.meta.url).pathname;
const kEmptyExercise = '<script type="application/json" id="page-exercise"></script>';
// The teacher's note: the package's title, with what XML must escape.
const kNote = 'Week 3: <events> & "GLUT"';
const kPassMark = 50;
// The steps between two inputs of the teacher's session, at most: it was recorded running, with
// idle steps and their frames between the keys.
const kMostSteps = 2000;

// The teacher's session: from the program's start (its first reshape), then '+', 'a' and Up;
// each input's right prediction.
const kInputs = [
  { key: null, handler: 'onReshape', fields: [], frame: false },
  { key: '+', handler: 'onKey', fields: ['orbitSpeed'], frame: false },
  { key: 'a', handler: 'onKey', fields: [], frame: false },
  { key: 'ArrowUp', handler: 'onSpecialKey', fields: ['tilt'], frame: true },
];
const wrong = (c) => ({ handler: c.handler === 'onKey' ? 'onReshape' : 'onKey', fields: c.fields.length ? [] : ['tilt'], frame: !c.frame });

// The tools that read the package, as a platform's checks would: installed where missing.
before(() => {
  execFileSync('bash', ['-c', `source "${kRepo}scripts/common.sh" && ensure_packages unzip libxml2-utils`], { stdio: 'inherit' });
});

// The package as the teacher downloads it: an exercise made, written by the button beside it,
// its bytes read from the link the page offers.
async function download(page) {
  const before = await page.$eval('#exercise-package-file', (a) => (a.hidden ? '' : a.href));
  await page.$eval('#exercise-package', (b) => b.click());
  await waitInPage(page, 'the package offered', (before) => !document.getElementById('exercise-package-file').hidden &&
    document.getElementById('exercise-package-file').href !== before, before);
  return Buffer.from(await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById('exercise-package-file').href)).arrayBuffer());
    let binary = '';
    for (const b of bytes) binary += String.fromCharCode(b);
    return btoa(binary);
  }), 'base64');
}
async function makePackage(browser, t) {
  const { page } = await browser.open(t);
  await startRecording(page);
  // Each key waited for in what it does; 'a' does nothing, and the Up after it shows it taken,
  // as GLUT delivers keys in order.
  await pressUntil(page, '+', '+ taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  await page.keyboard.press('a');
  await pressUntil(page, 'ArrowUp', 'Up taken', () => Module.sceneState().tilt === -49);
  const recorded = JSON.parse((await stopRecording(page)).json);
  assert.deepEqual(recorded.calls.map((c) => c[1]), ['r', 'k', 'k', 's'], 'the teacher\'s session: a reshape, then the keys');
  await waitInPage(page, 'Make an exercise offered', () => !document.getElementById('exercise-make').hidden);
  await page.click('#exercise-make-open');
  return { page, bytes: await makeAs(page, 'predict') };
}
// The exercise made of the recording, of a kind, with the pass mark and the note, and its package.
async function makeAs(page, kind) {
  await page.click(`input[name="exercise-kind"][value="${kind}"]`);
  await page.$eval('#exercise-pass', (e) => { e.value = ''; });
  await page.type('#exercise-pass', String(kPassMark));
  await page.$eval('#exercise-note', (e) => { e.value = ''; });
  await page.type('#exercise-note', kNote);
  const before = await page.$eval('#exercise-link', (a) => a.href);
  await page.click('#exercise-make-button');
  await waitInPage(page, 'the exercise offered', (before) => !document.getElementById('exercise-offer').hidden &&
    document.getElementById('exercise-link').href !== before, before);
  return download(page);
}

// The package unzipped in a folder of its own.
function unzipped(bytes, name) {
  const dir = mkdtempSync(join(tmpdir(), `scorm-${name}-`));
  writeFileSync(join(dir, 'package.zip'), bytes);
  execFileSync('unzip', ['-q', join(dir, 'package.zip'), '-d', join(dir, 'pkg')]);
  return dir;
}
const xpath = (file, path) => execFileSync('xmllint', ['--xpath', path, file], { encoding: 'utf8' }).trim();

// The platform: scorm-again's Scorm12API as window.API on the host page, which logs every call
// the page makes as the runtime hears it (its own listeners), given the learner and the data of
// a launch before in its address's fragment. The package is served beside it, on the same origin.
const kHost = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Course</title>
<script src="/lms/scorm12.js"></script>
<script>
const given = JSON.parse(decodeURIComponent(location.hash.slice(1)));
window.calls = [];
window.API = new Scorm12API({ autocommit: false, logLevel: 5,
  lmsCommitUrl: given.refuse ? '/lms/commit-refused' : false });
API.loadFromJSON(given.cmi);
for (const name of ['LMSInitialize', 'LMSCommit', 'LMSFinish']) API.on(name, () => calls.push([name]));
API.on('LMSGetValue.cmi.*', (element) => calls.push(['LMSGetValue', element]));
API.on('LMSSetValue.cmi.*', (element, value) => calls.push(['LMSSetValue', element, value]));
</script></head><body><h1>Week 3</h1>
<button id="open" type="button" onclick="window.lesson = window.open('/pkg/ring-scene.html')">Open</button>
<iframe id="lesson" width="1000" height="800"></iframe></body></html>`;
const kMiddle = '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Unit</title></head><body>' +
  '<iframe id="lesson" src="/pkg/ring-scene.html" width="1000" height="800"></iframe></body></html>';

let server = null, origin = '', served = null;
before(async () => {
  server = createServer((request, response) => {
    const path = request.url.split(/[?#]/)[0];
    const files = { '/lms/host.html': [kHost, 'text/html'], '/lms/middle.html': [kMiddle, 'text/html'],
      '/lms/scorm12.js': [kScormAgain, 'text/javascript'] };
    let body = files[path];
    if (!body && path.startsWith('/pkg/') && served) {
      const name = path.slice(5);
      if (readdirSync(served).includes(name)) body = [readFileSync(join(served, name)), name.endsWith('.html') ? 'text/html' : 'text/xml'];
    }
    // A platform whose store refuses the attempt's data.
    if (path === '/lms/commit-refused') {
      return response.writeHead(500, { 'Content-Type': 'application/json' }).end('{"result": false, "errorCode": 101}');
    }
    response.writeHead(body ? 200 : 404, { 'Content-Type': `${body ? body[1] : 'text/plain'}; charset=utf-8` });
    response.end(body ? body[0] : 'not found');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => new Promise((resolve) => server.close(resolve)));

// The learner as the platform knows them, the package's mastery score as the platform reads it
// from the manifest, and a launch before's data where there was one.
const kLearner = { core: { student_id: 'ada', student_name: 'Lovelace, Ada', credit: 'credit', lesson_mode: 'normal' } };
const cmiWith = (masteryScore, before = {}) => ({ ...kLearner, core: { ...kLearner.core, ...before.core },
  student_data: { mastery_score: masteryScore }, ...(before.suspend_data ? { suspend_data: before.suspend_data } : {}) });

// A launch: the host page, the lesson in its frame (mode 'frame'), two frames deep ('nested') or
// in a window it opens ('window'); the lesson held at its first step, predicting.
async function launch(browser, t, { mode, cmi, refuse = false, reach = false }) {
  const host = await browser.newPage();
  await host.setViewport({ width: 1100, height: 900, deviceScaleFactor: 1 });
  const problems = [];
  host.on('pageerror', (e) => problems.push(e.message));
  t.after(async () => {
    if (!host.isClosed()) await host.close();
    assert.deepEqual(problems, [], 'the host page threw');
  });
  await host.goto(`${origin}/lms/host.html#${encodeURIComponent(JSON.stringify({ cmi, refuse }))}`);
  let lesson;
  if (mode === 'window') {
    const opened = browser.waitForPage((url) => url.startsWith(`${origin}/pkg/ring-scene.html`));
    await host.click('#open');
    lesson = await opened;
    lesson.on('pageerror', (e) => problems.push(e.message));
  } else {
    await host.$eval('#lesson', (f, src) => { f.src = src; }, mode === 'nested' ? '/lms/middle.html' : '/pkg/ring-scene.html');
    lesson = await (await host.waitForSelector('#lesson')).contentFrame();
    if (mode === 'nested') {
      await waitInPage(lesson, 'the unit\'s frame', () => document.getElementById('lesson')?.contentWindow?.document.readyState === 'complete');
      lesson = await (await lesson.waitForSelector('#lesson')).contentFrame();
    }
  }
  if (reach) {
    await waitInPage(lesson, 'the exercise\'s target and its marks', () => !document.getElementById('exercise').hidden &&
      Lesson.state.exercise?.picture && document.querySelectorAll('#exercise-marks tbody tr').length > 0, undefined, 90_000);
  } else {
    await waitInPage(lesson, 'the exercise held, predicting', () => window.Module?.stepMake && !document.getElementById('step-next').disabled &&
      !document.getElementById('stepper').hidden && document.getElementById('predict-toggle').checked, undefined, 90_000);
  }
  return { host, lesson };
}
const calls = (host) => host.evaluate(() => window.calls);
const cmi = (host) => host.evaluate(() => ({ raw: API.cmi.core.score.raw, min: API.cmi.core.score.min, max: API.cmi.core.score.max,
  status: API.cmi.core.lesson_status, suspend: API.cmi.suspend_data }));
const seen = (lesson) => lesson.evaluate(() => ({ attempt: document.getElementById('platform-attempt').textContent,
  problem: document.getElementById('platform-problem').hidden ? null : document.getElementById('platform-problem').textContent,
  progress: document.getElementById('exercise-predicted').textContent, statement: document.getElementById('exercise-statement').textContent }));

// A target's exercise as the learner sees it: their inputs counted, the verdict, each field's
// value of theirs in the marks, whether Give up still acts, and the platform's lines.
const reachSeen = (lesson) => lesson.evaluate(() => ({ count: document.getElementById('exercise-count').textContent,
  verdict: document.getElementById('exercise-verdict').textContent,
  yours: [...document.querySelectorAll('#exercise-marks tbody tr')].map((r) => [r.cells[0].textContent, r.cells[2].textContent]),
  giveUp: !document.getElementById('exercise-give-up').disabled,
  problem: document.getElementById('platform-problem').hidden ? null : document.getElementById('platform-problem').textContent,
  kept: document.getElementById('platform-kept').hidden ? null : document.getElementById('platform-kept').textContent }));
// A key pressed, its effect waited for in the record, then the commit of where the learner is.
async function pressKept(host, lesson, key, what, condition) {
  const before = (await calls(host)).length;
  await pressUntil(lesson, key, what, condition);
  await waitInPage(host, `the commit after ${what}`, (n) => window.calls.slice(n).some((c) => c[1] === 'cmi.suspend_data') &&
    window.calls.at(-1)[0] === 'LMSCommit', before);
}
// The frame after the last input drawn, none asked for: the picture the learner sees.
const drawn = (lesson) => waitInPage(lesson, 'the frame drawn', () => Module.glutCounters().frames > 0 && !Module.glutCounters().frameAsked);
// The lesson's window closed, as a learner leaves: LMSFinish heard, and the data it leaves.
async function leave(host, lesson) {
  await lesson.close();
  await waitInPage(host, 'LMSFinish', () => window.calls.some((c) => c[0] === 'LMSFinish'));
  return cmi(host);
}

// Answers the input asked about, right or wrong: the calls the runtime heard for that step.
async function step(host, lesson, k, right) {
  const before = (await calls(host)).length;
  await untilAsked(lesson, kMostSteps);
  const said = await answer(lesson, right ? kInputs[k] : wrong(kInputs[k]));
  assert.deepEqual(said.marks, Array(3).fill(right ? 'right' : 'wrong'), `input ${k}: ${said.text}`);
  return (await calls(host)).slice(before);
}
// The calls of a step marked: the score, where the learner is, the status once it ends, the
// session's time, then the commit, in that order and after the step.
function expectScored(heard, { raw, max, status = null }, what) {
  const set = heard.filter((c) => c[0] === 'LMSSetValue');
  const value = (element) => set.findLast((c) => c[1] === element)?.[2];
  assert.equal(value('cmi.core.score.min'), '0', `${what}: min`);
  assert.equal(value('cmi.core.score.max'), String(max), `${what}: max`);
  assert.equal(value('cmi.core.score.raw'), String(raw), `${what}: raw`);
  assert.match(value('cmi.core.session_time') ?? '', /^\d{4}:\d{2}:\d{2}\.\d{2}$/, `${what}: the session's time, a CMITimespan`);
  assert.equal(value('cmi.core.lesson_status'), status ?? undefined, `${what}: the status`);
  assert.deepEqual(heard.at(-1), ['LMSCommit'], `${what}: committed last, after the score: ${JSON.stringify(heard)}`);
}

forEachBrowser((browser) => {
let made = null, madeReach = null; // this browser's packages: {bytes, dir}, to predict and to reach
let resumable = null; // a target's attempt as a first launch left it in suspend_data
test('the package: a zip that unzip passes, a well-formed manifest with SCORM 1.2\'s fields, the same bytes twice, this page with the exercise', async (t) => {
  const { page, bytes } = await makePackage(browser, t);
  assert.ok(bytes.equals(await download(page)), 'the same exercise written twice gives other bytes');
  // The line that says what was made is said again, count and all, in the language chosen after.
  const status = () => page.$eval('#exercise-status', (p) => p.textContent);
  assert.equal(await status(), "The exercise is made: predict each of the session's 4 steps.");
  await page.$eval('#language button[data-lang="fr"]', (b) => b.click());
  assert.equal(await status(), "L'exercice est créé\u00a0: prédire chacun des 4 pas de la session.");
  await page.$eval('#language button[data-lang="en"]', (b) => b.click());
  const dir = unzipped(bytes, browser.name);
  writeFileSync(join(outputDir, `ring-scene-exercise-${browser.name}.zip`), bytes);
  const zip = join(dir, 'package.zip');
  assert.match(execFileSync('unzip', ['-t', zip], { encoding: 'utf8' }), /No errors detected/);
  // Fixed times: every entry at 2000-01-01 00:00.
  const listed = execFileSync('zipinfo', ['-T', zip], { encoding: 'utf8' }).split('\n').filter((l) => /^-/.test(l));
  assert.equal(listed.length, 2);
  for (const l of listed) assert.match(l, / 20000101\.000000 /, `an entry's time: ${l}`);
  const entries = execFileSync('zipinfo', ['-1', zip], { encoding: 'utf8' }).trim().split('\n').sort();
  assert.deepEqual(entries, ['imsmanifest.xml', 'ring-scene.html']);

  const manifest = join(dir, 'pkg', 'imsmanifest.xml');
  execFileSync('xmllint', ['--noout', manifest]);
  const el = (name) => `//*[local-name()="${name}"]`;
  assert.equal(xpath(manifest, `string(${el('schema')})`), 'ADL SCORM');
  assert.equal(xpath(manifest, `string(${el('schemaversion')})`), '1.2');
  assert.equal(xpath(manifest, 'namespace-uri(/*)'), 'http://www.imsproject.org/xsd/imscp_rootv1p1p2');
  assert.equal(xpath(manifest, `namespace-uri(${el('masteryscore')})`), 'http://www.adlnet.org/xsd/adlcp_rootv1p2');
  const locations = xpath(manifest, 'string(/*/@*[local-name()="schemaLocation"])').split(/\s+/);
  for (const ns of ['http://www.imsproject.org/xsd/imscp_rootv1p1p2', 'http://www.adlnet.org/xsd/adlcp_rootv1p2'])
    assert.ok(locations.includes(ns), `xsi:schemaLocation names ${ns}`);
  assert.equal(xpath(manifest, `count(${el('organization')})`), '1');
  assert.equal(xpath(manifest, `count(${el('item')})`), '1');
  assert.equal(xpath(manifest, `string(${el('item')}/${el('title').slice(2)})`), kNote, 'the item titled by the note');
  // The mastery score in the score's units: half of the four inputs.
  assert.equal(xpath(manifest, `string(${el('masteryscore')})`), '2');
  assert.equal(xpath(manifest, `count(${el('resource')})`), '1');
  const resource = (attr) => xpath(manifest, `string(${el('resource')}/@*[local-name()="${attr}"])`);
  assert.deepEqual([resource('type'), resource('scormtype'), resource('href')], ['webcontent', 'sco', 'ring-scene.html']);
  assert.equal(xpath(manifest, `string(${el('item')}/@identifierref)`), xpath(manifest, `string(${el('resource')}/@identifier)`));
  const files = xpath(manifest, `${el('file')}/@href`).split('\n').map((l) => l.trim().replace(/^href="(.*)"$/, '$1'));
  assert.deepEqual([...files, 'imsmanifest.xml'].sort(), entries, 'the files listed and the zip\'s entries');

  // The launch page: this same page, byte for byte, with the exercise in it.
  const launchPage = readFileSync(join(dir, 'pkg', 'ring-scene.html'), 'utf8');
  const exercise = /<script type="application\/json" id="page-exercise">([^<]*)<\/script>/.exec(launchPage)?.[1];
  assert.ok(exercise, 'the exercise in the launch page');
  assert.equal(launchPage, kBuilt.replace(kEmptyExercise, kEmptyExercise.replace('></', `>${exercise}</`)), 'the launch page is not this page');
  const held = JSON.parse(exercise);
  assert.deepEqual([held.kind, held.passMark, held.note, held.session.calls.length], ['predict', kPassMark, kNote, 4]);
  made = { bytes, dir };

  // The same recording made an exercise to reach its end: its package holds it, its mastery
  // score of a score out of 1.
  const reach = unzipped(await makeAs(page, 'reach'), `${browser.name}-reach`);
  const reachManifest = join(reach, 'pkg', 'imsmanifest.xml');
  execFileSync('xmllint', ['--noout', reachManifest]);
  assert.equal(xpath(reachManifest, `string(${el('masteryscore')})`), '1');
  const reachHeld = JSON.parse(/<script type="application\/json" id="page-exercise">([^<]*)<\/script>/.exec(
    readFileSync(join(reach, 'pkg', 'ring-scene.html'), 'utf8'))[1]);
  assert.deepEqual([reachHeld.kind, reachHeld.passMark, Object.keys(reachHeld.fields).sort()], ['reach', kPassMark, ['orbitSpeed', 'tilt']]);
  madeReach = { dir: reach };

  // The launch page opened from disk, outside any platform: the exercise held in step mode and
  // predicting, and not a word about a platform.
  const alone = (await browser.open(t, { url: pathToFileURL(join(dir, 'pkg', 'ring-scene.html')).href, held: true })).page;
  assert.deepEqual(await alone.evaluate(() => ({ predicting: document.getElementById('predict-toggle').checked,
    statement: document.getElementById('exercise-statement').textContent, platform: /platform/i.test(document.body.innerText) })),
  { predicting: true, statement: kNote, platform: false });
});

test('in a frame: found, the learner named, each step scored and committed, passed at the end, finished on leaving', async (t) => {
  assert.ok(made, 'the package was made by the test before');
  served = join(made.dir, 'pkg');
  const { host, lesson } = await launch(browser, t, { mode: 'frame', cmi: cmiWith('2') });
  const said = await seen(lesson);
  assert.equal(said.attempt, 'Attempt by \u2068Lovelace, Ada\u2069');
  assert.equal(said.statement, kNote);
  assert.equal(said.problem, null, 'a refusal shown where there was none');
  // The launch's calls, in order: initialized, marked incomplete at the first launch, the
  // learner's name, the data of a launch before.
  assert.deepEqual(await calls(host), [['LMSInitialize'], ['LMSGetValue', 'cmi.core.lesson_status'],
    ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete'], ['LMSCommit'], ['LMSGetValue', 'cmi.core.student_name'],
    ['LMSGetValue', 'cmi.suspend_data']]);
  expectScored(await step(host, lesson, 0, true), { raw: 1, max: 4 }, 'right');
  expectScored(await step(host, lesson, 1, false), { raw: 1, max: 4 }, 'then wrong');
  expectScored(await step(host, lesson, 2, true), { raw: 2, max: 4 }, 'right again');
  expectScored(await step(host, lesson, 3, false), { raw: 2, max: 4, status: 'passed' }, 'the last step');
  assert.equal((await seen(lesson)).progress, 'Done: 2 of 4 steps predicted wholly right. Passed: the pass mark is 50 %.');
  const stored = await cmi(host);
  assert.deepEqual([stored.raw, stored.min, stored.max, stored.status], ['2', '0', '4', 'passed']);
  // Leaving the page: its session's time, then LMSFinish.
  const before = (await calls(host)).length;
  await host.$eval('#lesson', (f) => { f.src = 'about:blank'; });
  await waitInPage(host, 'LMSFinish', () => window.calls.some((c) => c[0] === 'LMSFinish'));
  const left = (await calls(host)).slice(before);
  assert.deepEqual(left.map((c) => c.slice(0, 2)), [['LMSSetValue', 'cmi.core.session_time'], ['LMSFinish']]);
});

test('two frames deep: found on the top window; right, then wrong, then Give up: failed against the pass mark', async (t) => {
  served = join(made.dir, 'pkg');
  const { host, lesson } = await launch(browser, t, { mode: 'nested', cmi: cmiWith('2') });
  assert.equal((await seen(lesson)).attempt, 'Attempt by \u2068Lovelace, Ada\u2069');
  expectScored(await step(host, lesson, 0, true), { raw: 1, max: 4 }, 'right');
  expectScored(await step(host, lesson, 1, false), { raw: 1, max: 4 }, 'then wrong');
  const before = (await calls(host)).length;
  await lesson.$eval('#exercise-give-up', (b) => b.click());
  await waitInPage(host, 'the commit after Give up', (n) => window.calls.length > n && window.calls.at(-1)[0] === 'LMSCommit', before);
  expectScored((await calls(host)).slice(before), { raw: 1, max: 4, status: 'failed' }, 'Give up');
  assert.equal((await cmi(host)).status, 'failed');
  assert.equal((await seen(lesson)).progress, 'Given up: 1 of 4 steps predicted wholly right. Not passed: the pass mark is 50 %.');
});

test('opened with window.open: found through the opener; a second launch resumes where the first left', async (t) => {
  served = join(made.dir, 'pkg');
  const first = await launch(browser, t, { mode: 'window', cmi: cmiWith('2') });
  expectScored(await step(first.host, first.lesson, 0, true), { raw: 1, max: 4 }, 'right');
  expectScored(await step(first.host, first.lesson, 1, false), { raw: 1, max: 4 }, 'then wrong');
  await first.lesson.close();
  await waitInPage(first.host, 'LMSFinish', () => window.calls.some((c) => c[0] === 'LMSFinish'));
  const left = await cmi(first.host);
  // The exercise not ended, the page set no status but the first launch's (the runtime may set
  // its own from the mastery score when the attempt finishes).
  assert.deepEqual((await calls(first.host)).filter((c) => c[1] === 'cmi.core.lesson_status').map((c) => c[2]), [undefined, 'incomplete']);
  assert.ok(left.suspend.length > 0 && left.suspend.length <= 4096, `suspend_data: ${left.suspend}`);

  // The platform gives the second launch what the first left.
  const second = await launch(browser, t, { mode: 'window', cmi: cmiWith('2', { core: { lesson_status: left.status }, suspend_data: left.suspend }) });
  const heard = await calls(second.host);
  assert.ok(!heard.some((c) => c[0] === 'LMSSetValue' && c[1] === 'cmi.core.lesson_status'), 'a second launch is not a first: its status stays');
  await waitInPage(second.lesson, 'the score as the first launch left it', () =>
    document.getElementById('predict-score').textContent === 'Predicted wholly right: 1 of 2.');
  // Held where the learner was: the next input asked about is the third, 'a'.
  assert.match(await untilAsked(second.lesson, kMostSteps), /keyboard 'a'/);
  expectScored(await step(second.host, second.lesson, 2, true), { raw: 2, max: 4 }, 'resumed, right');
});

test('a target reached, in a window: scored 1 of 1 and passed, once, when the last input reaches it', async (t) => {
  assert.ok(madeReach, 'the package was made by the first test');
  served = join(madeReach.dir, 'pkg');
  const { host, lesson } = await launch(browser, t, { mode: 'window', cmi: cmiWith('1'), reach: true });
  assert.equal((await seen(lesson)).attempt, 'Attempt by \u2068Lovelace, Ada\u2069');
  await focusCanvas(lesson);
  // One input of two: not reached, and nothing scored.
  const launched = (await calls(host)).length;
  await pressUntil(lesson, '+', '+ taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  // The Up shows the + taken and marked before it (GLUT delivers keys in order).
  await pressUntil(lesson, 'ArrowUp', 'the target reached', () => /^Reached/.test(document.getElementById('exercise-verdict').textContent));
  await waitInPage(host, 'the commit after the target reached', (n) => window.calls.length > n && window.calls.at(-1)[0] === 'LMSCommit', launched);
  const heard = (await calls(host)).slice(launched);
  expectScored(heard, { raw: 1, max: 1, status: 'passed' }, 'reached');
  assert.equal(heard.filter((c) => c[1] === 'cmi.core.score.raw').length, 1, `scored once: ${JSON.stringify(heard)}`);
  // The + changed where the learner is: kept, and committed, with no score.
  const plus = heard.slice(0, heard.findIndex((c) => c[0] === 'LMSCommit') + 1);
  assert.deepEqual(plus.map((c) => c.slice(0, 2)), [['LMSSetValue', 'cmi.suspend_data'], ['LMSSetValue', 'cmi.core.session_time'], ['LMSCommit']]);
  assert.equal(JSON.parse(plus[0][2]).attempt.calls.at(-1)[2], 43, 'the + last in the attempt kept');
  const stored = await cmi(host);
  assert.deepEqual([stored.raw, stored.min, stored.max, stored.status], ['1', '0', '1', 'passed']);
});

test('a target resumed: a second launch opens with the learner\'s inputs made again, their record, picture and count; then reached', async (t) => {
  assert.ok(madeReach, 'the package was made by the first test');
  served = join(madeReach.dir, 'pkg');
  const first = await launch(browser, t, { mode: 'window', cmi: cmiWith('1'), reach: true });
  // Partly done: the click that focuses the canvas, +, a pause and a Down; the target (+, Up)
  // is one Up from the tilt of the start, two from this one.
  await focusCanvas(first.lesson);
  await pressKept(first.host, first.lesson, '+', '+ taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  await pressKept(first.host, first.lesson, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await pressKept(first.host, first.lesson, 'ArrowDown', 'the Down', () => Module.sceneState().tilt === -51);
  await drawn(first.lesson);
  const was = { seen: await reachSeen(first.lesson), record: await first.lesson.evaluate(() => Module.sceneState()),
    picture: await picture(first.lesson) };
  assert.equal(was.seen.count, 'Your inputs: 4 inputs; the teacher\'s session used 3 inputs.');
  const left = await leave(first.host, first.lesson);
  assert.ok(left.suspend.length <= 4096 && /^\{"v":2,/.test(left.suspend), `suspend_data: ${left.suspend}`);
  // Not reached: nothing scored.
  assert.deepEqual([left.raw, left.status], ['', 'incomplete']);
  resumable = left.suspend;

  const second = await launch(browser, t, { mode: 'window', cmi: cmiWith('1', { core: { lesson_status: left.status }, suspend_data: left.suspend }), reach: true });
  await drawn(second.lesson);
  assert.deepEqual(await reachSeen(second.lesson), was.seen, 'the exercise as the learner left it');
  assert.deepEqual(await second.lesson.evaluate(() => Module.sceneState()), was.record, 'the record as the learner left it');
  samePicture(await picture(second.lesson), was.picture, 'the picture as the learner left it');
  const launched = (await calls(second.host)).length;
  await focusCanvas(second.lesson);
  await pressUntil(second.lesson, 'ArrowUp', 'the first Up', () => Module.sceneState().tilt === -50);
  await pressUntil(second.lesson, 'ArrowUp', 'the target reached', () => /^Reached in 7 inputs/.test(document.getElementById('exercise-verdict').textContent));
  await waitInPage(second.host, 'the commit after the target reached', (n) => window.calls.slice(n).some((c) => c[1] === 'cmi.core.score.raw') &&
    window.calls.at(-1)[0] === 'LMSCommit', launched);
  expectScored((await calls(second.host)).slice(launched), { raw: 1, max: 1, status: 'passed' }, 'reached on resuming');
  const stored = await cmi(second.host);
  assert.deepEqual([stored.raw, stored.max, stored.status], ['1', '1', 'passed']);
  // What the platform keeps now: the first launch's calls, then the second's, reached in 7.
  const before = JSON.parse(left.suspend).attempt.calls, now = JSON.parse(stored.suspend);
  assert.deepEqual(now.attempt.calls.slice(0, before.length), before, 'the first launch\'s calls kept first');
  assert.equal(now.reachedIn, 7);
});

test('a target reached, then left for another tilt: resumed with its verdict, and nothing sent that lowers the score', async (t) => {
  served = join(madeReach.dir, 'pkg');
  const first = await launch(browser, t, { mode: 'window', cmi: cmiWith('1'), reach: true });
  await focusCanvas(first.lesson);
  await pressKept(first.host, first.lesson, '+', '+ taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  await pressKept(first.host, first.lesson, 'ArrowUp', 'the target reached', () => /^Reached/.test(document.getElementById('exercise-verdict').textContent));
  await pressKept(first.host, first.lesson, 'ArrowDown', 'the target left', () => /^Not reached/.test(document.getElementById('exercise-verdict').textContent));
  const was = await reachSeen(first.lesson);
  assert.equal(was.giveUp, false, 'Give up acts after the target was reached');
  const left = await leave(first.host, first.lesson);
  assert.deepEqual([left.raw, left.status], ['1', 'passed']);

  const second = await launch(browser, t, { mode: 'window', cmi: cmiWith('1', { core: { score: { raw: left.raw, min: left.min, max: left.max },
    lesson_status: left.status }, suspend_data: left.suspend }), reach: true });
  assert.deepEqual(await reachSeen(second.lesson), was, 'the exercise as the learner left it');
  // A later input, its record kept (the fence): nothing before or with it lowered the score.
  await focusCanvas(second.lesson);
  await pressKept(second.host, second.lesson, 'ArrowDown', 'a second Down', () => Module.sceneState().tilt === -51);
  const heard = await calls(second.host);
  for (const c of heard.filter((c) => c[0] === 'LMSSetValue' && (c[1] === 'cmi.core.score.raw' || c[1] === 'cmi.core.lesson_status')))
    assert.ok(c[2] === '1' || c[2] === 'passed', `sent on resuming: ${JSON.stringify(c)}`);
  const stored = await cmi(second.host);
  assert.deepEqual([stored.raw, stored.status], ['1', 'passed']);
});

test('an attempt too long for suspend_data: the last that fitted kept, not cut down, and the page says so in the learner\'s language', async (t) => {
  served = join(madeReach.dir, 'pkg');
  const first = await launch(browser, t, { mode: 'window', cmi: cmiWith('1'), reach: true });
  await focusCanvas(first.lesson);
  await pressKept(first.host, first.lesson, '+', '+ taken', () => Module.sceneState().orbitSpeed !== Math.fround(0.31));
  // A pan of 400 motions, each one of the attempt's calls: far past 4 096 characters. Its press
  // is kept; the input after the drag finds the attempt too long.
  // On whole pixels of the screen, as the window opened may stand the canvas off them.
  const box = await canvasBox(first.lesson), y = Math.round(box.y + 125);
  await first.lesson.mouse.move(Math.round(box.x + 20), y);
  await first.lesson.mouse.down();
  await first.lesson.mouse.move(Math.round(box.x + 420), y, { steps: 400 });
  await waitInPage(first.lesson, 'the drag reaching its end', () => Module.sceneState().lastMouseX >= 415);
  await first.lesson.mouse.up();
  await waitInPage(first.lesson, 'the button\'s release', () => Module.sceneState().mouseDown === 0);
  const kept = (await cmi(first.host)).suspend;
  assert.deepEqual(JSON.parse(kept).attempt.calls.at(-1).slice(1, 4), ['m', 0, 0], 'the drag\'s press kept last');
  await first.lesson.keyboard.press('a');
  const line = await waitInPage(first.lesson, 'the line that the attempt is too long', () =>
    !document.getElementById('platform-kept').hidden && document.getElementById('platform-kept').textContent);
  assert.equal(line, 'Your attempt is now too long for the course platform to keep: reopening the activity resumes it as it was after 3 inputs.');
  assert.equal((await first.lesson.evaluate(() => Module.exerciseAttemptSession())).length > 4096, true);
  await first.lesson.$eval('#language button[data-lang="fr"]', (b) => b.click());
  assert.equal(await first.lesson.$eval('#platform-kept', (e) => e.textContent),
    'Votre tentative est désormais trop longue pour que la plateforme de cours la garde\u00a0: rouvrir l\'activité la reprend telle qu\'elle était après 3 entrées.');
  await first.lesson.$eval('#language button[data-lang="en"]', (b) => b.click());
  const left = await leave(first.host, first.lesson);
  assert.equal(left.suspend, kept, 'what the platform keeps, after the page was left');
  // Reopened: where the last attempt kept was, the drag's press.
  const second = await launch(browser, t, { mode: 'window', cmi: cmiWith('1', { core: { lesson_status: left.status }, suspend_data: left.suspend }), reach: true });
  assert.match((await reachSeen(second.lesson)).count, /^Your inputs: 3 inputs;/);
});

test('a bad suspend_data is ignored: the target\'s exercise starts afresh, and says nothing of it', async (t) => {
  assert.ok(resumable, 'a resumable attempt was kept by a test before');
  served = join(madeReach.dir, 'pkg');
  const good = JSON.parse(resumable);
  const cases = [
    ['too long', resumable.replace(/\}$/, ' '.repeat(4097 - resumable.length) + '}')],
    ['not JSON', resumable.slice(0, -1)],
    ['an attempt that is no session', JSON.stringify({ ...good, attempt: { ...good.attempt, calls: 'calls' } })],
    ['reached in more inputs than it holds', JSON.stringify({ ...good, reachedIn: 99 })],
    ['another shape', JSON.stringify({ v: 2, attempt: good.attempt })],
  ];
  for (const [what, data] of cases) {
    const { host, lesson } = await launch(browser, t, { mode: 'window', cmi: cmiWith('1', { suspend_data: data }), reach: true });
    const said = await reachSeen(lesson);
    assert.equal(await host.evaluate(() => API.cmi.suspend_data), data, `${what}: the runtime gives it, and it is left as it is`);
    assert.deepEqual(said, { count: 'Your inputs: 0 inputs; the teacher\'s session used 3 inputs.',
      verdict: 'Not reached yet; differing from the target: tilt, orbitSpeed.', yours: [['tilt', '−50'], ['orbitSpeed', '0.31']],
      giveUp: true, problem: null, kept: null }, what);
    // The fence: an input, counted from none.
    await focusCanvas(lesson);
    await waitInPage(lesson, `${what}: the click counted`, () => /^Your inputs: 1 input;/.test(document.getElementById('exercise-count').textContent));
    await lesson.close();
    await host.close();
  }
});

test('a prediction of more than 100 steps: scored of 100, raw in hundredths, that the runtime takes, and passed as the page counts it', async (t) => {
  // 101 presses of 'a', which does nothing: each one asked about, predicted right or wrong.
  const kSteps = 101, kRight = 51;
  const record = { tilt: -50 };
  const exercise = JSON.stringify({ format: 1, program: 'ring-scene', kind: 'predict', passMark: 50,
    session: { format: 1, program: 'ring-scene', version: process.env.RING_SCENE_VERSION, calls: Array(kSteps).fill([0, 'k', 97, 0, 0]),
      idle: 0, record } });
  const dir = mkdtempSync(join(tmpdir(), `scorm-${browser.name}-long-`));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  execFileSync('mkdir', [join(dir, 'pkg')]);
  writeFileSync(join(dir, 'pkg', 'ring-scene.html'), kBuilt.replace(kEmptyExercise, kEmptyExercise.replace('></', `>${exercise}</`)));
  served = join(dir, 'pkg');
  // The package's mastery score: the score of the fewest right that pass, 51 of 101.
  const { host, lesson } = await launch(browser, t, { mode: 'frame', cmi: cmiWith('50.49') });
  const zip = Buffer.from(await lesson.evaluate(async (text) => {
    let binary = '';
    for (const b of await ScormPackage.write(text)) binary += String.fromCharCode(b);
    return btoa(binary);
  }, exercise), 'base64');
  const unzippedLong = unzipped(zip, `${browser.name}-long`);
  t.after(() => rmSync(unzippedLong, { recursive: true, force: true }));
  assert.equal(xpath(join(unzippedLong, 'pkg', 'imsmanifest.xml'), 'string(//*[local-name()="masteryscore"])'), '50.49');

  const a = { handler: 'onKey', fields: [], frame: false };
  for (let k = 0; k < kSteps; k++) {
    await untilAsked(lesson, 3);
    const said = await answer(lesson, k < kRight ? a : wrong(a));
    assert.deepEqual(said.marks, Array(3).fill(k < kRight ? 'right' : 'wrong'), `step ${k + 1}: ${said.text}`);
  }
  await waitInPage(lesson, 'the exercise ended', () => /^Done/.test(document.getElementById('exercise-predicted').textContent));
  assert.equal((await seen(lesson)).progress, 'Done: 51 of 101 steps predicted wholly right. Passed: the pass mark is 50 %.');
  assert.equal((await seen(lesson)).problem, null, 'the runtime refused a value');
  const heard = await calls(host);
  const sent = (element) => heard.filter((c) => c[1] === element).map((c) => c[2]);
  assert.deepEqual([...new Set(sent('cmi.core.score.max'))], ['100']);
  assert.equal(sent('cmi.core.score.raw').length, kSteps);
  for (const raw of sent('cmi.core.score.raw')) assert.match(raw, /^\d{1,3}(\.\d{1,2})?$/, 'a CMIDecimal in hundredths');
  // The first right: 100 / 101 = 0.990..., in hundredths rounded down; 51 of 101, 50.49.
  assert.deepEqual([sent('cmi.core.score.raw')[0], sent('cmi.core.score.raw').at(-1)], ['0.99', '50.49']);
  const stored = await cmi(host);
  assert.deepEqual([stored.raw, stored.min, stored.max, stored.status], ['50.49', '0', '100', 'passed']);
});

test('a runtime that refuses the attempt\'s data: one line in the learner\'s language, and the lesson goes on', async (t) => {
  served = join(made.dir, 'pkg');
  const { host, lesson } = await launch(browser, t, { mode: 'frame', cmi: cmiWith('2'), refuse: true });
  await untilAsked(lesson, kMostSteps);
  const said = await answer(lesson, kInputs[0]);
  assert.deepEqual(said.marks, ['right', 'right', 'right']);
  const problem = await waitInPage(lesson, 'the refusal shown', () => !document.getElementById('platform-problem').hidden &&
    document.getElementById('platform-problem').textContent);
  assert.match(problem, /^The course platform refused LMSCommit \(its error \d+\); the lesson goes on\.$/);
  // The lesson goes on: the next step is asked, answered and marked.
  const next = await step(host, lesson, 1, true);
  assert.ok(next.some((c) => c[0] === 'LMSCommit'), 'the next step committed too');
  assert.equal((await seen(lesson)).progress, 'Predicted wholly right: 2 of 2 steps answered, of 4 steps to predict.');
  await lesson.$eval('#language button[data-lang="fr"]', (b) => b.click());
  assert.match((await seen(lesson)).problem, /^La plateforme de cours a refusé LMSCommit \(son erreur \d+\)\u00a0; la leçon continue\.$/);
});
});

after(() => { if (served) rmSync(join(served, '..'), { recursive: true, force: true }); });
