// The page as it loads and lays itself out: from disk, on a phone and at 200 %, without JavaScript
// or WebGL, and after a lost picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, waitInPage } from './support/browser.mjs';
import { counters, countersAfterBrowserFrames, forEachBrowser, kTitle, pageUrl } from './support/page.mjs';
import { kControls } from './support/words.mjs';

forEachBrowser((browser) => {
test('opens from disk with its title, a 450x250 canvas and the controls beside it', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    document.addEventListener('DOMContentLoaded', () => requestAnimationFrame((time) => { window.frameAfterParse = time; }));
  }) });
  assert.equal(await page.title(), kTitle);
  assert.equal(await page.$eval('h1', (e) => e.textContent), kTitle);
  assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
      name: c.getAttribute('aria-label'), focusable: c.tabIndex >= 0 };
  });
  assert.deepEqual([canvas.width, canvas.height, canvas.cssWidth, canvas.cssHeight], [450, 250, 450, 250]);
  assert.ok(canvas.name && canvas.name.length > 10, 'the canvas has an accessible name');
  assert.ok(canvas.focusable, 'the canvas can take the keyboard focus');
  const text = await page.$eval('body', (e) => e.innerText);
  for (const words of ['Click the picture', 'Space pauses the animation', 'Enter', 'Escape', 'left drag', 'right drag'])
    assert.ok(text.includes(words), `the page says "${words}"`);
  // The table of controls is the program's own list of them, in input/keyboard.h.
  const listed = kControls.map((c) => [c.input, c.effect]);
  assert.equal(listed.length, 7, 'input/keyboard.h lists seven controls');
  assert.deepEqual(await page.$$eval('table tbody tr', (rows) => rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])),
    listed, 'the page\'s controls are input/keyboard.h\'s');
  assert.equal(await page.$eval('#version', (e) => e.innerText), `version ${process.env.RING_SCENE_VERSION}`);
  // The icon is in the page, so that a served page asks for no /favicon.ico.
  assert.match(await page.$eval('link[rel=icon]', (e) => e.getAttribute('href')), /^data:image\/svg\+xml,/);
  // The page's text is on the screen before the program is even parsed: the program starts
  // after the first paint is reported, or after the browser has drawn a frame of the whole
  // document (the test's own animation frame, asked for when the parsing ended, comes first),
  // whichever comes first: Chromium may report its paint seconds late.
  const opening = await waitInPage(page, 'the program started', () => {
    const start = performance.getEntriesByName('program-start')[0];
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    const parsed = performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd;
    return start && window.frameAfterParse !== undefined && { how: start.detail, start: start.startTime, parsed,
      paint: paint ? paint.startTime : null, frameAfterParse: window.frameAfterParse,
      frame: Module.glutCounters().firstFrameAt };
  });
  t.diagnostic(`document whole ${opening.parsed.toFixed(0)} ms, a frame drawn ${opening.frameAfterParse.toFixed(0)} ms, ` +
    `first contentful paint ${opening.paint === null ? 'not yet reported' : opening.paint.toFixed(0) + ' ms'}, ` +
    `program started ${opening.start.toFixed(0)} ms (${opening.how}), first frame ${opening.frame.toFixed(0)} ms`);
  assert.ok(opening.start >= opening.parsed, `started at ${opening.start} ms, before the document was whole at ${opening.parsed} ms`);
  // A browser too busy to give a frame for 3 s starts it then: the paint has had its chance.
  if (opening.how === 'no-frame') assert.ok(opening.start - opening.parsed >= 2990, `started on no frame after ${opening.start - opening.parsed} ms`);
  else assert.ok(['paint', 'frame'].includes(opening.how), `started on ${opening.how}, neither a paint nor a frame`);
  if (opening.how === 'paint') assert.ok(opening.paint <= opening.start, `started on a paint at ${opening.paint} ms, after it at ${opening.start} ms`);
  else if (opening.how === 'frame') assert.ok(opening.frameAfterParse < opening.start, `started at ${opening.start} ms, before a frame of the document at ${opening.frameAfterParse} ms`);
  await waitInPage(page, 'the animation running', () => Module.sceneState().orbitAngle > 0);
  // The program makes no OpenGL error, so the page shows no error line: not even one that the
  // browser's fixed-function emulation would cause in its place.
  await waitInPage(page, 'a few frames', () => Module.glutCounters().frames > 10);
  assert.equal(await page.$eval('#output', (e) => e.textContent), '', 'the program printed an error line');
});

