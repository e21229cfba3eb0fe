#include "core/footprint.h"

#include <algorithm>
#include <cmath>

#include "core/footprint_simd.h"
#include "core/sample_values.h"

namespace wrp {

namespace {

// The box's edges in 1/64 of a pixel along one axis of `size` samples, or
// false where nothing of it lies inside (the values are not negative: a
// truncation rounds them).
inline bool boxEdges(float centre, float extent, int32_t size, int32_t& first, int32_t& last) {
    const float a = centre - extent * 0.5f, b = centre + extent * 0.5f;
    const float from = a > 0.0f ? a : 0.0f, to = b < static_cast<float>(size) ? b : static_cast<float>(size);
    first = static_cast<int32_t>(from * kFootprintUnit + 0.5f);
    last = static_cast<int32_t>(to * kFootprintUnit + 0.5f);
    return last > first;
}

FootprintBox boxOf(const PlaneLayout& plane, const FootprintRim& rim, float X, float Y, float ax, float ay, float bx,
                   float by) {
    constexpr FootprintBox kernel{kKernelFootprint, 0, 0, 0, 0};
    const float ex2 = ax * ax + bx * bx, ey2 = ay * ay + by * by;
    // NaN fails every comparison: the kernel (its maps show the fill there).
    if (!(ex2 > 1.0f || ey2 > 1.0f) || !(X == X) || !(Y == Y)) return kernel;
    const auto extent = [](float e) {
        constexpr float widest = kFootprintMaxExtent;
        return e < 1.0f ? 1.0f : e > widest ? widest : e;
    };
    // Each source sample already covers a pixel: the box's spread (its
    // variance, width^2 / 12) added to the sample's makes the footprint's.
    const float wx = extent(std::sqrt(ex2 > 1.0f ? ex2 - 1.0f : 0.0f));
    const float wy = extent(std::sqrt(ey2 > 1.0f ? ey2 - 1.0f : 0.0f));
    int32_t x0, x1, y0, y1;
    if (!boxEdges(X, wx, plane.width, x0, x1) || !boxEdges(Y, wy, plane.height, y0, y1)) return kernel;
    const int32_t c0 = x0 >> kFootprintUnitBits, c1 = (x1 - 1) >> kFootprintUnitBits;
    const int32_t r0 = y0 >> kFootprintUnitBits, r1 = (y1 - 1) >> kFootprintUnitBits;
    if (rim.present) {
        // Well inside (by the box's half-diagonal and a sample): no corner test.
        const float margin = 1.0f - (0.5f * (wx + wy) + 1.5f) * rim.inverseMin;
        const auto centre = [](int32_t sample) { return static_cast<float>(sample) + 0.5f; };
        if (!(margin > 0.0f && rim.radius2(X, Y) <= margin * margin) &&
            !(rim.radius2(centre(c0), centre(r0)) <= 1.0f && rim.radius2(centre(c1), centre(r0)) <= 1.0f &&
              rim.radius2(centre(c0), centre(r1)) <= 1.0f && rim.radius2(centre(c1), centre(r1)) <= 1.0f))
            return kernel;
    }
    // Read as 16 samples a row, the window must not pass its row's end: the
    // gap before the next row may be unmapped, and the plane ends there.
    if (plane.width >= kFootprintWindow && c0 > plane.width - kFootprintWindow) return kernel;
    // The far edges held to the fields' 10 bits (one unit of rounding past 15 pixels, rarely).
    FootprintBox box{};
    box.entry = c0 * plane.bytesPerSample + r0 * plane.stride;
    box.left = static_cast<uint32_t>(x0) & (kFootprintUnit - 1);
    box.right = static_cast<uint32_t>(std::min(x1 - c0 * kFootprintUnit, 1023)) & 1023u;
    box.top = static_cast<uint32_t>(y0) & (kFootprintUnit - 1);
    box.bottom = static_cast<uint32_t>(std::min(y1 - r0 * kFootprintUnit, 1023)) & 1023u;
    return box;
}

// Every sample of the pixels of one layout, one record at a time.
template <typename T>
void copyRowsOf(const FootprintRows& map, const PixelSamples& layout, const uint8_t* in, std::ptrdiff_t inStride,
                uint8_t* out, std::ptrdiff_t outStride) {
    const FootprintBox* boxes = map.boxes;
    const std::ptrdiff_t step = layout.pixelBytes;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, boxes += map.width) {
        for (int32_t x = 0; x < map.width; ++x) {
            const FootprintBox& box = boxes[x];
            if (isKernelFootprint(box)) continue;
            const int32_t c0 = box.left >> kFootprintUnitBits, c1 = (box.right - 1) >> kFootprintUnitBits;
            const int32_t r0 = box.top >> kFootprintUnitBits, r1 = (box.bottom - 1) >> kFootprintUnitBits;
            uint8_t* pixel = out + static_cast<std::ptrdiff_t>(x) * step;
            for (int32_t c = 0; c < layout.count; ++c) {
                const uint8_t* first = in + box.entry + layout.offsets[c];
                uint64_t sum = 0;
                for (int32_t r = r0; r <= r1; ++r) {
                    const uint8_t* row = first + r * inStride;
                    uint64_t across = 0;
                    for (int32_t k = c0; k <= c1; ++k)
                        across += uint64_t{footprintCoverage(box.left, box.right, k)} *
                                  static_cast<uint64_t>(loadValue<T>(row + k * step, layout.valueShift));
                    sum += footprintCoverage(box.top, box.bottom, r) * across;
                }
                storeValue<T>(pixel + layout.offsets[c], footprintMean(sum, box), layout.valueShift);
            }
        }
    }
}

}  // namespace

