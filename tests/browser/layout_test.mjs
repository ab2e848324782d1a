// The picture in sight: at a laptop's, a desktop's, a wide screen's and a phone's size, in both
// languages, the canvas stays wholly on the screen while the learner reads every view of the
// lesson to its end, nothing scrolls sideways, a step's line, its changes and the code it ran
// are on the first screen with the picture, an experiment's field is on one screen with the
// picture it changes, and on a phone or a tablet held upright, step mode turned on leaves Next,
// Play and the picture's buttons where a finger reaches them, not behind the sticking canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { forEachBrowser, pageUrl, sized, touchScreen } from './support/page.mjs';
import { nextStep, stepOn } from './support/lesson.mjs';

const kSizes = [[1024, 768], [1280, 800], [1920, 1080], [390, 844]];
const kLanguages = ['en', 'fr'];

// Where the canvas and the given elements are on the screen, and how wide the page scrolls.
const seen = (page, ids = [], selectors = []) => page.evaluate(([ids, selectors]) => {
  const box = (e) => {
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  };
  return { canvas: box(document.getElementById('canvas')), viewport: [innerWidth, innerHeight],
    scrollWidth: document.documentElement.scrollWidth, scrollY,
    ...Object.fromEntries(ids.map((id) => [id, box(document.getElementById(id))])),
    ...Object.fromEntries(selectors.map((s) => [s, box(document.querySelector(s))])) };
}, [ids, selectors]);

const wholly = (b, [w, h]) => b.top >= 0 && b.left >= 0 && b.bottom <= h && b.right <= w;
const meets = (b, [w, h]) => b && b.bottom > 0 && b.top < h && b.right > 0 && b.left < w && b.bottom > b.top;

function expectPictureInSight(at, where) {
  assert.ok(wholly(at.canvas, at.viewport), `the canvas wholly on the ${at.viewport.join('x')} screen ${where}: ${JSON.stringify(at.canvas)}`);
  assert.ok(at.scrollWidth <= at.viewport[0], `nothing scrolls sideways ${where} (${at.scrollWidth})`);
}

// The views of the lesson, each with what ends it.
const kViews = { stepper: '#timeline', 'frame-view': '#frame-calls', events: '#events-clear' };

