// The page: frames of a <video> (requestVideoFrameCallback, VideoFrame.copyTo
// in RGBA, a canvas where that is missing) corrected by wrp in a worker and
// drawn on a canvas. window.wrpPage is what scripts/web.sh test drives.
import { vocabulary } from './wrp.mjs';

const $ = (id) => document.getElementById(id);
const video = $('video'), canvas = $('view'), form = $('settings'), statusLine = $('status');
const context = canvas.getContext('2d');
const worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });

// The sample is a ceiling camera: aimed below the horizon, as a viewer starts.
const options = { view: 'flat', mount: 'ceiling', yaw: 0, pitch: -35, roll: 0, fov: 100, lens: 'equidistant',
                  lensFov: 180, interp: 'bilinear' };
let output = [1280, 720];
let source = null;           // [width, height] of the video's frames
let configured = false;
let busy = false;            // a frame is in the worker
let spareSource = null;      // a source buffer back from the worker, for the next frame
let shownSource = null;      // the source of the frame on the canvas
let frameId = 0;
const waiting = new Map();   // frame id -> resolve, for wrpPage
let drawnTimes = [];

function say(text) { statusLine.textContent = text; }

worker.onmessage = ({ data }) => {
  if (data.type === 'configured') {
    configured = true;
    say(`Showing ${source[0]} × ${source[1]} as ${output[0]} × ${output[1]}`);
  } else if (data.type === 'error') {
    say(`${data.status}: ${data.message}`);
    if (data.to === 'frame') busy = false;
    pendingRejects.splice(0).forEach((reject) => reject(new Error(`${data.status}: ${data.message}`)));
  } else if (data.type === 'frame') {
    busy = false;
    const pixels = new Uint8ClampedArray(data.output);
    context.putImageData(new ImageData(pixels, output[0], output[1]), 0, 0);
    worker.postMessage({ type: 'give-back', output: data.output }, [data.output]);
    shownSource = spareSource = data.source;
    const now = performance.now();
    drawnTimes.push(now);
    while (drawnTimes[0] < now - 1000) drawnTimes.shift();
    $('fps').textContent = `${drawnTimes.length} fps`;
    $('timing').textContent = `${data.ms.toFixed(1)} ms a frame in the worker`;
    waiting.get(data.id)?.();
    waiting.delete(data.id);
  } else if (data.type === 'bench') {
    benchResolve?.(data.result);
  }
};
const pendingRejects = [];
let benchResolve = null;

// ---- Frames ---------------------------------------------------------------

let fallbackCanvas = null;
async function grab(buffer) {
  const [w, h] = source;
  if (typeof VideoFrame === 'function') {
    try {
      const frame = new VideoFrame(video, { timestamp: 0 });
      try {
        await frame.copyTo(buffer, { format: 'RGBA', layout: [{ offset: 0, stride: w * 4 }] });
        return;
      } finally {
        frame.close();
      }
    } catch {
      // copyTo without RGBA conversion in this browser: the canvas below.
    }
  }
  fallbackCanvas ??= new OffscreenCanvas(w, h);
  const c = fallbackCanvas.getContext('2d', { willReadFrequently: true });
  c.drawImage(video, 0, 0, w, h);
  new Uint8Array(buffer).set(c.getImageData(0, 0, w, h).data);
}

function send(buffer) {
  busy = true;
  const id = ++frameId;
  worker.postMessage({ type: 'frame', source: buffer, id }, [buffer]);
  return id;
}

async function onVideoFrame() {
  if (configured && !busy && !video.paused) {
    const bytes = source[0] * source[1] * 4;
    const buffer = spareSource?.byteLength === bytes ? spareSource : new ArrayBuffer(bytes);
    spareSource = null;
    busy = true;
    try {
      await grab(buffer);
      send(buffer);
    } catch (error) {
      busy = false;
      say(`The frame could not be read: ${error.message}`);
    }
  }
  video.requestVideoFrameCallback(onVideoFrame);
}

// The shown frame again, through the current view (when paused, or for a test).
function redraw() {
  if (!shownSource || busy) return null;
  const again = shownSource;
  shownSource = spareSource = null;
  return send(again);
}

function configure() {
  configured = false;
  fallbackCanvas = null;
  canvas.width = output[0];
  canvas.height = output[1];
  worker.postMessage({ type: 'configure', options: { ...options, source, output } });
}

function play(url) {
  video.src = url;
  video.onloadedmetadata = () => {
    source = [video.videoWidth, video.videoHeight];
    shownSource = spareSource = null;
    configure();
    video.play().catch((error) => say(`Press Play to start: ${error.message}`));
  };
}

// ---- Aim and settings -----------------------------------------------------

let aimQueued = false;
function aim(changes) {
  Object.assign(options, changes);
  showOptions();
  if (aimQueued) return;
  aimQueued = true;
  requestAnimationFrame(() => {
    aimQueued = false;
    if (!configured) return;
    worker.postMessage({ type: 'aim', changes: { ...options } });
    if (video.paused) redraw();
  });
}