// On a phone, in portrait and in landscape, and on a narrow one: the canvas and every button of
// the program's keys are on the screen together, with no scrolling, and every button on the
// page is big enough for a finger.
test('on a phone the canvas and every key button are on one screen, with no scrolling', async (t) => {
  for (const [width, height] of [[390, 844], [844, 390], [320, 640]]) {
    const { page } = await browser.open(t, {
      beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true }),
    });
    await waitInPage(page, 'the buffer following the canvas',
      () => Module.canvas.width === Math.round(Module.canvas.getBoundingClientRect().width * devicePixelRatio));
    const layout = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
      return { canvas: box(Module.canvas), viewport: [window.innerWidth, window.innerHeight],
        scroll: [document.documentElement.scrollWidth, window.scrollY],
        buffer: [Module.canvas.width, Module.canvas.height],
        keys: [...document.querySelectorAll('#keys button.key')].map((b) => ({ name: b.textContent, ...box(b) })) };
    });
    await page.click('#events-toggle'); // its Clear button too
    // Every button that shows (the step mode's show only while it is on).
    const buttons = await page.$$eval('button', (all) => all.filter((b) => b.getClientRects().length > 0).map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.textContent, width: r.width, height: r.height };
    }));
    const where = `at ${width}x${height}`;
    t.diagnostic(`${where}: canvas ${layout.canvas.width.toFixed(1)}x${layout.canvas.height.toFixed(1)} CSS px, buffer ${layout.buffer}`);
    assert.ok(layout.scroll[0] <= width, `no sideways scrolling ${where} (${layout.scroll[0]})`);
    assert.equal(layout.scroll[1], 0, `nothing scrolled ${where}`);
    assert.equal(layout.keys.length, 7, 'pause, reverse, faster, slower, the two tilts and the end');
    for (const thing of [{ name: 'the canvas', ...layout.canvas }, ...layout.keys]) {
      assert.ok(thing.left >= 0 && thing.top >= 0 && thing.right <= width && thing.bottom <= height,
        `${thing.name} inside the ${width}x${height} viewport ${where}: ${JSON.stringify(thing)}`);
    }
    for (const b of buttons)
      assert.ok(b.width >= 44 && b.height >= 44, `${b.name} is ${b.width}x${b.height} CSS px ${where}`);
    assert.ok(Math.abs(layout.canvas.width / layout.canvas.height - 450 / 250) < 0.02, 'the canvas keeps the window\'s shape');
    assert.ok(Math.abs(layout.buffer[0] / layout.buffer[1] - 450 / 250) < 0.02, 'and so does its buffer');
  }
});

test('the lesson comes under the canvas on a phone, a step and its picture on one screen, and beside it where there is room', async (t) => {
  for (const [width, height, beside] of [[390, 844, false], [1400, 900, true]]) {
    const phone = width < 700;
    const { page } = await browser.open(t, {
      beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: phone ? 3 : 1, isMobile: phone, hasTouch: phone }),
    });
    await page.$eval('#step-toggle', (b) => b.click());
    await page.$eval('#step-next', (b) => b.click());
    await waitInPage(page, 'a step shown', () => /^Last step: /.test(document.getElementById('step-last').textContent));
    const layout = await page.evaluate(() => ({ scroll: [document.documentElement.scrollWidth, scrollY],
      boxes: Object.fromEntries(['canvas', 'keys', 'stepper', 'step-next', 'step-play', 'step-delay', 'step-last'].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [id, { left: r.left, top: r.top, right: r.right, bottom: r.bottom }];
      })) }));
    const where = `at ${width}x${height}`;
    assert.ok(layout.scroll[0] <= width && layout.scroll[1] === 0, `the page scrolled ${where}: ${layout.scroll}`);
    for (const id of ['canvas', 'step-next', 'step-play', 'step-delay', 'step-last']) {
      const b = layout.boxes[id];
      assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height, `${id} on the screen ${where}: ${JSON.stringify(b)}`);
    }
    const { stepper, keys, canvas } = layout.boxes;
    if (beside) assert.ok(stepper.left >= keys.right && stepper.top < canvas.bottom, `the lesson beside the picture ${where}`);
    else assert.ok(stepper.top >= keys.bottom, `the lesson under the picture and its buttons ${where}`);
    // Scrolled down to the record's table, Next and the button that leaves step mode stay in reach.
    await page.$eval('#step-record', (e) => e.scrollIntoView({ block: 'end' }));
    const inReach = await page.$$eval('#step-next, #step-leave', (all) => all.map((b) => {
      const r = b.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight;
    }));
    assert.deepEqual(inReach, [true, true], `Next and Leave step mode on the screen by the record's table ${where}`);
  }
});

