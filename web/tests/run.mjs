// The tests of the WebAssembly build and its page (scripts/web.sh test):
//   node run.mjs BUILD_WEB REFERENCE SAMPLE_RGBA
// BUILD_WEB is the built folder (preset web), REFERENCE the native program
// web/tests/reference.c built against the native library, SAMPLE_RGBA the
// 1920x1080 sample as raw RGBA. In Node: the copy kernels at every level,
// createCorrector's bytes against the native library's, aim, the point calls
// and the refusals. In Debian's Chromium, headless: the page plays the
// bundled video, is aimed by drag, wheel and keys, changes view, and its
// canvas is compared byte for byte with the native library's output of the
// frame it shows. Then the speed figures and a screenshot. Ends with
// "N passed, M failed".
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, extname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [buildDir, referenceProgram, sampleFile] = process.argv.slice(2).map((p) => resolve(p));
const scratch = mkdtempSync(join(tmpdir(), 'wrp-web-'));
const { createCorrector, WrpError } = await import(pathToFileURL(join(buildDir, 'wrp.mjs')));

let passed = 0, failed = 0;
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log(`ok ${name}`);
  } catch (error) {
    ++failed;
    console.log(`FAIL ${name}\n    ${String(error.stack ?? error).split('\n').slice(0, 4).join('\n    ')}`);
  }
}
function assert(condition, message) {
  if (!condition) throw new Error(message);
}
function firstDifference(a, b) {
  if (a.length !== b.length) return `lengths ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return `byte ${i}: ${a[i]} and ${b[i]}`;
  return null;
}
function assertSameBytes(got, want, what) {
  const difference = firstDifference(got, want);
  assert(difference === null, `${what}: ${difference}`);
}
async function assertThrows(body, status) {
  try {
    await body();
  } catch (error) {
    assert(error instanceof WrpError, `${error} is not a WrpError`);
    assert(error.status === status, `status ${error.status}, not ${status}`);
    return;
  }
  throw new Error(`no ${status}`);
}

// The native library's output for the same settings: the options as the
// vocabulary's name=value words (camelCase to kebab-case).
function referenceArgs(options) {
  const args = [];
  for (const [key, value] of Object.entries(options)) {
    if (['source', 'output', 'format'].includes(key) || value === undefined) continue;
    args.push(`${key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}=${[value].flat().join(',')}`);
  }
  return args;
}
function native(options, frame, repeat = 0) {
  const input = join(scratch, 'in.raw'), output = join(scratch, 'out.raw');
  writeFileSync(input, frame);
  const args = [options.format ?? 'rgba', ...options.source, ...options.output, input, output, ...referenceArgs(options)];
  if (repeat) args.push('--repeat', String(repeat));
  const printed = execFileSync(referenceProgram, args.map(String), { encoding: 'utf8' });
  return { bytes: new Uint8Array(readFileSync(output)), ms: Number(/ms_per_frame (\S+)/.exec(printed)?.[1]) };
}

const sampleRgba = new Uint8Array(readFileSync(sampleFile));
const source = [1920, 1080];

// Other layouts of the sample for the YUV forms: each sample byte is a
// plausible luma or chroma value, and the planes are what the module takes.
function planarFrom(rgba, format) {
  const [w, h] = source, y = w * h, c = (w / 2) * (h / 2);
  const frame = new Uint8Array(y + 2 * c);
  for (let i = 0; i < y; ++i) frame[i] = rgba[4 * i + 1];
  for (let j = 0; j < h / 2; ++j) {
    for (let i = 0; i < w / 2; ++i) {
      const p = 4 * (2 * j * w + 2 * i), k = j * (w / 2) + i;
      if (format === 'i420') {
        frame[y + k] = rgba[p + 2];
        frame[y + c + k] = rgba[p];
      } else {
        frame[y + 2 * k] = rgba[p + 2];
        frame[y + 2 * k + 1] = rgba[p];
      }
    }
  }
  return frame;
}

// ---- Node --------------------------------------------------------------------

const levels = spawnSync(process.execPath, [join(buildDir, 'wrp_wasm_levels.js')], { encoding: 'utf8' });
for (const line of levels.stdout.split('\n')) {
  const result = /^(ok|FAIL) (.*)$/.exec(line);
  if (result) await check(`kernels: ${result[2]}`, () => assert(result[1] === 'ok', 'differs'));
}
await check('kernels: the level program ran to its end', () =>
  assert(levels.status === 0 && /\d+ passed, 0 failed/.test(levels.stdout), levels.stderr || levels.stdout));

const views = [
  { view: 'flat', mount: 'ceiling', yaw: 40, pitch: -30, roll: 5, fov: 100 },
  { view: 'equirect', mount: 'ceiling', fov: [360, 80], elevation: -40 },
  { view: 'cylindrical', mount: 'forward', yaw: -20, fov: 150, lens: 'equisolid', lensFov: 190 },
  { view: 'flat', mount: 'floor', yaw: 200, pitch: 10, fov: [70, 50], center: [955.5, 540.25], radius: 530,
    fill: [200, 10, 30] },
];
for (const format of ['rgba', 'i420', 'nv12']) {
  const frame = format === 'rgba' ? sampleRgba : planarFrom(sampleRgba, format);
  for (const interp of ['nearest', 'bilinear']) {
    await check(`node: ${format} ${interp} gives the native library's bytes in ${views.length} views`, async () => {
      for (const view of views) {
        const options = { source, output: [640, 360], format, interp, ...view };
        const c = await createCorrector(options);
        const got = c.correct(frame);
        c.dispose();
        assertSameBytes(got, native(options, frame).bytes, JSON.stringify(view));
      }
    });
  }
}
await check('node: a mode view (I420) gives the native library\'s bytes', async () => {
  const options = { source, output: [960, 480], format: 'i420', mode: 'view-angle', tilt: 30, pan: 45, zoom: 120 };
  const frame = planarFrom(sampleRgba, 'i420');
  const c = await createCorrector(options);
  assertSameBytes(c.correct(frame), native(options, frame).bytes, 'mode 15');
  c.dispose();
});