int32_t footprintBoxesOfRow(const PlaneLayout& plane, const RimEllipse* rim, const float* X, const float* Y,
                            const float* cornersX, const float* cornersY, int32_t count, FootprintBox* boxes,
                            SimdLevel level) {
    int32_t kernels = 0, n = 0;
    const FootprintRim circle(rim);
    const FootprintBoxesForm form = kernelForLevel(kFootprintBoxesForms, level);
    if (form != nullptr) {
        n = count / 8 * 8;
        kernels = form(plane, circle, X, Y, cornersX, cornersY, n, boxes);
    } else {
        // A run the view magnifies throughout is the kernel's: a first pass
        // that the compiler vectorises, by the rule's own test.
        int32_t shrinking = 0;
        for (int32_t k = 0; k < count; ++k) {
            const float ax = cornersX[k + 1] - cornersX[k], ay = cornersY[k + 1] - cornersY[k];
            const float bx = cornersX[k + 1] + cornersX[k] - 2.0f * X[k];
            const float by = cornersY[k + 1] + cornersY[k] - 2.0f * Y[k];
            shrinking += (ax * ax + bx * bx > 1.0f) | (ay * ay + by * by > 1.0f);
        }
        if (shrinking == 0) {
            std::fill_n(boxes, count, FootprintBox{kKernelFootprint, 0, 0, 0, 0});
            return count;
        }
    }
    for (; n < count; ++n) {
        const float ax = cornersX[n + 1] - cornersX[n], ay = cornersY[n + 1] - cornersY[n];
        const float bx = cornersX[n + 1] + cornersX[n] - 2.0f * X[n], by = cornersY[n + 1] + cornersY[n] - 2.0f * Y[n];
        boxes[n] = boxOf(plane, circle, X[n], Y[n], ax, ay, bx, by);
        kernels += isKernelFootprint(boxes[n]);
    }
    return kernels;
}

void copySamplesFootprint(const FootprintRows& map, const PixelSamples& layout, const uint8_t* in,
                          std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride) {
    if (layout.sampleBytes == 1 && layout.count == 1 && layout.pixelBytes == 1 && map.wholeWindows) {
        const FootprintPlaneForm form = kernelForLevel(kFootprintPlaneForms, map.level);
        if (form != nullptr) return form(map, in, inStride, out, outStride);
    }
    if (layout.sampleBytes == 2) return copyRowsOf<uint16_t>(map, layout, in, inStride, out, outStride);
    copyRowsOf<uint8_t>(map, layout, in, inStride, out, outStride);
}

double footprintAverage(const FootprintBox& box, const PixelSamples& layout, int32_t sample, const uint8_t* in,
                        std::ptrdiff_t inStride) {
    const double unit = kFootprintUnit;
    const double left = box.left / unit, right = box.right / unit, top = box.top / unit, bottom = box.bottom / unit;
    double sum = 0.0;
    for (int32_t r = 0; r < kFootprintWindow; ++r) {
        const double wy = std::fmax(0.0, std::fmin(bottom, r + 1.0) - std::fmax(top, static_cast<double>(r)));
        for (int32_t k = 0; k < kFootprintWindow && wy > 0.0; ++k) {
            const double wx = std::fmax(0.0, std::fmin(right, k + 1.0) - std::fmax(left, static_cast<double>(k)));
            if (wx == 0.0) continue;
            const uint8_t* p = in + box.entry + layout.offsets[sample] + r * inStride + k * layout.pixelBytes;
            const double v = static_cast<double>(layout.sampleBytes == 2 ? loadValue<uint16_t>(p, layout.valueShift)
                                                                         : loadValue<uint8_t>(p, 0));
            sum += wx * wy * v;
        }
    }
    return sum / ((right - left) * (bottom - top));
}

}  // namespace wrp
