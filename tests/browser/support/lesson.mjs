// The lesson's views as the tests read them: the Events view's lines, step mode's controls and
// its record table, the source view's highlighted lines, and a captured frame's calls against
// the desktop's.
import assert from 'node:assert/strict';
import { waitInPage } from './browser.mjs';
import { f32 } from './page.mjs';

// The Events view's lines, newest last.
export const eventLines = (page) => page.$$eval('#events-log div', (all) => all.map((d) => d.textContent));

// Gives the input, waits for the given number of new lines, and returns them.
export async function linesOf(page, input, count) {
  const before = (await eventLines(page)).length;
  await input();
  await waitInPage(page, `${count} new lines in the Events view`,
    ([n, k]) => document.querySelectorAll('#events-log div').length >= n + k, [before, count]);
  return (await eventLines(page)).slice(before);
}

// Step mode: turned on, nothing reaches a handler by itself; each input waits, and Next makes
// one handler call, the oldest input's, then the frame asked for, then an idle step.
// The keyboard goes back to the canvas without a click, which would wait as two inputs.
export const stepOn = async (page) => {
  await page.click('#step-toggle');
  await waitInPage(page, 'step mode on', () => !document.getElementById('stepper').hidden);
  await page.focus('#canvas');
};

export const queued = (page) => page.$eval('#step-queue', (e) => e.textContent);

// Next, clicked where the pointer is not: moving the mouse to it would make motion of its own
// while a button is held, and a click with another button held is no click.
export const nextStep = async (page) => {
  await page.$eval('#step-next', (b) => b.click());
  return page.$eval('#step-last', (e) => e.textContent);
};

// Predict, then check: answers the question shown (in a page or a frame), then Next: the
// marks and the score after it.
export async function answer(page, { handler, fields, frame }) {
  await page.$eval('#predict-form', (form, [handler, fields, frame]) => {
    form.querySelector(`input[name="predict-handler"][value="${handler}"]`).click();
    fields.forEach((f) => form.querySelector(`#predict-fields input[value="${f}"]`).click());
    if (frame) form.querySelector('#predict-frame').click();
  }, [handler, fields, frame]);
  await page.$eval('#step-next', (b) => b.click());
  return page.evaluate(() => ({ marks: [...document.querySelectorAll('#predict-result .right, #predict-result .wrong')].map((m) => m.className),
    lines: [...document.querySelectorAll('#predict-result p')].map((p) => p.textContent),
    text: document.getElementById('predict-result').textContent, score: document.getElementById('predict-score').textContent }));
}

// Next until the form asks about an input (frames between the calls are steps too, and the
// idle steps of a session recorded running), within the steps given.
export async function untilAsked(page, most = 10) {
  for (let k = 0; k < most; k++) {
    if (!(await page.$eval('#predict-form', (f) => f.hidden))) return page.$eval('#predict-question', (q) => q.textContent);
    await page.$eval('#step-next', (b) => b.click());
  }
  throw new Error(`no input was asked about within ${most} steps`);
}

// The record table's marked fields: [name, new value, old value].
export const markedFields = (page) => page.$$eval('#step-record tbody tr', (rows) => rows
  .filter((r) => r.querySelector('mark'))
  .map((r) => [r.cells[0].textContent, r.querySelector('mark').textContent, r.cells[1].textContent]));

// The source view's highlighted lines, {file, code}; each must be a <mark> with aria-current,
// and the first must be scrolled into the view.
export async function ranLines(page) {
  const seen = await page.evaluate(() => {
    const view = document.getElementById('source-view');
    const lines = [...view.querySelectorAll('.line[aria-current]')];
    const first = lines[0]?.getBoundingClientRect(), box = view.getBoundingClientRect();
    return { marks: view.querySelectorAll('.line mark').length,
      firstShown: !first || (first.top >= box.top && first.bottom <= box.bottom),
      lines: lines.map((l) => ({ file: l.parentElement.dataset.file, code: l.querySelector('mark > code')?.textContent ?? null })) };
  });
  assert.equal(seen.marks, seen.lines.length, 'every highlighted line is a <mark>, and only those');
  assert.ok(seen.firstShown, 'the first line that ran is scrolled into the source view');
  return seen.lines;
}

// The lines that ran are all in one file, include a line with each of the fragments in has, and
// none with a fragment in not.
export async function expectRan(page, { file, has, not = [] }, what) {
  const lines = await ranLines(page);
  assert.deepEqual([...new Set(lines.map((l) => l.file))], [file], `${what}: the files of the lines that ran`);
  for (const fragment of has)
    assert.ok(lines.some((l) => l.code.includes(fragment)), `${what}: no highlighted line holds "${fragment}": ${JSON.stringify(lines)}`);
  for (const fragment of not)
    assert.ok(!lines.some((l) => l.code.includes(fragment)), `${what}: a line with "${fragment}" is highlighted`);
}

// One frame's calls, captured on request: the display handler's own GL, GLU and GLUT calls,
// which must be the desktop program's at the same state, call for call and argument for
// argument; floats are compared as the floats they are.
export const sameNumber = (page, desktop) => page === desktop || f32(desktop) === page;

export function sameCall(page, desktop) {
  return page.length === desktop.length && page.every((v, k) => (Array.isArray(v)
    ? Array.isArray(desktop[k]) && v.length === desktop[k].length && v.every((x, i) => sameNumber(x, desktop[k][i]))
    : typeof v === 'number' ? sameNumber(v, desktop[k]) : v === desktop[k]));
}