forEachBrowser((browser) => {
test('with every view open and read to its end, the canvas stays wholly on the screen, at every size, in both languages', async (t) => {
  for (const [width, height] of kSizes) {
    for (const language of kLanguages) {
      const where = `at ${width}x${height} in ${language}`;
      const { page } = await browser.open(t, { url: `${pageUrl}?lang=${language}`, beforeLoad: sized(width, height) });
      // Each view as it opens leaves the picture where it was.
      await page.$eval('#events-toggle', (b) => b.click());
      await waitInPage(page, 'the Events view shown', () => !document.getElementById('events').hidden);
      expectPictureInSight(await seen(page), `${where}, the Events view opened`);
      await stepOn(page);
      expectPictureInSight(await seen(page), `${where}, step mode turned on`);
      for (let k = 0; k < 5; k++) await nextStep(page);
      await page.$eval('#frame-capture', (b) => b.click());
      await waitInPage(page, 'a frame captured', () => document.querySelectorAll('#frame-calls input').length > 0);
      await nextStep(page);
      expectPictureInSight(await seen(page), `${where}, a frame captured`);
      // Read to its end, as a learner scrolls: the view's last part at the bottom of the screen.
      for (const [view, end] of Object.entries(kViews)) {
        await page.$eval(end, (e) => e.scrollIntoView({ block: 'end' }));
        const at = await seen(page, [view]);
        assert.ok(at[view].bottom <= at.viewport[1] + 1 && at[view].bottom > 0, `the ${view} read to its end ${where}: ${JSON.stringify(at[view])}`);
        expectPictureInSight(at, `${where}, the ${view} read to its end`);
      }
      await page.close();
    }
  }
});

test('at 1280x800 a step\'s line, the record\'s changes and the code that ran are on the first screen with the picture', async (t) => {
  for (const language of kLanguages) {
    const { page } = await browser.open(t, { url: `${pageUrl}?lang=${language}`, beforeLoad: sized(1280, 800) });
    await stepOn(page);
    await page.keyboard.press('ArrowUp');
    await waitInPage(page, 'the Up arrow waiting', () => /GLUT_KEY_UP/.test(document.getElementById('step-queue').textContent));
    await nextStep(page);
    await waitInPage(page, 'the tilt marked in the record', () => document.querySelector('#step-record mark'));
    const marks = ['#step-record tr:has(mark)', '#source-view .line[aria-current]'];
    const at = await seen(page, ['step-last'], marks);
    const where = `in ${language}: ${JSON.stringify(at)}`;
    assert.equal(at.scrollY, 0, `the page scrolled ${where}`);
    expectPictureInSight(at, where);
    for (const part of ['step-last', ...marks]) assert.ok(meets(at[part], at.viewport), `${part} on the first screen ${where}`);
    await page.close();
  }
});

test('an experiment\'s field and the picture it changes are on one screen, at every size', async (t) => {
  for (const [width, height] of kSizes) {
    const where = `at ${width}x${height}`;
    const { page } = await browser.open(t, { beforeLoad: sized(width, height) });
    await page.$eval('#frame-capture', (b) => b.click());
    await waitInPage(page, 'a frame captured', () => document.querySelectorAll('#frame-calls input').length > 0);
    // The model's tilt, the frame's first glRotatef, set to 0 as a learner types it.
    const field = await page.evaluateHandle(() => [...document.querySelectorAll('#frame-calls li')]
      .find((li) => li.textContent.startsWith('glRotatef(')).querySelector('input'));
    await field.click({ count: 3 });
    await field.type('0');
    await page.keyboard.press('Tab');
    await waitInPage(page, 'the experiment applied', () => document.getElementById('canvas').classList.contains('experimenting'));
    const at = await seen(page);
    const box = await field.evaluate((e) => { const r = e.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; });
    assert.ok(wholly(box, at.viewport), `the field on the screen ${where}: ${JSON.stringify(box)}`);
    expectPictureInSight(at, `${where}, with the tilt's field in view`);
    await page.close();
  }
});

// A phone and a tablet held upright, touch screens both, with the views the learner opens before
// turning step mode on.
const kHeld = [['phone', touchScreen({ width: 390, height: 844, ratio: 3, phone: true })],
  ['tablet', touchScreen({ width: 768, height: 1024, ratio: 2, phone: true })]];
const kBefore = [null, 'events'];
// The ways out of step mode: its own button among the stepping controls, or the Step button again.
const kLeaving = ['#step-leave', '#step-toggle'];

// What a finger finds: the canvas, Next, Play and each key button shown, their boxes, and what
// the screen shows at each one's centre (the button, or what covers it).
const underFinger = (page) => page.evaluate(() => {
  const box = (e) => {
    const r = e.getBoundingClientRect();
    const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    const at = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight ? document.elementFromPoint(x, y) : null;
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, name: e.textContent,
      seen: at && (e.contains(at) ? 'itself' : at.id || at.tagName) };
  };
  return { canvas: box(document.getElementById('canvas')), viewport: [innerWidth, innerHeight], scrollY,
    scrollWidth: document.documentElement.scrollWidth, stepping: !document.getElementById('stepper').hidden,
    steps: ['step-next', 'step-play'].map((id) => box(document.getElementById(id))),
    keys: [...document.querySelectorAll('#keys button')].filter((b) => b.offsetParent).map(box) };
});

// The picture in sight; Next and Play in sight under the canvas, nothing over them; each key
// button in sight with nothing over it, or below the screen, where scrolling down brings it: never
// above, nor behind the canvas.
function expectWithinReach(at, where) {
  const said = `${where}: ${JSON.stringify(at)}`;
  expectPictureInSight(at, where);
  const apart = (b) => b.top >= at.canvas.bottom || b.bottom <= at.canvas.top || b.left >= at.canvas.right || b.right <= at.canvas.left;
  if (at.stepping) {
    for (const b of at.steps) {
      assert.ok(wholly(b, at.viewport) && b.top >= at.canvas.bottom, `${b.name} on the screen under the canvas ${said}`);
      assert.equal(b.seen, 'itself', `${b.name} is what a finger finds at its centre ${said}`);
    }
  }
  assert.ok(at.keys.length > 0, `the key buttons shown ${said}`);
  for (const b of at.keys) {
    assert.ok(b.top >= 0 && apart(b), `the ${b.name} button neither above the screen nor behind the canvas ${said}`);
    assert.ok(b.top >= at.viewport[1] || b.seen === 'itself', `the ${b.name} button is what a finger finds at its centre ${said}`);
  }
}

// Each tapped as a finger does, the page scrolled first to bring the button into sight.
const tapUntil = async (page, selector, what, done, arg) => {
  await page.tap(selector);
  await waitInPage(page, what, done, arg);
};
const shown = () => !document.getElementById('stepper').hidden;
const gone = () => document.getElementById('stepper').hidden;

test('on a phone and a tablet held upright, step mode turned on or left leaves the canvas, Next, Play and the key buttons within a finger\'s reach', async (t) => {
  for (const [device, screen] of kHeld) {
    for (const before of kBefore) {
      for (const leaving of kLeaving) {
        const where = `on a ${device}${before ? ` with the ${before} view open` : ''}`;
        const { page } = await browser.open(t, { beforeLoad: screen });
        if (before) await tapUntil(page, `#${before}-toggle`, `the ${before} view shown`, (id) => !document.getElementById(id).hidden, before);
        await tapUntil(page, '#step-toggle', 'step mode on', shown);
        expectWithinReach(await underFinger(page), `${where}, step mode turned on`);
        // The step's view read to its end, as a learner scrolls, before leaving.
        await page.$eval('#timeline', (e) => e.scrollIntoView({ block: 'end' }));
        await tapUntil(page, leaving, `step mode left with ${leaving}`, gone);
        expectWithinReach(await underFinger(page), `${where}, step mode left with ${leaving} from the step's view read to its end`);
        await tapUntil(page, '#step-toggle', 'step mode on again', shown);
        expectWithinReach(await underFinger(page), `${where}, step mode turned on again`);
        await page.close();
      }
    }
  }
});
});
