// Antialiasing that follows each output sample's footprint in the source.
// Where a view shrinks the picture, one sample per output pixel aliases:
// the pixel covers several source pixels, and a kernel that reads the 2x2
// (or 4x4, 6x6) samples around its centre misses the rest. When the maps
// are built, each output sample's footprint is derived from the positions
// of its corners (the Jacobian of output -> source), and where it spans more
// than one source pixel along the source's rows or columns, the sample is the
// average of the source over a box of the footprint's spread around its
// centre, whole samples weighed by the share of them the box covers (in
// 1/64 of a pixel). Elsewhere the view magnifies, and the chosen kernel
// applies: the record says so, and the kernel's own maps give the sample.
//
// A record per output sample, built with the maps: the window's first
// sample and the box in it. The copy reads the box's rows of up to 16
// samples; its cost grows with the output's pixels and the footprint's
// area, not with the source's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu.h"
#include "core/kernels_samples.h"
#include "core/rim_taps.h"
#include "core/sample_entry.h"

namespace wrp {

constexpr int32_t kFootprintUnitBits = 6;  // box edges in 1/64 of a source pixel
constexpr int32_t kFootprintUnit = 1 << kFootprintUnitBits;
constexpr int32_t kFootprintWindow = 16;   // samples a window row holds, and rows a window holds
// The widest box, in source pixels: with its fraction it stays inside the window.
constexpr double kFootprintMaxExtent = kFootprintWindow - 1;
// A record whose sample is the kernel's (the view magnifies there, the
// footprint would leave the plane or the image circle, or the sample shows fill).
constexpr int32_t kKernelFootprint = INT32_MIN;

// The box spans columns [left, right) and rows [top, bottom) of the window,
// in 1/64 of a sample from its first column and row, which hold the box's
// first sample (0 <= left, top < 64; right, bottom <= 1023); the window's
// first sample lies at byte `entry` of the plane. 8 bytes. A window row may
// be read as 16 samples from its first column, so no window starts within
// 16 samples of its row's end (the gap before the next row may be unmapped,
// and the plane ends after its last row or, upside down, after its first).
struct FootprintBox {
    int32_t entry;  // or kKernelFootprint
    uint32_t left : 6, right : 10, top : 6, bottom : 10;
};

// Where the kernels' maps stay in charge: a record of kKernelFootprint.
inline bool isKernelFootprint(const FootprintBox& box) { return box.entry == kKernelFootprint; }

// The records of a run of `count` output samples of one row: X, Y their
// centres; cornersX, cornersY (count + 1 of them) the positions of the
// bottom edge's corners, corner n left of sample n and corner n + 1 right
// of it. One output step along the row is corner n + 1 - corner n, one step
// down the column twice the bottom edge's midpoint less the centre. A NaN
// anywhere gives kKernelFootprint. Returns how many records are the
// kernel's. Every level gives the same records.
//
// The rule, in float32 for each output sample: its centre (X, Y) and the source
// displacements of one output step along its row (ax, ay) and down its
// column (bx, by), all in the plane's pixels. The footprint's extents along
// the source's axes are ex = sqrt(ax^2 + bx^2) and ey = sqrt(ay^2 + by^2) (a
// box of that width has the footprint's spread along the axis); the sample
// shrinks when ex > 1 or ey > 1, and its box is then wx x wy about the
// centre, clipped to the plane, with wx = sqrt(ex^2 - 1) (the source
// sample's own pixel makes up the rest of the spread) held to 1 .. 15, and
// wy the same. `rim`, when given: boxes whose corner samples do not all lie inside
// the ellipse are left to the kernel (whose rim rule weighs only the samples
// inside).
// (Float32 as the positions are: below 2^16 source pixels its edges round
// within a unit of the double-precision rule's.)
int32_t footprintBoxesOfRow(const PlaneLayout& plane, const RimEllipse* rim, const float* X, const float* Y,
                            const float* cornersX, const float* cornersY, int32_t count, FootprintBox* boxes,
                            SimdLevel level);

struct FootprintRows {
    const FootprintBox* boxes;
    int32_t width;  // records a row, rows `width` apart
    int32_t rows;
    SimdLevel level;
    bool wholeWindows;  // the plane is at least 16 samples wide: every window row can be read whole
};

// Each output sample whose record is a box: the box's average of every
// sample the pixel carries (values >> valueShift, rounded to nearest, then
// shifted back). Samples whose record is the kernel's are not written.
void copySamplesFootprint(const FootprintRows& map, const PixelSamples& layout, const uint8_t* in,
                          std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride);

// The meaning of the kernel, sample by sample in double precision: the
// box's average of sample `sample` of the pixel the record addresses.
double footprintAverage(const FootprintBox& box, const PixelSamples& layout, int32_t sample, const uint8_t* in,
                        std::ptrdiff_t inStride);

}  // namespace wrp