function wrapDegrees(d) { return ((d + 540) % 360) - 180; }
function clamp(v, lo, hi) { return Math.min(hi, Math.max(lo, v)); }
function maxFov() { return options.view === 'flat' ? 170 : 360; }

let drag = null;
canvas.addEventListener('pointerdown', (e) => {
  drag = { x: e.clientX, y: e.clientY };
  canvas.setPointerCapture(e.pointerId);
});
canvas.addEventListener('pointermove', (e) => {
  if (!drag) return;
  const degreesPerPixel = options.fov / canvas.clientWidth;
  const dx = e.clientX - drag.x, dy = e.clientY - drag.y;
  drag = { x: e.clientX, y: e.clientY };
  aim({ yaw: Math.round(wrapDegrees(options.yaw - dx * degreesPerPixel) * 100) / 100,
        pitch: Math.round(clamp(options.pitch + dy * degreesPerPixel, -90, 90) * 100) / 100 });
});
canvas.addEventListener('pointerup', () => { drag = null; });
canvas.addEventListener('wheel', (e) => {
  e.preventDefault();
  aim({ fov: Math.round(clamp(options.fov * Math.exp(e.deltaY * 0.001), 10, maxFov())) });
}, { passive: false });
canvas.addEventListener('keydown', (e) => {
  const step = e.shiftKey ? 15 : 5;
  const keys = {
    ArrowLeft: { yaw: wrapDegrees(options.yaw - step) }, ArrowRight: { yaw: wrapDegrees(options.yaw + step) },
    ArrowUp: { pitch: clamp(options.pitch + step, -90, 90) }, ArrowDown: { pitch: clamp(options.pitch - step, -90, 90) },
    '+': { fov: clamp(options.fov - step, 10, maxFov()) }, '=': { fov: clamp(options.fov - step, 10, maxFov()) },
    '-': { fov: clamp(options.fov + step, 10, maxFov()) },
  };
  if (!(e.key in keys)) return;
  e.preventDefault();
  aim(keys[e.key]);
});

const numberFields = ['yaw', 'pitch', 'roll', 'fov', 'lensFov'];
function showOptions() {
  for (const name of [...numberFields, 'view', 'lens', 'mount', 'interp']) form.elements[name].value = options[name];
}
form.addEventListener('change', (e) => {
  const field = e.target;
  if (field.name === 'output') {
    output = field.value.split('x').map(Number);
    if (source) configure();
    return;
  }
  const value = numberFields.includes(field.name) ? Number(field.value) : field.value;
  if (field.name === 'view' && value === 'flat') options.fov = Math.min(options.fov, 170);
  aim({ [field.name]: value });
});
form.addEventListener('submit', (e) => e.preventDefault());

$('play-sample').addEventListener('click', () => play('sample.webm'));
$('file').addEventListener('change', (e) => {
  const file = e.target.files[0];
  if (file) play(URL.createObjectURL(file));
});
$('pause').addEventListener('click', () => {
  if (video.paused) video.play(); else video.pause();
});
video.addEventListener('play', () => { $('pause').textContent = 'Pause'; $('pause').setAttribute('aria-pressed', 'false'); });
video.addEventListener('pause', () => { $('pause').textContent = 'Play'; $('pause').setAttribute('aria-pressed', 'true'); });

const names = await vocabulary();
for (const name of ['view', 'lens', 'mount', 'interp']) {
  const select = form.elements[name];
  for (const word of names[name]) select.add(new Option(word, word));
}
showOptions();
video.requestVideoFrameCallback(onVideoFrame);
say('Ready: play the sample or open a video');

// ---- What the browser tests drive -------------------------------------------

function until(test) {
  return new Promise((resolve) => {
    const poll = () => (test() ? resolve() : setTimeout(poll, 10));
    poll();
  });
}

window.wrpPage = {
  play: () => { play('sample.webm'); return until(() => configured && drawnTimes.length > 0); },
  // Pauses, applies the changes and resolves once the shown frame went through them.
  async show(changes = {}) {
    video.pause();
    await until(() => configured && !busy && shownSource);
    if ('output' in changes) {
      output = changes.output;
      form.elements.output.value = output.join('x');
      configure();
      await until(() => configured);
    }
    const { output: _, ...view } = changes;
    Object.assign(options, view);
    showOptions();
    const failed = new Promise((_, reject) => pendingRejects.push(reject));
    worker.postMessage({ type: 'aim', changes: { ...options } });
    const id = redraw();
    await Promise.race([new Promise((resolve) => waiting.set(id, resolve)), failed]);
    pendingRejects.length = 0;
  },
  settings: () => ({ ...options, source, output, format: 'rgba' }),
  shownSource: () => new Uint8Array(shownSource.slice(0)),
  canvasBytes: () => new Uint8Array(context.getImageData(0, 0, canvas.width, canvas.height).data.buffer),
  // Times the worker's corrector on the shown frame: { ms, fps }.
  bench: (request) => new Promise((resolve) => {
    benchResolve = resolve;
    const frame = shownSource.slice(0);
    worker.postMessage({ type: 'bench', ...request, source, frame }, [frame]);
  }),
  status: () => statusLine.textContent,
};
