// The page starts every time: over a server that sends it in two parts with a pause between,
// as a busy course platform does; cut short for good, with one message naming what is missing;
// reloaded while scrolled down; opened in a background tab; forty times in a row from disk;
// and with start options in its address that it cannot honour, each named in one line.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { forEachBrowser, kFirstFrameBound, pageUrl, pauseStill } from './support/page.mjs';
import { compareWithDesktop, picture } from './support/pictures.mjs';
import { pageParts, startSlowServer } from './support/slow_server.mjs';

const parts = pageParts(process.env.RING_SCENE_WEB_PAGE);
let server;
before(async () => { server = await startSlowServer(parts.bytes); });
after(() => server.close());

// Where the connection pauses: inside the page's words, inside a panel's script and inside the
// program's script.
const kCuts = [['the words', parts.insideWords], ['the timeline panel\'s script', parts.insideScript('timeline_panel.js')],
  ['the program\'s script', parts.insideProgram]];

// The times of a page's start, on its own clock: the document's last byte and its parsing's
// end, the program's start and its first frame.
const startTimes = (page) => page.evaluate(() => {
  const nav = performance.getEntriesByType('navigation')[0];
  const start = performance.getEntriesByName('program-start')[0];
  return { whole: nav.domContentLoadedEventEnd, start: start.startTime, how: start.detail,
    frame: Module.glutCounters().firstFrameAt, frameAtWallClock: performance.timeOrigin + Module.glutCounters().firstFrameAt };
});

forEachBrowser((browser) => {
test('sent in two parts with a pause between, the page starts once the rest arrives, and draws the desktop\'s picture', async (t) => {
  for (const pause of [1000, 2500]) {
    for (const [where, cut] of kCuts) {
      const what = `paused ${pause} ms inside ${where}`;
      // openProgram checks that nothing was thrown and nothing but the program's line written.
      const { page } = await browser.open(t, { url: server.url(`cut=${cut}&pause=${pause}`) });
      const times = await startTimes(page);
      // The browser's own responseEnd may be the first part's end (Firefox): the server's clock tells.
      t.diagnostic(`${what}: last byte to first frame ${(times.frameAtWallClock - server.lastByteAt()).toFixed(0)} ms ` +
        `(document whole to first frame ${(times.frame - times.whole).toFixed(0)} ms, started on ${times.how})`);
      assert.ok(times.start >= times.whole, `${what}: the program started at ${times.start} ms, before the document was whole at ${times.whole} ms`);
      assert.equal(await page.$eval('#page-broken', (e) => e.hidden), true, `${what}: the page says it is not whole`);
      const s = await pauseStill(page);
      compareWithDesktop(await picture(page), s, `slow-server-${cut}-${browser.name}`);
      await page.close();
    }
  }
});

// A page whose connection ends inside a part, or whose program came damaged (its end there, but
// its deflated text not inflating): the parts that did not come whole are named, in the
// page's language, with a button that loads the page again; nothing is thrown, and the
// language switch, which needs no program, still works.
test('cut short for good, or damaged, the page names what did not come and offers to load it again', async (t) => {
  const cases = [
    ['inside the program\'s script', `cut=${parts.insideProgram}&end`,
      'The page did not arrive whole, so the program cannot start: the program\'s script did not come, or came cut short.'],
    ['inside the program\'s script, in French', `cut=${parts.insideProgram}&end&lang=fr`,
      'La page n\'est pas arrivée entière, le programme ne peut donc pas démarrer\u00a0: le script du programme n\'est pas arrivé, ou est arrivé tronqué.'],
    ['just before the program\'s end', `cut=${parts.programEnd - 40}&end`,
      'The page did not arrive whole, so the program cannot start: the program\'s script did not come, or came cut short.'],
    ['whole but damaged inside the program\'s script', `damage=${parts.insideProgram}`,
      'The page did not arrive whole, so the program cannot start: the program\'s script did not come, or came cut short.'],
  ];
  for (const [what, query, said] of cases) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(server.url(query));
    const shown = await waitInPage(page, `the message for a page cut ${what}`, () => {
      const box = document.getElementById('page-broken');
      return !box.hidden && { text: box.querySelector('p').textContent, button: box.querySelector('button')?.textContent,
        status: document.getElementById('status').textContent,
        languages: [...document.querySelectorAll('#language button')].map((b) => b.disabled) };
    });
    assert.ok(shown.text.startsWith(said), `${what}: ${shown.text}`);
    assert.equal(shown.status, shown.text, `${what}: the status line says the same`);
    assert.match(shown.button, /^(Load the page again|Recharger la page)$/);
    assert.deepEqual(shown.languages, [false, false], `${what}: the language switch works without the program`);
    assert.equal(await page.evaluate(() => typeof createRingScene), 'undefined', `${what}: the program ran`);
    assert.deepEqual(problems, [], `${what}: the page threw`);
    await page.close();
  }
  // Cut inside the words, nothing of the page's scripts came: the page's start names them all.
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.goto(server.url(`cut=${parts.insideWords}&end`));
  const text = await waitInPage(page, 'the message for a page cut inside its words',
    () => !document.getElementById('page-broken').hidden && document.getElementById('page-broken').textContent);
  for (const part of ['the page\'s words', 'the page\'s script run.js', 'the program\'s script'])
    assert.ok(text.includes(part), `the message names ${part}: ${text}`);
});

test('reloaded while scrolled down, the page starts its program again', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: (p) => p.setViewport({ width: 800, height: 400, deviceScaleFactor: 1 }) });
  for (const y of [40, 300, 600]) {
    await page.evaluate((to) => { window.scrollTo(0, to); window.beforeReload = true; }, y);
    await waitInPage(page, `the page scrolled to ${y}`, (to) => Math.abs(window.scrollY - to) <= 1 || window.scrollY > 0, y);
    await page.reload();
    await waitInPage(page, `the first frame after a reload scrolled to ${y}`,
      () => !window.beforeReload && window.Module?.glutCounters?.().frames > 0, undefined, kFirstFrameBound);
    const { how } = await startTimes(page);
    t.diagnostic(`reloaded at ${y} px: started on ${how}, scrolled to ${await page.evaluate(() => window.scrollY)}`);
  }
});

