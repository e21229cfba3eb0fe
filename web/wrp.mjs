// wrp in the browser, in workers and in Node: the camera library as
// WebAssembly (SIMD128). docs/web.md describes it; wrp.d.ts gives the types.
//
//   const c = await createCorrector({ source: [1920, 1080], output: [1280, 720], format: 'rgba',
//                                     view: 'flat', mount: 'ceiling', yaw: 90, pitch: -30, fov: 100,
//                                     interp: 'bilinear' });
//   const picture = c.correct(frame);   // Uint8Array of the output frame
//   c.aim({ yaw: 120 });                // new maps, same frames
//   c.dispose();
//
// Options other than source, output and format are the parameters of the
// vocabulary the tool, the GStreamer element and the Python module share
// (wrp --help), in camelCase: lensFov is lens-fov, radialScale radial-scale,
// viewPoint view-point. Names (lens, view, mount, interp, mode) are the same
// words; pairs (center, fov, view-point, focal, principal) and triples
// (fill) are arrays, a single number where the row takes one value.
import loadWrpWasm from './wrp_wasm.mjs';

const NAMES_FORMAT = 4;  // WRPF_NAMES_FORMAT

/** A refusal: `status` is the library's status name ("WRPC_ERR_VIEW_FIELD_OF_VIEW"), or the
 *  vocabulary's ("WRPF_UNKNOWN_PARAMETER", "WRPF_VALUE_OUT_OF_RANGE", ...). */
export class WrpError extends Error {
  constructor(status, message, code = 0) {
    super(`${status}: ${message}`);
    this.name = 'WrpError';
    this.status = status;
    this.code = code;
  }
}

