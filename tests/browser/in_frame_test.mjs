// The page inside another page's frame, as a course platform embeds a file, both served over
// HTTP: a click on the picture gives it the keyboard, a session's link names the page and not
// the course, and full screen is offered where the frame allows it, else the page on its own.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { waitInPage } from './support/browser.mjs';
import { forEachBrowser } from './support/page.mjs';

// The course's pages: the program's page as a file of the course, and two pages that embed it,
// one in a frame that may go full screen and one in a frame that may not. As on a course
// platform, the files are served from another origin than the course's pages (localhost and
// 127.0.0.1): a frame of the page's own origin could always go full screen.
const kPage = readFileSync(process.env.RING_SCENE_WEB_PAGE);
const host = (allow) => `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Course</title></head>
<body><h1>Week 3: events</h1><iframe id="lesson" src="${files}/course/files/ring-scene.html" width="1000" height="800" ${allow}></iframe></body></html>`;
const kCourse = { '/course/files/ring-scene.html': () => kPage, '/course/week3.html': () => host('allow="fullscreen"'),
  '/course/week3-closed.html': () => host('') };

let server = null, origin = '', files = '';
before(async () => {
  server = createServer((request, response) => {
    const body = kCourse[request.url]?.();
    response.writeHead(body ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(body ?? 'not found');
  });
  // Every loopback address, as localhost may be ::1.
  await new Promise((resolve) => server.listen(0, resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  files = `http://localhost:${server.address().port}`;
});
after(() => new Promise((resolve) => server.close(resolve)));

// The course's page with the program's in its frame, the program's first frame drawn; every
// uncaught exception of either is a failure.
async function openCourse(browser, t, path) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900, deviceScaleFactor: 1 });
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  t.after(async () => {
    await page.close();
    assert.deepEqual(problems, [], 'the course\'s page or the program\'s threw');
  });
  await page.goto(`${origin}${path}`);
  const frame = await (await page.waitForSelector('#lesson')).contentFrame();
  await waitInPage(frame, 'the first frame in the course\'s frame', () => window.Module?.glutCounters?.().frames > 0);
  return { page, frame };
}

forEachBrowser((browser) => {
test('in a course\'s frame a click gives the picture the keyboard, and a session\'s link names the page', async (t) => {
  const { page, frame } = await openCourse(browser, t, '/course/week3.html');
  await frame.click('#canvas');
  await waitInPage(frame, 'the canvas taking the focus', () => document.activeElement?.id === 'canvas');
  const tilt = await frame.evaluate(() => Module.sceneState().tilt);
  await page.keyboard.press('ArrowUp');
  await waitInPage(frame, 'the tilt from the Up arrow', (t0) => Module.sceneState().tilt === t0 + 1, tilt);
  assert.equal(await frame.$eval('#fullscreen', (b) => b.textContent), 'Full screen', 'a frame that allows full screen');

  await frame.evaluate(() => { window.runBefore = Module; });
  await frame.click('#record');
  await waitInPage(frame, 'the recording run', () => Module !== window.runBefore && Module.glutCounters?.().frames > 0);
  await frame.click('#record');
  const link = await waitInPage(frame, 'the link offered', () => document.getElementById('session-address').value);
  assert.ok(link.startsWith(`${files}/course/files/ring-scene.html#session=`), `the link names ${link.split('#')[0]}`);
  assert.ok(await frame.$eval('#session-local', (e) => e.hidden), 'a page on a web server has a link for anyone');
});

test('in a frame that may not go full screen, the button opens the page on its own', async (t) => {
  const { frame } = await openCourse(browser, t, '/course/week3-closed.html');
  assert.equal(await frame.$eval('#fullscreen', (b) => b.textContent), 'Open the page on its own');
  const opened = browser.waitForPage((url) => url.startsWith(`${files}/course/files/ring-scene.html`));
  await frame.click('#fullscreen');
  const alone = await opened;
  await waitInPage(alone, 'the first frame of the page on its own', () => window.Module?.glutCounters?.().frames > 0);
  assert.equal(await alone.$eval('#fullscreen', (b) => b.textContent), 'Full screen');
  await alone.close();
});
});
