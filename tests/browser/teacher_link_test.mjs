// The teacher's link: offered with its address and a Copy button, replayed when it is followed
// on the page, opened held for stepping with &step, and held paused at the session's end with
// &paused, whether the session ended paused or running.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { copiedLineInEachLanguage, copyLink } from './support/copy.mjs';
import { fence, focusCanvas, forEachBrowser, state } from './support/page.mjs';
import { nextStep } from './support/lesson.mjs';
import { recordKeys, replayedAll, sessionStatus } from './support/sessions.mjs';

forEachBrowser((browser) => {
test('the link is offered with its address and Copy, and followed on the page it replays', async (t) => {
  const { page, link, record: recorded } = await recordKeys(browser, t, '', ['+', 'ArrowUp', ' ']);
  const offer = await page.evaluate(() => ({
    address: document.getElementById('session-address').value,
    local: document.getElementById('session-local').hidden ? null : document.getElementById('session-local').textContent,
    shown: (() => { const r = document.getElementById('session-copy').getBoundingClientRect(); return r.bottom <= innerHeight && r.top >= 0; })(),
  }));
  assert.equal(offer.address, link, 'the address in the field is the link\'s');
  assert.match(offer.local ?? '', /opens only here\. A link for students needs the page on a web server/,
    'a page from disk says that its link opens on this computer only');
  assert.ok(offer.shown, 'the Copy button is not in sight after the recording');

  // Copy: on the clipboard, where the browser lets the page write it, else selected in its field;
  // the line that says which follows the language.
  const said = await copyLink(page, { button: 'session-copy', field: 'session-address', line: 'session-copied', link, copied: 'session.copied' });
  await copiedLineInEachLanguage(page, 'session-copied', said);

  // Followed on the page, the link starts the program again and replays the session.
  await page.evaluate(() => { window.runBefore = Module; });
  await page.click('#session-link');
  assert.match(await replayedAll(page), /the record is the one that was recorded\.$/);
  assert.ok(await page.evaluate(() => Module !== window.runBefore), 'the program was not started again for the link');
  assert.deepEqual(await state(page), recorded);

  // Start again after it says that nothing is replayed any more.
  await page.click('#restart');
  await waitInPage(page, 'the new run\'s first frame', () => Module !== window.runBefore && Module.glutCounters?.().frames > 0);
  assert.equal(await sessionStatus(page), 'The program started afresh, from its first frame: nothing is replayed.');
});

test('a link with &step opens held, and Next walks it call by call to the recorded record', async (t) => {
  // Recorded paused, so that the session is its calls and the frames they ask for, no idle step.
  const { link, record: recorded } = await recordKeys(browser, t, '#paused', ['+', 'ArrowUp', 'ArrowUp']);
  const { page } = await browser.open(t, { url: `${link}&step`, held: true });
  assert.equal(await page.$eval('#step-toggle', (b) => [b.disabled, b.getAttribute('aria-pressed')].join()), 'false,true',
    'the Step mode control is live and pressed from the start');
  assert.equal(await sessionStatus(page), 'Replaying a session of 5 calls.');
  assert.equal(await nextStep(page), 'Last step: reshape to 450 × 250 (replayed)');
  const steps = [];
  for (let k = 0; k < 20 && !/^Replayed/.test(await sessionStatus(page)); k++) steps.push(await nextStep(page));
  assert.equal(steps.filter((s) => s.endsWith('(replayed)')).length, 4, `the session's other calls, one a step:\n${steps.join('\n')}`);
  assert.equal(await sessionStatus(page), 'Replayed 5 calls: the record is the one that was recorded.');
  assert.deepEqual(await state(page), recorded);
});

test('a link with &paused ends paused at the recorded record, whether the session ended paused or running', async (t) => {
  for (const [ended, keys] of [['running', ['+', 'ArrowUp']], ['paused', ['+', ' ']]]) {
    const { page: recording, link, record: recorded } = await recordKeys(browser, t, '', keys);
    await recording.close();
    const { page } = await browser.open(t, { url: `${link}&paused` });
    assert.match(await replayedAll(page), /^Replayed 3 calls/);
    await waitInPage(page, `the page paused at the end of a session that ended ${ended}`,
      () => /^Paused/.test(document.getElementById('status').textContent));
    // The angles stand where the session left them: no idle step since.
    const s = await state(page);
    assert.deepEqual(s, { ...recorded, animating: 0 }, `a session that ended ${ended}`);
    await focusCanvas(page);
    const fenced = await fence(page);
    assert.deepEqual([fenced.orbitAngle, fenced.animating], [s.orbitAngle, 0], 'the program ran on after the fence');
    await page.close();
  }
});
});