await check('node: aim() gives what a new corrector with the same options gives; a refused aim keeps the view',
  async () => {
    const c = await createCorrector({ source, output: [320, 180], mount: 'ceiling', interp: 'bilinear' });
    c.aim({ yaw: 120, pitch: -50, view: 'cylindrical' });
    const aimed = c.correct(sampleRgba);
    const fresh = await createCorrector(c.options);
    assertSameBytes(aimed, fresh.correct(sampleRgba), 'aimed');
    fresh.dispose();
    await assertThrows(() => c.aim({ view: 'flat', fov: 185 }), 'WRPC_ERR_VIEW_FIELD_OF_VIEW');
    assertSameBytes(c.correct(sampleRgba), aimed, 'after the refusal');
    assert(c.options.view === 'cylindrical', 'the options kept');
    const into = new Uint8Array(c.outputBytes);
    assert(c.correct(sampleRgba, into) === into, 'correct(frame, into) returns into');
    c.dispose();
  });

await check('node: refusals name their status', async () => {
  const base = { source, output: [64, 36] };
  await assertThrows(() => createCorrector({ ...base, yawn: 3 }), 'WRPF_UNKNOWN_PARAMETER');
  await assertThrows(() => createCorrector({ ...base, lens: 'fishy' }), 'WRPF_UNKNOWN_NAME');
  await assertThrows(() => createCorrector({ ...base, format: 'no-such-format' }), 'WRPF_UNKNOWN_NAME');
  await assertThrows(() => createCorrector({ ...base, yaw: 400 }), 'WRPF_VALUE_OUT_OF_RANGE');
  await assertThrows(() => createCorrector({ ...base, center: [1, 2, 3] }), 'WRPF_VALUE_COUNT');
  await assertThrows(() => createCorrector({ ...base, pitch: NaN }), 'WRPF_VALUE_NOT_NUMBER');
  await assertThrows(() => createCorrector({ ...base, fov: 180 }), 'WRPC_ERR_VIEW_FIELD_OF_VIEW');
  await assertThrows(() => createCorrector({ ...base, lens: 'orthographic', lensFov: 200 }),
                     'WRPC_ERR_LENS_FIELD_OF_VIEW');
  await assertThrows(() => createCorrector({ ...base, format: 'rgba', mode: 3 }), 'WRPC_ERR_FORMAT');
  const c = await createCorrector(base);
  let wrongSize = null;
  try { c.correct(new Uint8Array(10)); } catch (error) { wrongSize = error; }
  assert(wrongSize instanceof TypeError, 'a frame of the wrong size is a TypeError');
  c.dispose();
  c.dispose();
  await assertThrows(() => c.correct(sampleRgba), 'WRPC_ERR_NOT_CONFIGURED');
});

