/*
 * Turns the source positions of output pixels' corners and centres into footprint boxes, and
 * reduces finished boxes to one byte per output luma row saying whether it needs the kernel, boxes
 * or both. The marks are counted from the records, so records must be written before marksOfRows
 * runs. A luma row's byte also speaks for the chroma row covering it, hence luma marks are set
 * first and chroma marks added. viewMayShrink looks at the geometry alone, without a handle.
 */
#include "footprint.h"

#include <algorithm>

namespace wrp::camera {

namespace {
constexpr int32_t kChunk = 256;  // build.cpp's runs
}

int32_t footprintsOfChunk(const lens::Geometry& geometry, const FootprintPlane& p, double edgeY,
                          double firstCentreX, double stepX, int32_t count, const float* X, const float* Y,
                          SimdLevel level, FootprintBox* boxes) {
    // Neighbouring pixels share a corner, so `count` samples need count + 1 of them; `count` must
    // not exceed kChunk.
    float cornersX[kChunk + 1], cornersY[kChunk + 1];
    // Half a step left of the first centre is its pixel's left edge: centres 1, 3, 5 with stepX 2
    // give corners 0, 2, 4, 6.
    sourcePositionsOfRow(geometry, edgeY, firstCentreX - stepX / 2, stepX, count + 1, cornersX, cornersY, level);
    // X and Y already are in the plane's pixels; the corners must follow them there before the two
    // are compared.
    if (p.moved)
        for (int32_t n = 0; n <= count; ++n) {
            cornersX[n] = cornersX[n] * p.scaleX + p.offsetX;
            cornersY[n] = cornersY[n] * p.scaleY + p.offsetY;
        }
    return footprintBoxesOfRow(p.plane, p.rim, X, Y, cornersX, cornersY, count, boxes, level);
}

void markFootprintRow(uint8_t* rows, int32_t row, int32_t shift, bool shared, int32_t outputRows,
                      int32_t kernelSamples, int32_t samples) {
    // With 640 samples, 640 kernel records give the kernel mark alone, 0 give boxes alone, and 100
    // give both.
    const uint8_t needs = static_cast<uint8_t>((kernelSamples > 0 ? kFootprintRowKernel : 0) |
                                               (kernelSamples < samples ? kFootprintRowBoxes : 0));
    // With shift 1, grid row 2 covers luma rows 4 and 5, but only row 4 when outputRows is 5.
    const int32_t first = row << shift, last = std::min(((row + 1) << shift), outputRows);
    for (int32_t y = first; y < last; ++y) rows[y] = shared ? static_cast<uint8_t>(rows[y] | needs) : needs;
}

namespace {

int32_t kernelRecords(const FootprintBox* boxes, int32_t count) {
    int32_t kernels = 0;
    for (int32_t n = 0; n < count; ++n) kernels += isKernelFootprint(boxes[n]);
    return kernels;
}

}  // namespace

void marksOfRows(const WRPCHandle& handle, int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const Footprints& fp = handle.footprints;
    // These calls overwrite the bytes, clearing marks of an earlier build, so they must precede
    // the chroma loop, which only adds.
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y)
        markFootprintRow(fp.rows, y, 0, false, s.dstHeight,
                         kernelRecords(fp.luma + static_cast<std::ptrdiff_t>(y) * s.dstWidth, s.dstWidth),
                         s.dstWidth);
    if (!hasChromaGrid(f)) return;
    const int32_t width = gridSize(f, true, s.dstWidth, 1).width, shift = f.chromaShiftY;
    // The end rounds up, so an odd last luma row keeps its chroma row: luma rows 4 to 8 take
    // chroma rows 2, 3 and 4.
    for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j)
        markFootprintRow(fp.rows, j, shift, true, s.dstHeight,
                         kernelRecords(fp.chroma + static_cast<std::ptrdiff_t>(j) * width, width), width);
}

void kernelRectangle(const WRPCHandle& handle, int32_t x, int32_t firstRow, int32_t width, int32_t rowCount) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    constexpr FootprintBox kernel{kKernelFootprint, 0, 0, 0, 0};
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y)
        std::fill_n(handle.footprints.luma + static_cast<std::ptrdiff_t>(y) * s.dstWidth + x, width, kernel);
    if (!hasChromaGrid(f)) return;
    const int32_t rowStride = gridSize(f, true, s.dstWidth, 1).width, shift = f.chromaShiftY;
    // For 4:2:0, x = 4 and width = 5 give column 2 and 3 columns. The row marks are left as they
    // were.
    const int32_t column = x >> f.chromaShiftX, columns = gridSize(f, true, width, 1).width;
    for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j)
        std::fill_n(handle.footprints.chroma + static_cast<std::ptrdiff_t>(j) * rowStride + column, columns,
                    kernel);
}

bool viewMayShrink(const Setup& s) {
    // Every 8th pixel, or every pixel of a small output (some 16 a side at least).
    const int32_t step = std::max(1, std::min(8, std::min(s.dstWidth, s.dstHeight) / 16));
    constexpr float kMargin = 0.5f;  // an extent of 0.7 source pixels, squared
    float X[kChunk], Y[kChunk], leftX[kChunk], leftY[kChunk], rightX[kChunk], rightY[kChunk];
    // Rounded up, so the last partial step is sampled too.
    const int32_t columns = (s.dstWidth + step - 1) / step;
    for (int32_t y = 0; y < s.dstHeight; y += step)
        for (int32_t n0 = 0; n0 < columns; n0 += kChunk) {
            const int32_t count = std::min(kChunk, columns - n0);
            const double x = static_cast<double>(step) * n0;
            sourcePositionsOfRow(s.geometry, y + 0.5, x + 0.5, step, count, X, Y, s.simd);
            // The corners lie one output pixel apart while samples lie `step` apart, so left and
            // right corners need separate rows.
            sourcePositionsOfRow(s.geometry, y + 1.0, x, step, count, leftX, leftY, s.simd);
            sourcePositionsOfRow(s.geometry, y + 1.0, x + 1.0, step, count, rightX, rightY, s.simd);
            for (int32_t n = 0; n < count; ++n) {
                const float ax = rightX[n] - leftX[n], ay = rightY[n] - leftY[n];
                // Twice the way from the centre to the middle of the bottom edge: the source
                // movement for one whole output pixel down, as ax, ay is for one across.
                const float bx = rightX[n] + leftX[n] - 2.0f * X[n], by = rightY[n] + leftY[n] - 2.0f * Y[n];
                // At 1:1, ax is 1 and bx 0, so 1 > 0.5 reports shrinking; at twofold magnification
                // 0.25 does not.
                if (ax * ax + bx * bx > kMargin || ay * ay + by * by > kMargin) return true;
            }
        }
    return false;
}

void showKernelEverywhere(const WRPCHandle& handle, const Setup& setup) {
    // The height comes from `setup`, not from handle.setup; the box records stay untouched.
    std::fill_n(handle.footprints.rows, setup.dstHeight, kFootprintRowKernel);
}

}  // namespace wrp::camera
