// A link offered with a Copy button, pressed as a user presses it, and what the user then has:
// the link on the clipboard, or its address selected in its field for the keyboard's own copy.
import assert from 'node:assert/strict';
import { waitInPage } from './browser.mjs';
import { kTables } from './words.mjs';

// Copy pressed (the ids of the button, the address's field and the line that says how it went),
// for the link given: the field holds it, and the line is empty, as no Copy was pressed for it yet.
// Where the line says the link is copied (copied: that line's key), the clipboard holds exactly
// the link, pasted as a user pastes it, into a field of the test's own; where it says the link
// is selected, the field has the keyboard and exactly the link selected. Gives the line's key.
export async function copyLink(page, { button, field, line, link, copied }) {
  assert.deepEqual(await page.evaluate(([field, line]) => [document.getElementById(field).value, document.getElementById(line).textContent],
    [field, line]), [link, ''], `the address in its field, and no line beside ${button} before it was pressed for this link`);
  await page.click(`#${button}`);
  const said = await waitInPage(page, `a word on the copy by ${button}`, (id) => document.getElementById(id).textContent, line);
  if (said === kTables.en[copied]) {
    await page.evaluate(() => {
      const pasted = document.body.appendChild(document.createElement('textarea'));
      pasted.id = 'pasted';
      pasted.focus();
    });
    await page.keyboard.down('Control');
    await page.keyboard.press('v');
    await page.keyboard.up('Control');
    assert.equal(await waitInPage(page, 'the paste', () => document.getElementById('pasted').value), link,
      `the clipboard holds the link after ${button}`);
    await page.evaluate(() => document.getElementById('pasted').remove());
    return copied;
  }
  assert.equal(said, kTables.en['session.selected'], `the line after ${button}`);
  assert.deepEqual(await page.evaluate(() => {
    const e = document.activeElement;
    return [e.id, e.value.slice(e.selectionStart, e.selectionEnd)];
  }), [field, link], `the whole address selected in its field after ${button}`);
  return 'session.selected';
}

// The line that says how Copy went (its id, and its key), in French after a switch and in
// English again after: the language chosen is kept for the pages this browser opens next.
export async function copiedLineInEachLanguage(page, line, key) {
  for (const language of ['fr', 'en']) {
    await page.$eval(`#language button[data-lang="${language}"]`, (b) => b.click());
    assert.equal(await page.$eval(`#${line}`, (e) => e.textContent), kTables[language][key], `the line beside Copy in ${language}`);
  }
}

// A page without the clipboard's API, as browsers give a page that is not served securely (over
// plain http from another computer, say): its Copy can only select the address.
export const withoutClipboard = (p) => p.evaluateOnNewDocument(() => {
  Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined, configurable: true });
});
