import { launchBrowser, waitInPage } from '/work/main/tests/browser/support/browser.mjs';
import { pathToFileURL } from 'node:url';
const url = pathToFileURL(process.env.RING_SCENE_WEB_PAGE).href;
const b = await launchBrowser(process.argv[2] || 'chromium');
const page = await b.newPage();
page.on('console', (m) => console.log('console', m.text()));
page.on('pageerror', (e) => console.log('err', e.message));
await page.goto(url);
await waitInPage(page, 'frame', () => window.Module?.glutCounters?.().frames > 0);
await page.click('#step-toggle');
await page.focus('#canvas');
await page.keyboard.press('+'); await page.keyboard.press('ArrowUp'); await page.keyboard.press(' ');
const recs = [];
for (let k = 0; k < 8; k++) { await page.$eval('#step-next', (b) => b.click()); recs.push(await page.evaluate(() => [Module.timelineInfo(), Module.sceneState(), document.getElementById('step-last').textContent])); }
for (const r of recs) console.log(JSON.stringify(r[0]), r[1].orbitAngle, r[1].tilt, r[1].orbitSpeed, r[1].animating, r[2]);
console.log('--- back');
for (let k = 0; k < 8; k++) { await page.$eval('#timeline-back', (b) => b.click()); const r = await page.evaluate(() => [Module.timelineInfo(), Module.sceneState(), document.getElementById('step-last').textContent, document.getElementById('timeline-where').textContent]); console.log(JSON.stringify(r[0]), r[1].orbitAngle, r[1].tilt, r[1].orbitSpeed, r[1].animating, r[2], r[3]); }
console.log(await page.evaluate(() => [...document.querySelectorAll('#timeline-rows li')].map((l) => l.textContent).join('\n')));
await b.close();