// The module's bytes, fetched beside this file (read from disk under Node),
// handed to the loader: the same path in windows, module workers and Node.
async function wasmBytes() {
  const url = new URL('./wrp_wasm.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`wrp: ${url} gave HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

let loading = null;
/** The WebAssembly module, loaded once per realm (window, worker or Node process). */
export function loadWrp() {
  if (!loading) loading = wasmBytes().then((wasmBinary) => loadWrpWasm({ wasmBinary }));
  return loading;
}

const CHECK_NAMES = ['WRPF_VALUE_OK', 'WRPF_VALUE_NOT_NUMBER', 'WRPF_VALUE_NOT_WHOLE', 'WRPF_VALUE_OUT_OF_RANGE'];

function kebab(name) {
  return name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}

// Calls with a few bytes of the module's memory for strings and results,
// freed after the call.
function withScratch(m, bytes, use) {
  const at = m._malloc(bytes);
  try {
    return use(at);
  } finally {
    m._free(at);
  }
}

function cString(m, at, text) {
  m.stringToUTF8(text, at, m.lengthBytesUTF8(text) + 1);
  return at;
}

function valueOfName(m, table, name, option) {
  return withScratch(m, 4 + 256, (at) => {
    if (!m._WRPF_ValueOf(table, cString(m, at + 4, String(name)), at)) {
      throw new WrpError('WRPF_UNKNOWN_NAME', `${option}: no such name "${name}"`);
    }
    return m.HEAP32[at >> 2];
  });
}

function statusName(m, status) {
  return m.UTF8ToString(m._WRPC_StatusName(status));
}

function check(m, status, what) {
  if (status !== 0) {
    throw new WrpError(statusName(m, status), `${what}: ${m.UTF8ToString(m._WRPC_StatusMessage(status))}`,
                       status);
  }
}

// Writes the options into the vocabulary's values (a WRPFValues record at
// `values`: NaN where nothing is given).
function setValues(m, values, options) {
  for (const [option, given] of Object.entries(options)) {
    if (option === 'source' || option === 'output' || option === 'format' || given === undefined) continue;
    const name = kebab(option);
    const row = withScratch(m, 8 + 256, (at) => {
      const index = m._wrpw_parameter(cString(m, at + 8, name), at, at + 4);
      return { index, names: m.HEAP32[at >> 2], count: m.HEAP32[(at + 4) >> 2] };
    });
    if (row.index < 0) throw new WrpError('WRPF_UNKNOWN_PARAMETER', `no parameter "${option}" (${name})`);
    const list = Array.isArray(given) ? given : [given];
    if (list.length < 1 || list.length > row.count) {
      throw new WrpError('WRPF_VALUE_COUNT', `${option} takes ${row.count === 1 ? 'one value' : `1 to ${row.count} values`}`);
    }
    const first = (values >> 3) + row.index * m._wrpw_values_per_row();
    for (let i = 0; i < row.count; ++i) m.HEAPF64[first + i] = NaN;
    list.forEach((item, i) => {
      const value = row.names >= 0 && typeof item === 'string' ? valueOfName(m, row.names, item, option) : Number(item);
      const verdict = withScratch(m, 128, (at) => {
        const code = m._wrpw_check(row.index, value, at, 128);
        return { code, range: m.UTF8ToString(at) };
      });
      if (verdict.code !== 0) {
        throw new WrpError(CHECK_NAMES[verdict.code] ?? 'WRPF_VALUE', `${option} ${item}: ${verdict.range}`);
      }
      m.HEAPF64[first + i] = value;
    });
  }
}

// WRPF_NAMES_* in the order of wrp_frontend.h.
const NAME_TABLES = ['lens', 'view', 'mount', 'interp', 'format', 'mode'];

/** The names each choice takes, from the vocabulary's tables: { lens: ['equidistant', ...],
 *  view, mount, interp, format, mode }, in the order of the library's numbers. */
export async function vocabulary() {
  const m = await loadWrp();
  const tables = {};
  NAME_TABLES.forEach((key, table) => {
    const names = [];
    for (let value = 0; value < 64; ++value) {
      const name = m._WRPF_NameOf(table, value);
      if (name) names.push(m.UTF8ToString(name));
    }
    tables[key] = names;
  });
  return tables;
}

function size(pair, what) {
  if (!Array.isArray(pair) || pair.length !== 2 || !pair.every(Number.isInteger)) {
    throw new TypeError(`${what} is [width, height] in whole pixels`);
  }
  return pair;
}

/** A corrector for frames of `source` size corrected to `output` size. */
export async function createCorrector(options) {
  const m = await loadWrp();
  const [srcWidth, srcHeight] = size(options.source, 'source');
  const [dstWidth, dstHeight] = size(options.output, 'output');
  const formatName = options.format ?? 'rgba';
  const format = valueOfName(m, NAMES_FORMAT, formatName, 'format');

  const valuesBytes = m._wrpw_values_bytes();
  const values = m._malloc(valuesBytes);
  let corrector = 0;
  try {
    m._WRPF_ClearValues(values);
    setValues(m, values, options);
    corrector = withScratch(m, 4, (at) => {
      const made = m._wrpw_create(format, srcWidth, srcHeight, dstWidth, dstHeight, values, at);
      check(m, made ? 0 : m.HEAP32[at >> 2], 'createCorrector');
      return made;
    });
  } finally {
    m._free(values);
  }
  return new Corrector(m, corrector, { ...options, format: formatName }, dstWidth);
}

class Corrector {
  #m;
  #handle;
  #options;
  #width;

  constructor(m, handle, options, width) {
    this.#m = m;
    this.#handle = handle;
    this.#options = options;
    this.#width = width;
  }

  #live() {
    if (!this.#handle) throw new WrpError('WRPC_ERR_NOT_CONFIGURED', 'the corrector was disposed');
    return this.#m;
  }

  /** The options as given at creation and by aim(). */
  get options() { return { ...this.#options }; }
  /** Bytes of one source frame and of one output frame (planes one after the other). */
  get sourceBytes() { return this.#live()._wrpw_source_bytes(this.#handle); }
  get outputBytes() { return this.#live()._wrpw_output_bytes(this.#handle); }

  /** Corrects one frame; writes into `into` when given (outputBytes long), else into a new array. */
  correct(frame, into) {
    const m = this.#live();
    const sourceBytes = m._wrpw_source_bytes(this.#handle), outputBytes = m._wrpw_output_bytes(this.#handle);
    if (!(frame instanceof Uint8Array || frame instanceof Uint8ClampedArray) || frame.length !== sourceBytes) {
      throw new TypeError(`a frame is a Uint8Array of ${sourceBytes} bytes`);
    }
    m.HEAPU8.set(frame, m._wrpw_source(this.#handle));
    check(m, m._wrpw_correct(this.#handle), 'correct');
    const at = m._wrpw_output(this.#handle);
    const out = into ?? new Uint8Array(outputBytes);
    if (out.length !== outputBytes) throw new TypeError(`the output is a Uint8Array of ${outputBytes} bytes`);
    out.set(m.HEAPU8.subarray(at, at + outputBytes));
    return out;
  }

  /** New view options (yaw, pitch, roll, fov, lens, ...): the maps are built again for the same
   *  frames. A refusal throws and keeps the view as it was. */
  aim(changes) {
    const m = this.#live();
    for (const key of ['source', 'output', 'format']) {
      if (key in changes) throw new TypeError(`aim() keeps the ${key}: create a new corrector`);
    }
    const options = { ...this.#options, ...changes };
    const values = m._malloc(m._wrpw_values_bytes());
    try {
      m._WRPF_ClearValues(values);
      setValues(m, values, options);
      check(m, m._wrpw_configure(this.#handle, values), 'aim');
      this.#options = options;
    } finally {
      m._free(values);
    }
  }

  /** Where output row `row` looks in the source: luma positions (pixel i covers [i, i+1)), NaN
   *  where the view shows the fill. */
  sourcePositions(row) {
    const m = this.#live();
    const n = this.#width;
    return withScratch(m, 8 * n, (at) => {
      check(m, m._wrpw_source_positions(this.#handle, row, at, at + 4 * n), 'sourcePositions');
      return { x: m.HEAPF32.slice(at >> 2, (at >> 2) + n), y: m.HEAPF32.slice((at >> 2) + n, (at >> 2) + 2 * n) };
    });
  }

  // A point call: `count` tuples of `inWidth` doubles in, of `outWidth` out.
  #points(call, input, inWidth, outWidth, what) {
    const m = this.#live();
    const values = Float64Array.from(input);
    if (values.length % inWidth !== 0) throw new TypeError(`${what} takes tuples of ${inWidth} numbers`);
    const count = values.length / inWidth;
    return withScratch(m, 8 * count * (inWidth + outWidth) + 8, (at) => {
      const from = (at + 7) & ~7, to = from + 8 * count * inWidth;
      m.HEAPF64.set(values, from >> 3);
      check(m, call(m._wrpw_handle(this.#handle), from, count, to), what);
      return m.HEAPF64.slice(to >> 3, (to >> 3) + count * outWidth);
    });
  }

  /** Source points [x0, y0, x1, y1, ...] (luma pixels, pixel i covers [i, i+1)) -> unit rays
   *  [x, y, z, ...] in the lens's frame; NaN where the lens does not see the point. */
  sourceToRays(points) { return this.#points(this.#m._WRPC_SourceToRays, points, 2, 3, 'sourceToRays'); }
  /** Rays [x, y, z, ...] -> source points [x, y, ...]; NaN beyond the lens's field or the frame. */
  raysToSource(rays) { return this.#points(this.#m._WRPC_RaysToSource, rays, 3, 2, 'raysToSource'); }
  /** Output points -> the source points they show (NaN where the ray misses). */
  outputToSource(points) { return this.#points(this.#m._WRPC_OutputToSource, points, 2, 2, 'outputToSource'); }
  /** Source points -> the output points that show them (NaN outside the view). */
  sourceToOutput(points) { return this.#points(this.#m._WRPC_SourceToOutput, points, 2, 2, 'sourceToOutput'); }
  /** The { yaw, pitch } (degrees, of the configured mount) that centre the view on a source point. */
  aimAtSource(x, y) {
    const m = this.#live();
    return withScratch(m, 24, (at) => {
      const yaw = (at + 7) & ~7;
      check(m, m._WRPC_AimAtSource(m._wrpw_handle(this.#handle), x, y, yaw, yaw + 8), 'aimAtSource');
      return { yaw: m.HEAPF64[yaw >> 3], pitch: m.HEAPF64[(yaw >> 3) + 1] };
    });
  }

  /** Releases the handle and the frames; the corrector refuses every call afterwards. */
  dispose() {
    if (!this.#handle) return;
    this.#m._wrpw_destroy(this.#handle);
    this.#handle = 0;
  }
}