await check('node: point calls agree with the maps and with each other', async () => {
  const c = await createCorrector({ source, output: [640, 360], mount: 'ceiling', yaw: 30, pitch: -40, fov: 90 });
  const row = 100, positions = c.sourcePositions(row);
  const centres = [];
  for (let x = 0; x < 640; x += 37) centres.push(x + 0.5, row + 0.5);
  const shown = c.outputToSource(centres);
  for (let i = 0; i < centres.length / 2; ++i) {
    const x = centres[2 * i] - 0.5;
    assert(Math.abs(shown[2 * i] - positions.x[x]) <= 1 / 512 && Math.abs(shown[2 * i + 1] - positions.y[x]) <= 1 / 512,
           `column ${x}: ${shown[2 * i]}, ${shown[2 * i + 1]} against ${positions.x[x]}, ${positions.y[x]}`);
  }
  const back = c.sourceToOutput(shown);
  // Positions are float32 in the maps: a round trip lands within a hundredth of a pixel.
  for (let i = 0; i < centres.length; ++i) {
    assert(Math.abs(back[i] - centres[i]) < 0.01, `round trip ${i}: ${back[i]} for ${centres[i]}`);
  }
  const rays = c.sourceToRays(shown), again = c.raysToSource(rays);
  for (let i = 0; i < shown.length; ++i) assert(Math.abs(again[i] - shown[i]) < 1e-6, `ray round trip ${i}`);
  const target = [1300.5, 400.5];
  c.aim(c.aimAtSource(...target));
  const middle = c.outputToSource([320, 180]);
  assert(Math.hypot(middle[0] - target[0], middle[1] - target[1]) < 1e-3, `centred on ${middle}`);
  c.dispose();
});

// ---- Chromium ------------------------------------------------------------------

const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.webm': 'video/webm', '.ts': 'text/plain' };
// The page's bytes come back through POST /uploads/NAME (faster than the
// DevTools protocol's JSON for frames of megabytes).
const uploads = new Map();
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  if (request.method === 'POST' && path.startsWith('/uploads/')) {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      uploads.set(path.slice('/uploads/'.length), new Uint8Array(Buffer.concat(chunks)));
      response.writeHead(204).end();
    });
    return;
  }
  const file = join(buildDir, path === '/' ? 'index.html' : path);
  if (!file.startsWith(buildDir)) return response.writeHead(403).end();
  try {
    const body = readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const { default: puppeteer } = await import('puppeteer-core');
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
               `--user-data-dir=${join(scratch, 'profile')}`];
if (process.getuid?.() === 0) flags.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
                                         args: flags, ignoreDefaultArgs: true, protocolTimeout: 120000 });