// A view that opens where it would be out of sight is brought into it, and its button looks on.
test('at 1280x800 the Events view and the frame view open in sight, their buttons looking on', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: (p) => p.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 }) });
  for (const [button, view] of [['events-toggle', 'events'], ['frame-capture', 'frame-view']]) {
    const off = await page.$eval(`#${button}`, (b) => getComputedStyle(b).backgroundColor);
    await page.click(`#${button}`);
    const seen = await waitInPage(page, `the ${view} shown`, ([b, v]) => {
      const r = document.getElementById(v).getBoundingClientRect();
      return !document.getElementById(v).hidden && { top: r.top, bottom: r.bottom, expanded: document.getElementById(b).getAttribute('aria-expanded'),
        background: getComputedStyle(document.getElementById(b)).backgroundColor };
    }, [button, view]);
    assert.ok(seen.top < 800 && seen.bottom > 0, `the ${view} out of sight: ${seen.top} to ${seen.bottom}`);
    assert.equal(seen.expanded, 'true', `${button} says that its view is open`);
    assert.notEqual(seen.background, off, `${button} looks as it did when its view was closed`);
  }
});

// Every view open, in each language and at each width: nothing is cut off on the right, no
// button's words overflow it, and the long lines of the source view scroll inside it.
test('with every view open the page fits 1280, 1920 and 390 pixels in both languages, and long lines scroll in their views', async (t) => {
  for (const [width, height] of [[1280, 800], [1920, 1080], [390, 844]]) {
    for (const language of ['fr', 'en']) {
      const phone = width < 700;
      const { page } = await browser.open(t, {
        beforeLoad: (p) => p.setViewport({ width, height, deviceScaleFactor: phone ? 3 : 1, isMobile: phone, hasTouch: phone }),
      });
      await page.$eval(`button[data-lang="${language}"]`, (b) => b.click());
      for (const id of ['events-toggle', 'step-toggle', 'step-next', 'frame-capture', 'step-next', 'step-next'])
        await page.$eval(`#${id}`, (b) => b.click());
      await waitInPage(page, 'a frame captured', () => document.querySelectorAll('#frame-calls li').length > 0);
      const layout = await page.evaluate(() => {
        const right = (id) => document.getElementById(id).getBoundingClientRect().right;
        const source = document.getElementById('source-view');
        return {
          scrollWidth: document.documentElement.scrollWidth,
          views: Object.fromEntries(['stage', 'stepper', 'frame-view', 'events', 'session-controls'].map((id) => [id, right(id)])),
          overflowing: [...document.querySelectorAll('button')].filter((b) => b.offsetParent && b.scrollWidth > b.clientWidth + 1)
            .map((b) => b.textContent),
          source: { scrolls: getComputedStyle(source).overflowX === 'auto' },
        };
      });
      const where = `at ${width}x${height} in ${language}`;
      assert.ok(layout.scrollWidth <= width, `no sideways scrolling ${where} (${layout.scrollWidth})`);
      for (const [id, r] of Object.entries(layout.views)) assert.ok(r <= width, `${id} cut off on the right ${where} (${r})`);
      assert.deepEqual(layout.overflowing, [], `buttons whose words overflow them ${where}`);
      assert.ok(layout.source.scrolls, `the source view scrolls its long lines ${where}`);
      await page.close();
    }
  }
});

