/*
 * Resamples the pixels of a plane through a table of 4x4 or 6x6 kernel weights, addressed by a map
 * of source offsets and fractions. makeSharpKernel builds the tables, markSharpEdges then flags
 * the entries whose window does not fit, and copySamplesSharp does the pass. The flags have to be
 * set with the same kernel before the pass, because the sharp paths read their whole window
 * without a bounds test. Within a pass, a row form first writes the sharp pixels of an 8-bit row
 * if the layout has one, and a scalar loop then handles fill pixels, marked pixels and layouts
 * without a row form.
 */
#include "core/kernels_sharp.h"

#include <cmath>
#include <cstring>

#include "core/kernels_sharp_simd.h"
#include "core/sample_values.h"

namespace wrp {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One 8-bit sample of the window whose first sample is `first` (samples
// `step` bytes apart): each column's sum of 2^14 weights rounded to 1/64 of
// a level, then the row of columns, rounded once. The columns stay within
// 16 bits (no phase's positive or negative weights sum beyond 2), the row
// within 32: the vector forms' multiply-adds give the same values.
template <int Radius>
inline uint8_t narrowSample(const uint8_t* first, std::ptrdiff_t step, std::ptrdiff_t inStride,
                            const int16_t* wx, const int16_t* wy) {
    // The shifts are 8 for a column and 20 for the row. A flat window of 200 gives a column of 200
    // * 16384 = 3276800, rounded to 12800 (200 * 64), then a row of 12800 * 16384, which shifted
    // by 20 is 200 again.
    constexpr int32_t taps = 2 * Radius, columnShift = kSharpNarrowBits - kSharpColumnBits;
    constexpr int32_t rowShift = kSharpNarrowBits + kSharpColumnBits;
    int32_t sum = 0;
    for (int32_t i = 0; i < taps; ++i) {
        int32_t column = 0;
        for (int32_t j = 0; j < taps; ++j) column += int32_t{wy[j]} * first[j * inStride + i * step];
        sum += int32_t{wx[i]} * ((column + (1 << (columnShift - 1))) >> columnShift);
    }
    const int32_t value = (sum + (1 << (rowShift - 1))) >> rowShift;
    // Negative weights let the result overshoot at hard edges on both sides, so it is clamped and
    // not wrapped.
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

template <int Radius>
int32_t narrowRow(const int32_t* entries, const uint32_t* weights, int32_t count, const SharpKernel& kernel,
                  const PixelSamples& layout, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const std::ptrdiff_t step = layout.pixelBytes;
    return eachSharpPixel<Radius>(entries, weights, count, step, inStride, in, out,
                                  [&](const uint8_t* first, uint32_t w, uint8_t* pixel) {
                                      // The low half of the word is the horizontal phase and the
                                      // high half the vertical one: 0x02000100 takes phase 256
                                      // across and 512 down. eachSharpPixel has already skipped
                                      // marked entries, whose bit 31 would push the vertical index
                                      // far past the table.
                                      const int16_t* wx = kernel.narrow[w & 0xFFFFu];
                                      const int16_t* wy = kernel.narrow[w >> 16];
                                      for (int32_t c = 0; c < layout.count; ++c)
                                          pixel[layout.offsets[c]] = narrowSample<Radius>(
                                              first + layout.offsets[c], step, inStride, wx, wy);
                                  });
}

// The slots stand for C, SSE2, SSE4.1, AVX2 and NEON in that order. The second argument of each
// wrapper is the fallback, so the AVX2 slot falls back to SSE4.1 and then to C.
#define WRP_SHARP_FORMS(name)                                                                   \
    {                                                                                           \
        name##_C, name##_C, WRP_X86_FORM(name##_SSE41, name##_C),                               \
            WRP_AVX2_FORM(name##_AVX2, WRP_X86_FORM(name##_SSE41, name##_C)),                   \
            WRP_NEON_FORM(name##_NEON, name##_C)                                                \
    }
// SSE2 runs the C forms (the vector forms shuffle bytes).
constexpr KernelForms<SharpRowForm> kPlaneRows = WRP_SHARP_FORMS(sharpPlaneRow);
constexpr KernelForms<SharpRowForm> kPairsRows = WRP_SHARP_FORMS(sharpPairsRow);
constexpr KernelForms<SharpRowForm> kTriplesRows = WRP_SHARP_FORMS(sharpTriplesRow);
constexpr KernelForms<SharpRowForm> kQuadsRows = WRP_SHARP_FORMS(sharpQuadsRow);
#undef WRP_SHARP_FORMS

// The level's row form of an 8-bit layout that has one, or null.
SharpRowForm rowFormOf(const PixelSamples& l, SimdLevel level) {
    // Null sends the caller to SharpPixels::sharp for each pixel, which is how 16-bit samples and
    // pixels wider than 4 bytes are served.
    if (l.sampleBytes != 1) return nullptr;
    if (l.pixelBytes == 1) return kernelForLevel(kPlaneRows, level);
    if (l.pixelBytes == 2) return kernelForLevel(kPairsRows, level);
    if (l.pixelBytes == 3) return kernelForLevel(kTriplesRows, level);
    if (l.pixelBytes == 4) return kernelForLevel(kQuadsRows, level);
    return nullptr;
}

// One layout with its sample type, count and the kernel's radius fixed (the
// loops unroll).
template <typename T, int Count, int Radius>
struct SharpPixels {
    // Both references are borrowed, so the layout and the kernel must outlive the object;
    // copyWithRadius only builds it as a temporary for one call.
    const PixelSamples& layout;
    const SharpKernel& kernel;
    uint32_t maxValue;
    SharpRowForm rowForm;  // writes the sharp pixels of 8-bit layouts, or null

    void fill(uint8_t* pixel) const {
        for (int c = 0; c < Count; ++c) {
            // The fill value is stored as it stands, without valueShift, so layout.fill has to
            // hold the sample in its stored form. The memcpy allows a 16-bit sample at an odd
            // address.
            const T v = static_cast<T>(layout.fill[c]);
            std::memcpy(pixel + layout.offsets[c], &v, sizeof v);
        }
    }
    // Blends the sample at `source` with its right, lower and lower right neighbours. The weights
    // word is handed on with kSharpBilinearMark still set in it.
    void bilinear(const uint8_t* source, std::ptrdiff_t inStride, uint32_t weights, uint8_t* pixel) const {
        const std::ptrdiff_t right = layout.pixelBytes;
        const int32_t shift = layout.valueShift;
        for (int c = 0; c < Count; ++c) {
            const uint8_t* p = source + layout.offsets[c];
            const auto v = [&](const uint8_t* q) { return static_cast<uint32_t>(loadValue<T>(q, shift)); };
            storeValue<T>(pixel + layout.offsets[c],
                          blendSamples(v(p), v(p + right), v(p + inStride), v(p + inStride + right), weights),
                          shift);
        }
    }
    // 16-bit samples: rows first, each a sum of products of 2^22 weights,
    // then the column: the exact sum over 2^44, rounded once (below 2^16
    // 2^44 1.3^2). 8-bit samples: narrowSample.
    void sharp(const uint8_t* cell, std::ptrdiff_t inStride, uint32_t weights, uint8_t* pixel) const {
        constexpr int32_t r = Radius, taps = 2 * Radius;
        const std::ptrdiff_t step = layout.pixelBytes;
        // The cell's first sample is tap r - 1 on both axes. With radius 3 the window starts two
        // pixels left and two rows up, and its six taps cover offsets -2 to 3.
        const uint8_t* first = cell - (r - 1) * step - (r - 1) * inStride;
        // Reached by 8-bit layouts without a row form. It shares narrowSample with the C row
        // forms, so the rounding does not depend on which path a layout takes.
        if (sizeof(T) == 1) {
            const int16_t* wx = kernel.narrow[weights & 0xFFFFu];
            const int16_t* wy = kernel.narrow[weights >> 16];
            for (int c = 0; c < Count; ++c)
                pixel[layout.offsets[c]] =
                    narrowSample<Radius>(first + layout.offsets[c], step, inStride, wx, wy);
            return;
        }
        const int32_t* wx = kernel.weights[weights & 0xFFFFu];
        const int32_t* wy = kernel.weights[weights >> 16];
        const int32_t shift = layout.valueShift;
        for (int c = 0; c < Count; ++c) {
            int64_t sum = 0;
            for (int32_t j = 0; j < taps; ++j) {
                const uint8_t* row = first + j * inStride + layout.offsets[c];
                // A single product of a 16-bit sample and a weight near 2^22 already needs about
                // 38 bits, hence the 64-bit sums.
                int64_t across = 0;
                for (int32_t i = 0; i < taps; ++i)
                    across += int64_t{wx[i]} * loadValue<T>(row + i * step, shift);
                sum += int64_t{wy[j]} * across;
            }
            const int64_t value =
                (sum + (int64_t{1} << (2 * kSharpWeightBits - 1))) >> (2 * kSharpWeightBits);
            // The negative case is tested first, so the final cast only sees values from 0 to
            // maxValue.
            const uint32_t clamped = value < 0          ? 0u
                                     : value > maxValue ? maxValue
                                                        : static_cast<uint32_t>(value);
            storeValue<T>(pixel + layout.offsets[c], clamped, shift);
        }
    }
    // Entries and weights are packed at map.width a row, while the output moves by outStride.
    // Pixels outside a row's span get the fill value whatever their entry says.
    void rows(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
              std::ptrdiff_t outStride) const {
        const int32_t* entry = map.entries;
        const uint32_t* weights = map.weights;
        for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += map.width, weights += map.width) {
            const RowSpan s = map.spans[y];
            const int32_t written =
                rowForm != nullptr && s.end > s.begin
                    ? rowForm(entry + s.begin, weights + s.begin, s.end - s.begin, kernel, layout, in, inStride,
                              out + static_cast<std::ptrdiff_t>(s.begin) * layout.pixelBytes)
                    : 0;
            // With a width of 100 and a span of 10 to 90, a count of 80 means no entry was fill or
            // marked, and only the ten pixels on either side remain. An empty span with begin
            // equal to end also lands here, and the two loops then fill the whole row.
            if (rowForm != nullptr && written == s.end - s.begin) {  // the span whole: fill either side
                for (int32_t x = 0; x < s.begin; ++x) fill(out + static_cast<std::ptrdiff_t>(x) * layout.pixelBytes);
                for (int32_t x = s.end; x < map.width; ++x)
                    fill(out + static_cast<std::ptrdiff_t>(x) * layout.pixelBytes);
                continue;
            }
            // After a partial row form this loop visits the row again for fill and marked pixels.
            // Sharp pixels match no branch when rowForm is set, so what it wrote stays untouched.
            for (int32_t x = 0; x < map.width; ++x) {
                uint8_t* pixel = out + static_cast<std::ptrdiff_t>(x) * layout.pixelBytes;
                if (x < s.begin || x >= s.end || entry[x] == kFillEntry)
                    fill(pixel);
                else if (weights[x] & kSharpBilinearMark)
                    bilinear(in + entry[x], inStride, weights[x], pixel);
                else if (rowForm == nullptr)
                    sharp(in + entry[x], inStride, weights[x], pixel);
            }
        }
    }
};

template <int Radius>
void copyWithRadius(const BilinearMapRows& map, const SharpKernel& kernel, const PixelSamples& layout,
                    uint32_t maxValue, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                    std::ptrdiff_t outStride) {
    // Turns the run-time sample size and count into template arguments; each branch below
    // instantiates its own copy of the row loop.
    const auto run = [&](const auto& pixels) { pixels.rows(map, in, inStride, out, outStride); };
    const bool wide = layout.sampleBytes == 2;
    const SharpRowForm form = rowFormOf(layout, map.level);
    switch (layout.count) {
        case 1:
            return wide ? run(SharpPixels<uint16_t, 1, Radius>{layout, kernel, maxValue, form})
                        : run(SharpPixels<uint8_t, 1, Radius>{layout, kernel, maxValue, form});
        case 2:
            return wide ? run(SharpPixels<uint16_t, 2, Radius>{layout, kernel, maxValue, form})
                        : run(SharpPixels<uint8_t, 2, Radius>{layout, kernel, maxValue, form});
        case 3:
            return wide ? run(SharpPixels<uint16_t, 3, Radius>{layout, kernel, maxValue, form})
                        : run(SharpPixels<uint8_t, 3, Radius>{layout, kernel, maxValue, form});
        // Any count other than 1, 2 or 3 runs as four samples.
        default:
            return wide ? run(SharpPixels<uint16_t, 4, Radius>{layout, kernel, maxValue, form})
                        : run(SharpPixels<uint8_t, 4, Radius>{layout, kernel, maxValue, form});
    }
}

}  // namespace

// Has to match the distance at which sharpWeight becomes zero, so that 2 * radius taps hold every
// non-zero weight.
int32_t sharpRadius(SharpKind kind) { return kind == SharpKind::Cubic ? 2 : 3; }

double sharpWeight(SharpKind kind, double d) {
    const double x = std::fabs(d);
    if (kind == SharpKind::Cubic) {
        constexpr double a = -0.5;
        // Halfway between two samples, this piece gives 0.5625 at distance 0.5 and the next gives
        // -0.0625 at 1.5, so the four taps are -1/16, 9/16, 9/16, -1/16 and sum to 1.
        if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
        if (x < 2.0) return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
        return 0.0;
    }
    // The formula below would divide zero by zero at the centre, where its limit is 1.
    if (x < 1e-12) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = kPi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

void makeSharpKernel(SharpKind kind, SharpKernel& kernel) {
    const int32_t r = sharpRadius(kind), taps = 2 * r;
    // Clears the taps beyond 2 * radius as well. The NEON form loads all eight narrow weights, so
    // leftovers from a wider kernel would disturb a cubic one.
    kernel = SharpKernel{};
    kernel.radius = r;
    constexpr double one = 1 << kSharpWeightBits;
    for (int32_t phase = 0; phase < kSharpPhases; ++phase) {
        const double t = phase / static_cast<double>(kSharpPhases);
        double exact[2 * kMaxSharpRadius], total = 0.0;
        // Tap i lies i - r + 1 samples from the cell's first sample. For the cubic at phase 256
        // the signed distances are 1.25, 0.25, -0.75 and -1.75.
        for (int32_t i = 0; i < taps; ++i) total += exact[i] = sharpWeight(kind, t - (i - r + 1));
        // Lanczos's weights sum to nearly 1; normalised, so that flat stays flat.
        int32_t sum = 0, largest = 0;
        for (int32_t i = 0; i < taps; ++i) {
            kernel.weights[phase][i] = static_cast<int32_t>(std::lround(exact[i] / total * one));
            sum += kernel.weights[phase][i];
            if (kernel.weights[phase][i] > kernel.weights[phase][largest]) largest = i;
        }
        // The largest weight takes the remainder because the relative change is smallest there.
        // The sum is then exactly 2^22, which the flat picture relies on.
        kernel.weights[phase][largest] += (1 << kSharpWeightBits) - sum;
        int32_t narrowSum = 0;
        for (int32_t i = 0; i < taps; ++i) {
            // The cubic's phase 512 becomes -1024, 9216, 9216, -1024, which already sums to 16384.
            // A lone weight of 1 is 16384 and still fits 16 bits.
            const long w = std::lround(exact[i] / total * (1 << kSharpNarrowBits));
            narrowSum += kernel.narrow[phase][i] = static_cast<int16_t>(w);
        }
        // Reuses the index found in the 22-bit weights, so both tables correct the same tap.
        kernel.narrow[phase][largest] =
            static_cast<int16_t>(kernel.narrow[phase][largest] + (1 << kSharpNarrowBits) - narrowSum);
    }
}

// Works out each cell again from X and Y, so these must be the positions the entries were made
// from. It only sets marks and does not clear earlier ones.
void markSharpEdges(const SharpKernel& kernel, const PlaneLayout& plane, const RimEllipse* rim,
                    const float* X, const float* Y, int32_t count, const int32_t* entries,
                    uint32_t* weights) {
    const int32_t r = kernel.radius;
    const auto inside = [&](double x, double y) {
        const double u = (x - rim->centreX) / rim->radiusX, v = (y - rim->centreY) / rim->radiusY;
        return u * u + v * v <= 1.0;
    };
    for (int32_t n = 0; n < count; ++n) {
        if (entries[n] == kFillEntry) continue;
        int32_t wx, wy;
        const int32_t cx = bilinearCell(X[n], plane.width, wx);
        const int32_t cy = bilinearCell(Y[n], plane.height, wy);
        // With radius 3 and a cell at column 10 the window spans columns 8 to 13, so in a plane
        // 100 wide only cells 2 to 96 fit. A fraction of a full 1024 steps also fails the test
        // below, since the tables end at phase 1023.
        const int32_t x0 = cx - r + 1, x1 = cx + r, y0 = cy - r + 1, y1 = cy + r;
        // The window's sample centres; an ellipse holds the window if it holds its corners.
        bool held = x0 >= 0 && y0 >= 0 && x1 < plane.width && y1 < plane.height && wx < kSharpPhases &&
                    wy < kSharpPhases;
        if (held && rim != nullptr)
            held = inside(x0 + 0.5, y0 + 0.5) && inside(x1 + 0.5, y0 + 0.5) && inside(x0 + 0.5, y1 + 0.5) &&
                   inside(x1 + 0.5, y1 + 0.5);
        if (!held) weights[n] |= kSharpBilinearMark;
    }
}

int32_t sharpPlaneRow_C(const int32_t* entries, const uint32_t* weights, int32_t count,
                        const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in,
                        std::ptrdiff_t inStride, uint8_t* out) {
    // Any radius other than 2 runs as 3, here and in copySamplesSharp.
    if (kernel.radius == 2) return narrowRow<2>(entries, weights, count, kernel, layout, in, inStride, out);
    return narrowRow<3>(entries, weights, count, kernel, layout, in, inStride, out);
}

// The pixel's width matters only to the vector forms.
int32_t sharpPairsRow_C(const int32_t* entries, const uint32_t* weights, int32_t count,
                        const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in,
                        std::ptrdiff_t inStride, uint8_t* out) {
    return sharpPlaneRow_C(entries, weights, count, kernel, layout, in, inStride, out);
}

int32_t sharpTriplesRow_C(const int32_t* entries, const uint32_t* weights, int32_t count,
                          const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in,
                          std::ptrdiff_t inStride, uint8_t* out) {
    return sharpPlaneRow_C(entries, weights, count, kernel, layout, in, inStride, out);
}

int32_t sharpQuadsRow_C(const int32_t* entries, const uint32_t* weights, int32_t count,
                        const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in,
                        std::ptrdiff_t inStride, uint8_t* out) {
    return sharpPlaneRow_C(entries, weights, count, kernel, layout, in, inStride, out);
}

// `in` and `out` must not overlap: each output pixel reads a window of source samples, and writing
// in place would feed finished pixels into later windows.
void copySamplesSharp(const BilinearMapRows& map, const SharpKernel& kernel, const PixelSamples& layout,
                      uint32_t maxValue, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                      std::ptrdiff_t outStride) {
    if (kernel.radius == 2)
        return copyWithRadius<2>(map, kernel, layout, maxValue, in, inStride, out, outStride);
    copyWithRadius<3>(map, kernel, layout, maxValue, in, inStride, out, outStride);
}

}  // namespace wrp
