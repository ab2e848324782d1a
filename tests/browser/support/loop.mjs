// The page's timers and frame requests, watched as its own code makes them, for the tests that
// show what the loop costs: nothing while paused or hidden.
import assert from 'node:assert/strict';
import { waitInPage } from './browser.mjs';
import { counters, countersAfterBrowserFrames } from './page.mjs';

// Timers and frame requests that the page's own code makes, counted as it makes them; the
// driver's polling, which runs in the page too, is told apart by where it was called from. In
// Firefox the test's own evaluated code is reported as the page's file too: it requests its
// frames through ownRequestAnimationFrame, which is not counted.
// Paused (on a page opened with watchTimers): once whatever was pending when the pause came
// (the last step, the frame it asked for, a counter update) has run out, 20 of the browser's
// frames pass with no step, no frame drawn or asked for, and no timer set.
export async function expectQuietWhilePaused(page) {
  await waitInPage(page, 'the last pending step and its frame running out',
    () => window.timerWatch.pendingTimers() === 0 && window.timerWatch.pendingFrames() === 0);
  const requests = await page.evaluate(() => window.timerWatch.frameRequests);
  // The program's frames are asked for by the page's code too: a watch that does not see them
  // would wait for nothing above.
  assert.ok(requests >= (await counters(page)).frames, `the watch saw ${requests} frame requests for the program's frames`);
  const before = await counters(page);
  assert.deepEqual(await countersAfterBrowserFrames(page, 20), before, 'no step or frame while paused');
  assert.deepEqual(await page.evaluate(() => [window.timerWatch.frameRequests, window.timerWatch.pendingTimers()]),
    [requests, 0], 'a frame asked for or a timer set while paused');
}

export function watchTimers(page) {
  return page.evaluateOnNewDocument(() => {
    const pending = new Set(), pendingFrames = new Set();
    const fromPage = () => /ring-scene[^/\s]*\.html/.test(new Error().stack);
    const set = window.setTimeout, clear = window.clearTimeout;
    const raf = window.requestAnimationFrame, cancel = window.cancelAnimationFrame;
    window.timerWatch = { most: 0, pendingTimers: () => pending.size, frameRequests: 0,
      pendingFrames: () => pendingFrames.size, ownRequestAnimationFrame: (fn) => raf(fn) };
    window.setTimeout = (fn, ms, ...rest) => {
      if (!fromPage()) return set(fn, ms, ...rest);
      const id = set((...a) => { pending.delete(id); fn(...a); }, ms, ...rest);
      pending.add(id);
      window.timerWatch.most = Math.max(window.timerWatch.most, pending.size);
      return id;
    };
    window.clearTimeout = (id) => { pending.delete(id); clear(id); };
    window.requestAnimationFrame = (fn) => {
      if (!fromPage()) return raf(fn);
      window.timerWatch.frameRequests++;
      const id = raf((...a) => { pendingFrames.delete(id); fn(...a); });
      pendingFrames.add(id);
      return id;
    };
    window.cancelAnimationFrame = (id) => { pendingFrames.delete(id); cancel(id); };
  });
}