test('at 200 % zoom the page fits its width and shows the canvas whole', async (t) => {
  // 200 % of a 1280x800 window: half the CSS pixels, each two device pixels wide.
  const { page } = await browser.open(t, {
    beforeLoad: (p) => p.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 }),
  });
  const layout = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const table = document.querySelector('table').getBoundingClientRect();
    return { right: r.right, width: r.width, viewport: window.innerWidth,
      scrollWidth: document.documentElement.scrollWidth, tableRight: table.right };
  });
  assert.equal(layout.width, 450);
  assert.ok(layout.right <= layout.viewport, `the canvas fits (${layout.right} <= ${layout.viewport})`);
  assert.ok(layout.scrollWidth <= layout.viewport, 'no sideways scrolling');
  assert.ok(layout.tableRight <= layout.viewport, 'the controls fit');
});

test('without JavaScript the page says so, and offers no button that does nothing', async (t) => {
  if (browser.skipUnless(t, 'cdp-no-javascript')) return;
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.setJavaScriptEnabled(false);
  await page.goto(pageUrl);
  const text = await page.$eval('body', (e) => e.innerText);
  assert.match(text, /This page needs JavaScript/);
  const buttons = await page.$$eval('button', (all) => all.map((b) => [b.textContent, b.disabled]));
  assert.deepEqual(buttons.filter(([, disabled]) => !disabled).map(([name]) => name), ['Clear'],
    'only the hidden Events view\'s Clear is not disabled');
});

test('without WebGL the page says why in the browser\'s words, and throws nothing', async (t) => {
  const noWebGL = await launchBrowser(browser.name, { webgl: false });
  t.after(() => noWebGL.close());
  const page = await noWebGL.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  // What the browser itself says, as the page hears it.
  await page.evaluateOnNewDocument(() => {
    window.creationErrors = [];
    document.addEventListener('webglcontextcreationerror', (e) => window.creationErrors.push(e.statusMessage), true);
  });
  await page.goto(pageUrl);
  const status = await waitInPage(page, 'the page saying that it cannot draw',
    () => /cannot draw WebGL/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent);
  t.diagnostic(status);
  const said = (await page.evaluate(() => window.creationErrors)).filter(Boolean);
  const reason = said.length ? said[said.length - 1].replace(/[\s.]+$/, '') : 'it gave no WebGL context';
  assert.equal(status, `This browser cannot draw WebGL: ${reason}.`);
  assert.ok(await page.$$eval('button', (all) => all.filter((b) => b.id !== 'events-clear' && !b.dataset.lang).every((b) => b.disabled)),
    'every button but the language switch is disabled, Events and Start again included');
  assert.deepEqual(problems, []);
});

test('a lost WebGL context stops the program, the page says so, and Start again brings it back', async (t) => {
  const { page } = await browser.open(t);
  await page.evaluate(() => Module.ctx.getExtension('WEBGL_lose_context').loseContext());
  const status = await waitInPage(page, 'the page saying the picture was lost',
    () => /picture was lost/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent);
  assert.match(status, /Start again, or reload the page, to start the program afresh\.$/);
  const stopped = await counters(page);
  assert.equal(stopped.ended, true);
  assert.deepEqual(await countersAfterBrowserFrames(page, 20), stopped, 'a handler ran after the loss');
  assert.ok(await page.$$eval('button.key, #fullscreen, #events-toggle', (all) => all.every((b) => b.disabled)),
    'the program\'s buttons are disabled');
  await page.click('#restart');
  await waitInPage(page, 'the program drawing again on a fresh canvas',
    () => Module.glutCounters?.().frames > 0 && !Module.glutCounters().ended && Module.canvas.isConnected &&
      !Module.ctx.isContextLost() && document.getElementById('status').textContent === 'Running.');
});
});
