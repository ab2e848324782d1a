// The page's languages: the one it speaks, and every word of it from that language's table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './support/browser.mjs';
import { focusCanvas, forEachBrowser, pageUrl, pressUntil } from './support/page.mjs';
import { inTable, kTables, pageTexts, speaking } from './support/words.mjs';

forEachBrowser((browser) => {
test('the page speaks the address\'s language, else the one chosen, else the browser\'s first it has, else English', async (t) => {
  const cases = [
    { languages: ['fr-FR'], expect: 'fr' },
    { languages: ['fr-CA', 'en'], expect: 'fr' },
    { languages: ['de', 'fr'], expect: 'fr' },
    { languages: ['en-GB'], expect: 'en' },
    { languages: ['ja'], expect: 'en' },
    { languages: ['fr-FR'], query: '?lang=en', expect: 'en' },
    { languages: ['en-GB'], query: '?lang=fr', expect: 'fr' },
    { languages: ['en-GB'], query: '?lang=de', expect: 'en' },
  ];
  for (const c of cases) {
    const { page } = await browser.open(t, { url: pageUrl + (c.query || ''), beforeLoad: speaking(c.languages) });
    const seen = await page.evaluate(() => [document.documentElement.lang,
      document.getElementById('controls-heading').textContent,
      document.querySelector('#language button[aria-pressed="true"]').dataset.lang]);
    assert.deepEqual(seen, [c.expect, kTables[c.expect]['controls.heading'], c.expect],
      `${JSON.stringify(c.languages)} ${c.query || ''}`);
    await page.close();
  }
  // A choice made on the page is kept: it wins over the browser's languages, and the address
  // wins over it.
  const { page } = await browser.open(t, { beforeLoad: speaking(['en-GB']) });
  t.after(() => page.evaluate(() => localStorage.removeItem('ring-scene-language')).catch(() => {}));
  await page.click('#language button[data-lang="fr"]');
  await waitInPage(page, 'the page in French', () => document.documentElement.lang === 'fr');
  await page.reload();
  await waitInPage(page, 'the page reloaded in the French chosen', () =>
    window.Module?.glutCounters?.().frames > 0 && document.documentElement.lang === 'fr');
  await page.goto(pageUrl + '?lang=en');
  await waitInPage(page, 'the address\'s English over the choice', () =>
    window.Module?.glutCounters?.().frames > 0 && document.documentElement.lang === 'en');
  await page.evaluate(() => localStorage.removeItem('ring-scene-language'));
});

// What can wait does: before the page starts its program (after its first paint) it makes no
// number formatter, plural rule or text segmenter, each of which starts the browser's Intl;
// and it reads the language kept from a choice on the page only where the address names none.
test('before its program starts, the page starts no Intl, and reads the kept language only where the address names none', async (t) => {
  const watch = (p) => p.evaluateOnNewDocument(() => {
    window.startedEarly = [];
    const early = (what) => {
      if (!performance.getEntriesByName('program-start').length) window.startedEarly.push(what);
    };
    for (const name of ['NumberFormat', 'PluralRules', 'Segmenter']) {
      if (Intl[name]) Intl[name] = new Proxy(Intl[name], { construct: (made, args) => (early(`Intl.${name}`), Reflect.construct(made, args)) });
    }
    const getItem = Storage.prototype.getItem;
    Storage.prototype.getItem = function (key) {
      early(`stored ${key}`);
      return getItem.call(this, key);
    };
  });
  const cases = [{ address: '', early: ['stored ring-scene-language'] }, { address: '?lang=fr', early: [] }, { address: '#lang=en', early: [] }];
  for (const c of cases) {
    const { page } = await browser.open(t, { url: pageUrl + c.address, beforeLoad: watch });
    assert.deepEqual(await page.evaluate(() => window.startedEarly), c.early, c.address || 'no language in the address');
    await page.close();
  }
});

test('in each language every word of the page comes from that language\'s table, and switching restarts nothing', async (t) => {
  const { page } = await browser.open(t, { beforeLoad: speaking(['en-GB']) });
  await page.click('#events-toggle');
  await focusCanvas(page);
  await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
  await page.keyboard.press('a');
  await waitInPage(page, 'the line of the "a" key', () =>
    document.querySelector('#events-log div:last-child')?.textContent.startsWith("keyboard 'a' (97)"));
  // Step mode's words too, with a step made (nothing to step, paused) and the record shown.
  await page.click('#step-toggle');
  await page.$eval('#step-next', (b) => b.click());
  for (const language of ['en', 'fr', 'en']) {
    const before = await page.evaluate(() => {
      window.runBeforeSwitch = Module;
      return [Module.sceneState(), document.querySelectorAll('#events-log div').length];
    });
    await page.click(`#language button[data-lang="${language}"]`);
    await waitInPage(page, `the page in ${language}`, (l) => document.documentElement.lang === l, language);
    // Nothing restarted: the same run, the same record and the same lines, in other words.
    const after = await page.evaluate(() => [Module.sceneState(), document.querySelectorAll('#events-log div').length,
      Module === window.runBeforeSwitch && !Module.glutCounters().ended]);
    assert.deepEqual(after, [...before, true], 'the switch changed the record or the lines, or started the program again');
    for (const s of await pageTexts(page)) {
      assert.ok(inTable(kTables[language], s), `"${s}" is not a ${language} text of web/page/strings/`);
    }
    const line = await waitInPage(page, 'the "a" line in the page\'s language', (l) => {
      const lines = [...document.querySelectorAll('#events-log div')].map((d) => d.textContent);
      return lines.find((x) => x.startsWith(l === 'fr' ? "clavier 'a'" : "keyboard 'a'"));
    }, language);
    assert.equal(line, language === 'fr'
      ? "clavier 'a' (97) en 225, 125 → onKey\u00a0: aucun changement\u00a0; pas de réaffichage"
      : "keyboard 'a' (97) at 225, 125 → onKey: no change; no redisplay");
  }
});
});

