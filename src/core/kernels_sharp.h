// Sharper separable kernels than bilinear over the bilinear maps: an entry
// addresses the top-left sample of its 2x2 cell and carries the position's
// fraction in the cell as bilinear weights (1/1024 of a pixel), and the
// kernel reads `radius` samples either side of the position on both axes:
// 4x4 for the cubic, 6x6 for Lanczos-3. An entry whose window would reach
// beyond the plane, or beyond the image circle, is marked and blended
// bilinearly as kernels_bilinear.h gives (the frame's outer pixels, the rim).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_samples.h"
#include "core/rim_taps.h"

namespace wrp {

// Each phase's weights sum to 2^22: fine enough for 16-bit samples to stay
// within 1 of the exact sum.
constexpr int32_t kSharpWeightBits = 22;
// 8-bit samples take weights of 14 bits, which 16-bit multiply-adds hold
// (pmaddwd): columns first, each rounded to 1/64 of a level, then the row;
// the weights' and the columns' rounding stay below 0.3 of a level.
constexpr int32_t kSharpNarrowBits = 14;
constexpr int32_t kSharpColumnBits = 6;
constexpr int32_t kSharpPhases = 1024;  // the bilinear fraction's steps
constexpr int32_t kMaxSharpRadius = 3;
// Set in an entry's weights: blended bilinearly.
constexpr uint32_t kSharpBilinearMark = 1u << 31;

enum class SharpKind : int32_t { Cubic, Lanczos3 };

// The weights of every phase, taps -radius + 1 .. radius from the cell's
// first sample; a plain value kept in the handle.
struct SharpKernel {
    int32_t radius = 0;
    int32_t weights[kSharpPhases][2 * kMaxSharpRadius] = {};
    // The same at 2^14, zeros after the taps: one 16-byte vector a phase.
    alignas(16) int16_t narrow[kSharpPhases][8] = {};
};

// The kernel's weights of distance d (in samples): Keys's cubic with
// a = -0.5, or Lanczos with 3 lobes. Double precision; the reference of the
// fixed-point tables.
double sharpWeight(SharpKind kind, double d);
int32_t sharpRadius(SharpKind kind);

// Fills `kernel` for `kind`: each phase's weights rounded to 1/2^22 (and to
// 1/2^14), the rounding's remainder given to the largest, so that a flat
// picture stays flat.
void makeSharpKernel(SharpKind kind, SharpKernel& kernel);

// Marks the entries of a run (bilinear entries of positions X, Y in plane
// pixels) whose window does not lie inside the plane, or, with `rim`,
// inside the ellipse.
void markSharpEdges(const SharpKernel& kernel, const PlaneLayout& plane, const RimEllipse* rim,
                    const float* X, const float* Y, int32_t count, const int32_t* entries, uint32_t* weights);

// One plane pass of any layout (kernels_samples.h); samples clamped to
// 0..maxValue (in the values' units, after valueShift). 8-bit samples of
// one a pixel (planes) and of two a 2-byte pixel (interleaved chroma pairs)
// have vector forms at the map's level (kernels_sharp_simd.h); every level
// gives the C form's bytes.
void copySamplesSharp(const BilinearMapRows& map, const SharpKernel& kernel, const PixelSamples& layout,
                      uint32_t maxValue, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                      std::ptrdiff_t outStride);

}  // namespace wrp