const speed = [];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push(String(e)));
  await page.goto(`${origin}/`, { waitUntil: 'load' });

  const pageBytes = async (name, bytes) => {
    await page.evaluate(async (name, source) => {
      const body = new Function(`return (${source})()`)();
      await fetch(`/uploads/${name}`, { method: 'POST', body });
    }, name, bytes.toString());
    return uploads.get(name);
  };
  const canvasAgainstNative = async (what) => {
    const settings = await page.evaluate(() => wrpPage.settings());
    const frame = await pageBytes('source', () => wrpPage.shownSource());
    const canvas = await pageBytes('canvas', () => wrpPage.canvasBytes());
    assertSameBytes(canvas, native(settings, frame).bytes, `${what} ${JSON.stringify(settings)}`);
    return settings;
  };

  await check('page: loads offline from the folder and plays the bundled sample', async () => {
    await page.waitForFunction(() => window.wrpPage !== undefined, { timeout: 30000 });
    await page.evaluate(() => wrpPage.play());
    const status = await page.evaluate(() => wrpPage.status());
    assert(/1920 × 1080/.test(status), `status "${status}"`);
    const options = await page.$$eval('select[name=lens] option', (o) => o.map((e) => e.value));
    assert(options.includes('equisolid') && options.includes('kb'), `lens names ${options}`);
  });
  for (const [what, changes] of [
    ['nearest, flat', { interp: 'nearest', yaw: 30, pitch: -40 }],
    ['bilinear, flat', { interp: 'bilinear', yaw: -75, pitch: -20, fov: 80 }],
    ['bilinear, equirect', { view: 'equirect', fov: 200, pitch: -45 }],
    ['nearest, cylindrical, forward mount, equisolid lens', { view: 'cylindrical', interp: 'nearest', mount: 'forward',
                                                             lens: 'equisolid', lensFov: 185, fov: 140, pitch: 0 }],
    ['bilinear, 640 x 360', { view: 'flat', interp: 'bilinear', mount: 'ceiling', lens: 'equidistant',
                              lensFov: 180, fov: 100, output: [640, 360] }],
  ]) {
    await check(`page: the canvas holds the native library's bytes (${what})`, async () => {
      await page.evaluate((c) => wrpPage.show(c), changes);
      await canvasAgainstNative(what);
    });
  }
  await check('page: drag aims, the wheel zooms, the keys aim and zoom; the canvas follows', async () => {
    await page.evaluate(() => wrpPage.show({ yaw: 0, pitch: -35, fov: 100, output: [1280, 720] }));
    const box = await (await page.$('#view')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 - 200, box.y + box.height / 2 + 100, { steps: 5 });
    await page.mouse.up();
    await page.mouse.wheel({ deltaY: 300 });
    await page.focus('#view');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('-');
    await page.evaluate(() => wrpPage.show({}));
    const settings = await canvasAgainstNative('after drag, wheel and keys');
    // Dragged left and down: the picture follows the pointer (yaw up, pitch up), then one key step up.
    assert(settings.yaw > 10 && settings.pitch > -35 + 5 + 3 && settings.fov > 105, JSON.stringify(settings));
  });
  await check('page: every control is reached with the Tab key', async () => {
    await page.evaluate(() => document.activeElement?.blur());
    const reached = new Set();
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement?.name || document.activeElement?.id || ''));
    }
    for (const name of ['play-sample', 'file', 'pause', 'view', 'yaw', 'pitch', 'lens', 'mount', 'interp']) {
      assert(reached.has(name), `${name} not reached: ${[...reached]}`);
    }
  });
  await check('page: readable at 200 % (no sideways scrolling at half the width)', async () => {
    await page.setViewport({ width: 640, height: 1000 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    await page.setViewport({ width: 1280, height: 1000 });
    assert(overflow <= 0, `${overflow} px wider than the window`);
  });
  await check('page: a refused setting is shown by its status name', async () => {
    let refused = null;
    try {
      await page.evaluate(() => wrpPage.show({ lens: 'orthographic', lensFov: 200 }));
    } catch (error) {
      refused = error;
    }
    assert(refused && /WRPC_ERR_LENS_FIELD_OF_VIEW/.test(await page.evaluate(() => wrpPage.status())), String(refused));
    await page.evaluate(() => wrpPage.show({ lens: 'equidistant', lensFov: 180 }));
  });

  // The speed figures (printed, not judged): 1080p RGBA to 1280 x 720 on one
  // thread, the worker's corrector beside the native library on the same frame.
  await page.evaluate(() => wrpPage.show({ view: 'flat', mount: 'ceiling', yaw: 40, pitch: -30, roll: 0, fov: 100,
                                           output: [1280, 720] }));
  const frame = await pageBytes('source', () => wrpPage.shownSource());
  for (const interp of ['nearest', 'bilinear']) {
    const options = { view: 'flat', mount: 'ceiling', yaw: 40, pitch: -30, fov: 100, interp };
    // The best of three runs of 100 frames each side: the machine may be shared.
    let wasmMs = Infinity, nativeMs = Infinity;
    for (let run = 0; run < 3; ++run) {
      const wasm = await page.evaluate((o) => wrpPage.bench({ output: [1280, 720], options: o, frames: 100 }), options);
      wasmMs = Math.min(wasmMs, wasm.ms);
      nativeMs = Math.min(nativeMs, native({ ...options, source, output: [1280, 720] }, frame, 100).ms);
    }
    speed.push({ interp, wasmMs, fps: 1000 / wasmMs, nativeMs, ratio: wasmMs / nativeMs });
  }
  // The page playing, for docs/web.md.
  await page.setViewport({ width: 1000, height: 800 });
  await page.evaluate(() => wrpPage.show({ interp: 'bilinear', yaw: 40, pitch: -30, output: [960, 540] }));
  await page.evaluate(() => document.getElementById('video').play());
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.screenshot({ path: join(buildDir, 'page.jpg'), type: 'jpeg', quality: 60, fullPage: true });
  if (failed) console.log(`browser console:\n  ${messages.join('\n  ')}`);
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}

for (const s of speed) {
  console.log(`speed: 1920x1080 RGBA -> 1280x720 ${s.interp}: WebAssembly ${s.wasmMs.toFixed(2)} ms (${s.fps.toFixed(0)} fps), ` +
              `native ${s.nativeMs.toFixed(2)} ms, ratio ${s.ratio.toFixed(2)}`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
