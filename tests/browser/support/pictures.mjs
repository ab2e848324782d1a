// The page's pictures, read back from the browser, and the desktop program's at the same state
// (tests/browser/expected_frame.cpp, through real Mesa and freeglut), with the scene model's
// probes: where each part of the scene must appear, computed with the same matrices.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { waitInPage } from './browser.mjs';

const expectedFrameTool = process.env.RING_SCENE_EXPECTED_FRAME;
// The failure pictures go where the README says (build-tests/tests/output/web): the build must
// say where that is.
assert.ok(process.env.RING_SCENE_TEST_OUTPUT, 'RING_SCENE_TEST_OUTPUT names the tests\' output folder');
export const outputDir = join(process.env.RING_SCENE_TEST_OUTPUT, 'web');
mkdirSync(outputDir, { recursive: true });

// The canvas as the browser shows it. The program's last frame is drawn in an animation frame;
// two more of the browser's own frames pass first, so that the picture taken is the one that
// frame put on the screen, not the one before it (the test's frame requests are its own, never
// counted as the page's: see watchTimers).
export async function picture(page) {
  await page.evaluate(() => {
    const raf = window.timerWatch?.ownRequestAnimationFrame || requestAnimationFrame;
    window.framesBeforePicture = 0;
    raf(() => raf(() => { window.framesBeforePicture = 2; }));
  });
  await waitInPage(page, 'two of the browser\'s frames before the picture', () => window.framesBeforePicture === 2);
  const png = PNG.sync.read(Buffer.from(await (await page.$('#canvas')).screenshot()));
  return { width: png.width, height: png.height, rgba: png.data, channels: 4 };
}

export function readPpm(path) {
  const data = readFileSync(path);
  const header = data.subarray(0, 64).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, `${path} is not a binary PPM`);
  return { width: +header[1], height: +header[2], rgba: data.subarray(header[0].length), channels: 3 };
}

export function savePng(p, name) {
  const png = new PNG({ width: p.width, height: p.height });
  for (let i = 0; i < p.width * p.height; i++) {
    for (let c = 0; c < 3; c++) png.data[i * 4 + c] = p.rgba[i * p.channels + c];
    png.data[i * 4 + 3] = 255;
  }
  const path = join(outputDir, `${name}.png`);
  writeFileSync(path, PNG.sync.write(png));
  return path;
}

// The desktop program's frame and the scene model's probes at the state the page reports.
// The options make the frame of an experiment, on the desktop (see expected_frame.cpp).
export function expectedAt(s, width, height, name, options = []) {
  const ppm = join(outputDir, `${name}-desktop.ppm`);
  const args = [s.tilt, s.zoom, s.panX, s.panY, s.orbitAngle, s.spinAngle, width, height].map(String);
  const json = execFileSync(expectedFrameTool, [...args, ppm, ...options], { timeout: 60_000 }).toString();
  return { model: JSON.parse(json), desktop: readPpm(ppm) };
}

// Where the two rasterizers sample an edge differently, a pixel shows one surface on the page
// and the other on the desktop: a few dozen pixels, under 0.04 % of a picture here at every size
// tested. A part of the model missing (one of the torus's 36 strips, say) changes ten times as
// many, about 0.4 %, while the mean moves only from 0.04 to 0.2 levels.
export const kFarApart = 32; // levels of 255, in the channel that differs most
export const kMostFarApart = 0.001; // of the picture's pixels

// The page's picture against the desktop's at the same state (mean difference per channel,
// of 255, and the pixels far apart) and against the scene model at its probes; with options,
// against the desktop's frame of that experiment.
export function compareWithDesktop(seen, s, name, options = []) {
  const { model, desktop } = expectedAt(s, seen.width, seen.height, name, options);
  assert.equal(seen.width, desktop.width, 'picture width');
  assert.equal(seen.height, desktop.height, 'picture height');
  const pixels = seen.width * seen.height;
  let sum = 0, far = 0;
  for (let i = 0; i < pixels; i++) {
    let most = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(seen.rgba[i * 4 + c] - desktop.rgba[i * 3 + c]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > kFarApart) far++;
  }
  const mean = sum / (pixels * 3);
  const failures = [];
  // Rasterizers differ in the last bit of a blend and on the odd edge pixel; a mean of half a
  // level per channel allows that and nothing more: one misplaced cube alone moves it by more.
  if (mean > 0.5) failures.push(`mean difference from the desktop's frame ${mean.toFixed(3)} > 0.5`);
  if (far > kMostFarApart * pixels) {
    failures.push(`${far} pixels (${(100 * far / pixels).toFixed(3)} %) differ by more than ` +
      `${kFarApart} levels from the desktop's frame, more than ${100 * kMostFarApart} %`);
  }
  const tolerance = model.tolerance * 255;
  // The scene model knows the program's own frame only: an experiment's is the desktop's alone.
  const visible = options.length ? [] : model.probes.filter((p) => p.visible);
  if (!options.length && visible.length < 10) failures.push(`only ${visible.length} probes fall inside the picture`);
  for (const p of visible) {
    const i = (p.y * seen.width + p.x) * 4;
    const rgb = [0, 1, 2].map((c) => seen.rgba[i + c]);
    const inRange = rgb.every((v, c) => v >= p.low[c] * 255 - tolerance && v <= p.high[c] * 255 + tolerance);
    if (!inRange) {
      failures.push(`${p.what} at (${p.x}, ${p.y}): expected ${p.low.map((v) => (v * 255).toFixed(0))}..` +
        `${p.high.map((v) => (v * 255).toFixed(0))}, saw ${rgb}`);
    }
  }
  if (failures.length) {
    const seenPath = savePng(seen, `${name}-page`);
    const desktopPath = savePng(desktop, `${name}-desktop`);
    assert.fail(`${failures.join('\n')}\n(pictures: ${seenPath}, ${desktopPath})`);
  }
  return mean;
}

// The same frame drawn again at the same state and size, in the same browser: the pictures
// agree but for a few pixels at most.
export function samePicture(a, b, what) {
  assert.deepEqual([a.width, a.height], [b.width, b.height], `${what}: the picture's size`);
  let far = 0;
  for (let i = 0; i < a.width * a.height; i++) {
    for (let c = 0; c < 3; c++) if (Math.abs(a.rgba[4 * i + c] - b.rgba[4 * i + c]) > 32) { far++; break; }
  }
  assert.ok(far <= a.width * a.height * 0.001, `${what}: ${far} pixels differ`);
}
