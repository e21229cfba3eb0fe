// The page's corrector, off the main thread. Messages in: configure
// { options }, aim { changes }, frame { source (ArrayBuffer), id }, bench { ... };
// out: frame { output, source, ms, id } (both buffers transferred back for reuse),
// configured, error { status, message }, bench { result: { ms, fps } }.
import { createCorrector } from './wrp.mjs';

let corrector = null;
let outputs = [];  // output buffers the page has given back

function reply(message, transfer = []) { self.postMessage(message, transfer); }

function failed(error, to) {
  reply({ type: 'error', to, status: error.status ?? error.name, message: error.message });
}

// `frames` corrections of `frame` (a source frame's bytes) on this one thread.
async function bench({ source, output, options, frames, frame: bytes }) {
  const c = await createCorrector({ ...options, source, output, format: 'rgba' });
  const frame = new Uint8Array(bytes);
  const into = new Uint8Array(c.outputBytes);
  for (let i = 0; i < 5; ++i) c.correct(frame, into);
  const t0 = performance.now();
  for (let i = 0; i < frames; ++i) c.correct(frame, into);
  const ms = (performance.now() - t0) / frames;
  c.dispose();
  return { ms, fps: 1000 / ms };
}

self.onmessage = async ({ data }) => {
  try {
    if (data.type === 'configure') {
      corrector?.dispose();
      corrector = null;
      outputs = [];
      corrector = await createCorrector({ ...data.options, format: 'rgba' });
      reply({ type: 'configured', options: corrector.options });
    } else if (data.type === 'aim') {
      corrector.aim(data.changes);
      reply({ type: 'configured', options: corrector.options });
    } else if (data.type === 'give-back') {
      if (data.output.byteLength === corrector?.outputBytes) outputs.push(data.output);
    } else if (data.type === 'frame') {
      if (!corrector) return;
      const source = new Uint8Array(data.source);
      const output = new Uint8Array(outputs.pop() ?? new ArrayBuffer(corrector.outputBytes));
      const t0 = performance.now();
      corrector.correct(source, output);
      const ms = performance.now() - t0;
      reply({ type: 'frame', id: data.id, output: output.buffer, source: data.source, ms }, [output.buffer, data.source]);
    } else if (data.type === 'bench') {
      reply({ type: 'bench', result: await bench(data) });
    }
  } catch (error) {
    failed(error, data.type);
  }
};