test('opened in a background tab, the page starts its program, and draws once it is shown', async (t) => {
  const background = await browser.newPage();
  const front = await browser.newPage();
  t.after(async () => { await background.close(); await front.close(); });
  await front.bringToFront();
  await background.goto(pageUrl);
  const opened = await waitInPage(background, 'the program started in the background tab',
    () => window.Module?.glutCounters && document.getElementById('status').textContent === 'Running.' &&
      { visibility: document.visibilityState, how: performance.getEntriesByName('program-start')[0].detail },
    undefined, kFirstFrameBound);
  t.diagnostic(`in the background tab (${opened.visibility}), started on ${opened.how}`);
  await background.bringToFront();
  await waitInPage(background, 'a frame once the tab is shown', () => Module.glutCounters().frames > 0, undefined, kFirstFrameBound);
});

test('forty plain loads from disk in a row all start', async (t) => {
  const times = [];
  for (let i = 0; i < 40; i++) {
    const { page } = await browser.open(t);
    const s = await startTimes(page);
    times.push(s.frame - s.whole);
    await page.close();
  }
  times.sort((a, b) => a - b);
  t.diagnostic(`document whole to first frame over 40 loads: ${times[0].toFixed(0)} to ${times[39].toFixed(0)} ms, ` +
    `median ${times[20].toFixed(0)} ms`);
});

// Each start option that the page cannot honour is named in one line, and the page opens as it
// would without it: running, not held.
test('start options the page cannot honour are each named in one line, and left out', async (t) => {
  const iso = (v) => `\u2068${v}\u2069`;
  const cases = [
    ['#at=1', `The address asks for step ${iso('1')}, but it holds no session whose steps it could be: it is left out.`],
    ['#at=999999', `The address asks for step ${iso('999999')}, but it holds no session whose steps it could be: it is left out.`],
    ['#at=1e3', `The address's step ${iso('1e3')} is not a step's number (0 to 999,999): it is left out.`],
    ['#at=%2B5', `The address's step ${iso('+5')} is not a step's number (0 to 999,999): it is left out.`],
    ['#at=1234567', `The address's step ${iso('1234567')} is not a step's number (0 to 999,999): it is left out.`],
    ['#pasued', `The address's ${iso('pasued')} is not one of this page's options: it is left out.`],
    ['?lang=de#lang=fr', `L'adresse demande la langue ${iso('de')}, que cette page ne parle pas\u00a0: elle est ignorée.`],
  ];
  for (const [address, said] of cases) {
    const url = address.startsWith('?') ? pageUrl + address : `${pageUrl}${address}`;
    const { page } = await browser.open(t, { url });
    const seen = await page.evaluate(() => ({ notice: document.getElementById('address-notice').textContent,
      held: !document.getElementById('stepper').hidden, status: document.getElementById('status').textContent }));
    assert.equal(seen.notice, said, address);
    assert.equal(seen.held, false, `${address}: the page opened held`);
    assert.match(seen.status, /^(Running\.|En marche\.)$/, address);
    await page.close();
  }
});
});
