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
