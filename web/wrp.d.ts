// Types of wrp.mjs: the camera library as WebAssembly (docs/web.md).

/** A refusal. `status` is the library's status name ("WRPC_ERR_VIEW_FIELD_OF_VIEW") or the vocabulary's
 *  ("WRPF_UNKNOWN_PARAMETER", "WRPF_UNKNOWN_NAME", "WRPF_VALUE_COUNT", "WRPF_VALUE_OUT_OF_RANGE",
 *  "WRPF_VALUE_NOT_WHOLE", "WRPF_VALUE_NOT_NUMBER"); `code` the library's negative code, or 0. */
export class WrpError extends Error {
  readonly status: string;
  readonly code: number;
}

export type LensName = 'equidistant' | 'equisolid' | 'orthographic' | 'stereographic' | 'kb' | (string & {});
export type ViewName = 'flat' | 'equirect' | 'cylindrical' | (string & {});
export type MountName = 'forward' | 'ceiling' | 'floor' | (string & {});
export type InterpName = 'nearest' | 'bilinear';
/** Any format name of the vocabulary: 'rgba', 'bgra', 'rgb', 'i420', 'nv12', 'gray', ... */
export type FormatName = 'rgba' | 'bgra' | 'argb' | 'abgr' | 'rgb' | 'bgr' | 'i420' | 'nv12' | 'gray' | (string & {});

/** The view parameters: the vocabulary's rows (wrp --help) in camelCase. Degrees and source pixels. */
export interface ViewOptions {
  view?: ViewName;
  mount?: MountName;
  yaw?: number;
  pitch?: number;
  roll?: number;
  elevation?: number;
  /** Horizontal field of view, or [horizontal, vertical] (vertical 0: square pixels). */
  fov?: number | [number, number];
  lens?: LensName;
  lensFov?: number;
  center?: [number, number];
  radius?: number;
  interp?: InterpName;
  /** The fill colour in the format's samples: [R, G, B] or [Y, U, V]; black by default. */
  fill?: number | number[];
  /** Kannala-Brandt: k1..k4, focal [fx, fy], principal [cx, cy], skew. */
  kb?: number[];
  focal?: number | [number, number];
  principal?: [number, number];
  skew?: number;
  /** A correction mode (0-17 or its name) instead of a camera view; I420 and NV12 frames only. */
  mode?: number | string;
  [parameter: string]: unknown;
}

export interface CorrectorOptions extends ViewOptions {
  /** [width, height] of the frames given to correct(). */
  source: [number, number];
  /** [width, height] of the frames it returns. */
  output: [number, number];
  /** Default 'rgba'. Planar and semi-planar frames hold their planes one after the other. */
  format?: FormatName;
}

export interface Corrector {
  readonly options: CorrectorOptions;
  /** Bytes of one source and one output frame. */
  readonly sourceBytes: number;
  readonly outputBytes: number;
  /** Corrects one frame (sourceBytes long); writes into `into` when given, else into a new array. */
  correct(frame: Uint8Array | Uint8ClampedArray, into?: Uint8Array): Uint8Array;
  /** New view parameters for the same frames; a refusal throws and keeps the view as it was. */
  aim(changes: ViewOptions): void;
  /** Source luma positions of output row `row` (NaN where the fill shows). */
  sourcePositions(row: number): { x: Float32Array; y: Float32Array };
  /** Source points [x, y, ...] -> unit rays [x, y, z, ...] in the lens's frame (NaN: not seen). */
  sourceToRays(points: ArrayLike<number>): Float64Array;
  raysToSource(rays: ArrayLike<number>): Float64Array;
  outputToSource(points: ArrayLike<number>): Float64Array;
  sourceToOutput(points: ArrayLike<number>): Float64Array;
  /** The yaw and pitch that centre the view on a source point. */
  aimAtSource(x: number, y: number): { yaw: number; pitch: number };
  /** Frees the handle and frames; later calls throw. */
  dispose(): void;
}

export function createCorrector(options: CorrectorOptions): Promise<Corrector>;
/** The names each choice takes, from the vocabulary's tables. */
export function vocabulary(): Promise<{ lens: string[]; view: string[]; mount: string[]; interp: string[];
                                        format: string[]; mode: string[] }>;
/** Loads the WebAssembly module (createCorrector does it on first use). */
export function loadWrp(): Promise<unknown>;