// The words that a learner meets in the lesson, in each language: the frame's fields named
// whole, the answer "none" said as none, a step with no change, step 0, the Events view held,
// and the Note editor.
forEachBrowser((browser) => {
test('the lesson\'s words a learner meets, in each language, from a table of cases', async (t) => {
  const kWords = {
    en: { field: /^value 1 of gl\w+ \(call \d+, cube 3\)$/, ring: /^value 1 of glMaterialfv \(call \d+, the ring\)$/,
      none: /^Wrong: you said none; GLUT called onKey\./, noChange: /; it changed none\.$/,
      start: 'At the program\'s start: no handler has been called yet, and Next makes the first call.',
      held: /^Held in step mode: /, blank: 'The note is empty: nothing was attached.' },
    fr: { field: /^valeur 1 de gl\w+ \(appel \d+, cube 3\)$/, ring: /^valeur 1 de glMaterialfv \(appel \d+, l'anneau\)$/,
      none: /^Faux\u00a0: vous avez répondu «\u00a0aucun\u00a0»\u00a0; GLUT a appelé onKey\./, noChange: /\u00a0; il n'a rien changé\.$/,
      start: 'Au démarrage du programme\u00a0: aucun gestionnaire n\'a encore été appelé, et «\u00a0Suivant\u00a0» fait le premier appel.',
      held: /^Retenu en mode pas à pas\u00a0: /, blank: 'La note est vide\u00a0: rien n\'a été joint.' },
  };
  const fieldName = (page, label) => page.$$eval('#frame-calls li', (all, label) => {
    let inBlock = false;
    for (const li of all) {
      if (li.querySelector('.frame-label')?.textContent === label) inBlock = true;
      const input = li.querySelector('code input');
      if (inBlock && input) return input.getAttribute('aria-label');
    }
    return null;
  }, label);
  for (const [language, other] of [['en', 'fr'], ['fr', 'en']]) {
    const w = kWords[language], what = (s) => `${language}: ${s}`;
    const { page } = await browser.open(t, { url: `${pageUrl}?lang=${other}` });
    await focusCanvas(page);
    await pressUntil(page, ' ', 'the pause', () => Module.sceneState().animating === 0);
    // The first capture, made in the other language, then the switch: every name whole and in
    // the page's language.
    await page.click('#frame-capture');
    await waitInPage(page, 'the captured frame', () => document.querySelectorAll('#frame-calls input').length > 0);
    await page.click(`#language button[data-lang="${language}"]`);
    await waitInPage(page, `the page in ${language}`, (l) => document.documentElement.lang === l, language);
    assert.match(await fieldName(page, 'cube 3'), w.field, what('a cube\'s field'));
    assert.match(await fieldName(page, language === 'fr' ? 'l\'anneau' : 'the ring'), w.ring, what('the ring\'s field'));
    // Every field's name: the language's words, and the part it names one of the list's labels,
    // each of which is the language's.
    const { names, labels } = await page.evaluate(() => ({
      names: [...document.querySelectorAll('#frame-calls code input')].map((i) => i.getAttribute('aria-label')),
      labels: [...document.querySelectorAll('#frame-calls .frame-label')].map((l) => l.textContent) }));
    for (const label of labels) assert.ok(inTable(kTables[language], label), what(`the label "${label}"`));
    for (const name of names) {
      const m = name.match(language === 'fr' ? /^valeur \d+ de gl\w+ \(appel \d+(?:, (.+))?\)$/ : /^value \d+ of gl\w+ \(call \d+(?:, (.+))?\)$/);
      assert.ok(m && (m[1] === undefined || labels.includes(m[1])), what(`the field's name "${name}"`));
    }
    // The Note editor: the note's language preset to the page's, a blank note not attached.
    await page.click('#record');
    await waitInPage(page, 'the recording', () => !document.getElementById('note-open').hidden);
    await page.click('#note-open');
    assert.equal(await page.$eval('#note-language', (s) => s.value), language, what('the note\'s language'));
    await page.click('#note-attach');
    assert.equal(await page.$eval('#note-said', (e) => e.textContent), w.blank, what('a blank note'));
    await page.click('#record');
    // Step mode: the Events view held, step 0, and the answer none to an input GLUT delivers.
    await page.click('#events-toggle');
    await page.click('#step-toggle');
    await waitInPage(page, 'the Events view held', (held) => new RegExp(held).test(document.getElementById('loop-counters').textContent),
      w.held.source);
    await page.$eval('#step-next', (b) => b.click());
    await page.$eval('#timeline-first', (b) => b.click());
    assert.equal(await page.$eval('#step-last', (e) => e.textContent), w.start, what('step 0'));
    await page.$eval('#timeline-last', (b) => b.click());
    await page.click('#predict-toggle');
    await page.focus('#canvas');
    await page.keyboard.press('a');
    await waitInPage(page, 'the question', () => !document.getElementById('predict-form').hidden);
    await page.$eval('input[name="predict-handler"][value="none"]', (r) => r.click());
    await page.$eval('#step-next', (b) => b.click());
    const lines = await page.$$eval('#predict-result p', (all) => all.map((p) => p.textContent));
    assert.match(lines[0], w.none, what('the answer none'));
    assert.match(lines[1], w.noChange, what('no change'));
    await page.close();
  }
});
});
