// The page's words as the tests read them: each language's table (web/page/strings/), the
// program's controls as input/keyboard.h lists them, and every text the page shows.
import { readFileSync } from 'node:fs';

// The program's controls, as input/keyboard.h lists them: the page's table is made from them.
export const kControls = readFileSync(new URL('../../../input/keyboard.h', import.meta.url), 'utf8')
  .split('\n').map((l) => l.match(/^\/\/   (\S+(?: \S+)*)  +(.+?)(?: \([a-z]+\/[a-z_]+\.h\))?$/)).filter(Boolean)
  .map((m) => ({ input: m[1], effect: m[2] }));
// The page's words in each language (web/page/strings/), the English effects of the controls being
// input/keyboard.h's, as the build takes them.
const kStringsDir = new URL('../../../web/page/strings/', import.meta.url);
export const kTables = { en: JSON.parse(readFileSync(new URL('en.json', kStringsDir), 'utf8')),
  fr: JSON.parse(readFileSync(new URL('fr.json', kStringsDir), 'utf8')) };
for (const c of kControls) kTables.en[`control.${c.input}.effect`] = c.effect;

// The browser's languages, as the page reads them, set before its code runs.
export const speaking = (languages) => (p) => p.evaluateOnNewDocument((l) => {
  Object.defineProperty(navigator, 'languages', { get: () => l });
  Object.defineProperty(navigator, 'language', { get: () => l[0] });
}, languages);

// Every text that can be seen or heard on the page, but the program's own (its title, its
// output, the Events view's lines, which are checked on their own) and the languages' names.
export const pageTexts = (page) => page.evaluate(() => {
  // The program's output and code, the record's values and the lines of the Events view are
  // not the page's words.
  const skip = (e) => e.closest('#title, #output, #events-log, #language, #step-record tbody, #source-view, #frame-calls code, #render-switches code, noscript, script, style');
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const e = n.parentElement, s = n.textContent.trim();
    if (s && !skip(e) && shown(e)) texts.push(s);
  }
  for (const e of document.querySelectorAll('[aria-label]')) if (!skip(e) || e.id === 'events-log') texts.push(e.getAttribute('aria-label'));
  texts.push(document.querySelector('meta[name=description]').content);
  return texts;
});

// Whether the text is one of the table's, its {names} standing for any value.
export function inTable(table, s) {
  return Object.values(table).some((v) => v === s ||
    new RegExp(`^${v.replace(/[.*+?^$()|[\]\\]/g, '\\$&').replace(/\{\w+\}/g, '.+')}$`).test(s));
}
