// Every Mermaid diagram of the docs (and the README), rendered in headless Chromium with the
// mermaid package as a reader's viewer renders it: a diagram that does not parse is a broken
// page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { launchBrowser } from './support/browser.mjs';

const docs = process.env.RING_SCENE_DOCS;
const files = [join(docs, '..', 'README.md'),
  ...readdirSync(docs).filter((f) => f.endsWith('.md')).map((f) => join(docs, f))];
const diagrams = files.flatMap((file) => {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(/^```mermaid\n([\s\S]*?)^```/gm)].map((m, i) => ({
    where: `${file.slice(dirname(docs).length + 1)}, diagram ${i + 1}`, source: m[1],
  }));
});
const mermaidScript = join(dirname(createRequire(import.meta.url).resolve('mermaid/package.json')),
  'dist', 'mermaid.min.js');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the docs have diagrams to check', () => {
  assert.ok(diagrams.length >= 3, `found ${diagrams.length} Mermaid blocks`);
});

test('every Mermaid diagram of the docs renders', async (t) => {
  const page = await browser.newPage();
  t.after(() => page.close());
  await page.setContent('<!doctype html><meta charset="utf-8"><body></body>');
  await page.addScriptTag({ path: mermaidScript });
  const failures = [];
  for (const [i, d] of diagrams.entries()) {
    const result = await page.evaluate(async ([id, source]) => {
      try {
        mermaid.initialize({ startOnLoad: false });
        const { svg } = await mermaid.render(id, source);
        return svg.includes('<svg') && !svg.includes('Syntax error') ? 'ok' : 'no picture';
      } catch (e) {
        return String(e?.message || e);
      }
    }, [`diagram${i}`, d.source]);
    if (result !== 'ok') failures.push(`${d.where}: ${result}`);
  }
  assert.deepEqual(failures, []);
});
