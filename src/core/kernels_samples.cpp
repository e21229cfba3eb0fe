#include "kernels_samples.h"

#include <cstring>

#include "byte_order.h"
#include "kernels.h"
#include "kernels_bilinear_simd.h"
#include "kernels_samples_simd.h"

namespace wrp {

namespace {

template <typename T>
inline uint32_t loadSample(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void storeSample(uint8_t* p, uint32_t v) {
    const T sample = static_cast<T>(v);
    std::memcpy(p, &sample, sizeof sample);
}

// One layout with its sample type and count fixed, so that the per-pixel
// loops unroll; the offsets stay values.
template <typename T, int Count>
struct Pixels {
    const PixelSamples& layout;
    BilinearRunVectors vectors = nullptr;  // the level's vectors of dense runs, where the layout has them
    bool wholePixels = false;              // 8-bit, every byte a sample: nearest copies a pixel whole

    void fill(uint8_t* out, int32_t from, int32_t to) const {
        for (int32_t x = from; x < to; ++x) {
            uint8_t* pixel = out + static_cast<std::ptrdiff_t>(x) * layout.pixelBytes;
            for (int c = 0; c < Count; ++c) storeSample<T>(pixel + layout.offsets[c], layout.fill[c]);
        }
    }
    void nearest(const uint8_t* source, uint8_t* pixel) const {
        for (int c = 0; c < Count; ++c)
            storeSample<T>(pixel + layout.offsets[c], loadSample<T>(source + layout.offsets[c]));
    }
    void bilinear(const uint8_t* source, std::ptrdiff_t inStride, uint32_t weights, uint8_t* pixel) const {
        const std::ptrdiff_t right = layout.pixelBytes;
        const int32_t shift = layout.valueShift;
        for (int c = 0; c < Count; ++c) {
            const uint8_t* p = source + layout.offsets[c];
            const uint32_t value = blendSamples(loadSample<T>(p) >> shift, loadSample<T>(p + right) >> shift,
                                                loadSample<T>(p + inStride) >> shift,
                                                loadSample<T>(p + inStride + right) >> shift, weights);
            storeSample<T>(pixel + layout.offsets[c], value << shift);
        }
    }
    uint8_t* pixelAt(uint8_t* out, int32_t x) const {
        return out + static_cast<std::ptrdiff_t>(x) * layout.pixelBytes;
    }

    void nearestRun(const int32_t* entry, int32_t from, int32_t to, bool tests, const uint8_t* in,
                    uint8_t* out) const {
        for (int32_t x = from; x < to; ++x) {
            if (tests && entry[x] == kFillEntry)
                fill(out, x, x + 1);
            else
                nearest(in + entry[x], pixelAt(out, x));
        }
    }
    void bilinearRun(const int32_t* entry, const uint32_t* weights, int32_t from, int32_t to, bool tests,
                     const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) const {
        for (int32_t x = from; x < to; ++x) {
            if (tests && entry[x] == kFillEntry)
                fill(out, x, x + 1);
            else
                bilinear(in + entry[x], inStride, weights[x], pixelAt(out, x));
        }
    }

    // Fill outside each row's span, no test per sample inside a dense one.
    void nearestRows(const FillMapRows& map, const uint8_t* in, uint8_t* out,
                     std::ptrdiff_t outStride) const {
        const int32_t* entry = map.entries;
        for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += map.width) {
            const RowSpan s = map.spans[y];
            fill(out, 0, s.begin);
            if (sizeof(T) == 1 && wholePixels && s.dense)
                for (int32_t x = s.begin; x < s.end; ++x) std::memcpy(pixelAt(out, x), in + entry[x], Count);
            else
                nearestRun(entry, s.begin, s.end, !s.dense, in, out);
            fill(out, s.end, map.width);
        }
    }
    void bilinearRows(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                      std::ptrdiff_t outStride) const {
        const int32_t* entry = map.entries;
        const uint32_t* weights = map.weights;
        for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += map.width, weights += map.width) {
            const RowSpan s = map.spans[y];
            fill(out, 0, s.begin);
            int32_t from = s.begin;
            if (s.dense && vectors)
                from += vectors(entry + s.begin, weights + s.begin, s.end - s.begin, in, inStride,
                                pixelAt(out, s.begin));
            bilinearRun(entry, weights, from, s.end, !s.dense, in, inStride, out);
            fill(out, s.end, map.width);
        }
    }
};

// Calls f with the Pixels of the layout's sample type and count (and the
// vectors of its dense bilinear runs).
template <typename F>
void withPixels(const PixelSamples& layout, BilinearRunVectors vectors, F&& f) {
    const bool wide = layout.sampleBytes == 2;
    switch (layout.count) {
        case 1:
            return wide ? f(Pixels<uint16_t, 1>{layout, vectors}) : f(Pixels<uint8_t, 1>{layout, vectors});
        case 2:
            return wide ? f(Pixels<uint16_t, 2>{layout, vectors}) : f(Pixels<uint8_t, 2>{layout, vectors});
        case 3:
            return wide ? f(Pixels<uint16_t, 3>{layout, vectors}) : f(Pixels<uint8_t, 3>{layout, vectors});
        default:
            return wide ? f(Pixels<uint16_t, 4>{layout, vectors}) : f(Pixels<uint8_t, 4>{layout, vectors});
    }
}

template <typename F>
void withPixels(const PixelSamples& layout, F&& f) {
    withPixels(layout, nullptr, f);
}

// The C form of the vectors: none, the C loop takes the run.
int32_t bilinearPixelVectors_C(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                               uint8_t*) {
    return 0;
}

// The packed pixels' forms: SSE2's (WebAssembly's too), SSE4.1's, AVX2's,
// each level standing in for the wider ones where those are not built.
#define WRP_PIXEL_SSE41_FORM(name) WRP_COPY_FORM(name##_SSE41, bilinearPixelVectors_C)
#define WRP_PIXEL_FORMS(name)                                                                               \
  {                                                                                                         \
    bilinearPixelVectors_C, WRP_COPY_FORM(name##_SSE2, bilinearPixelVectors_C), WRP_PIXEL_SSE41_FORM(name), \
        WRP_AVX2_FORM(name##_AVX2, WRP_PIXEL_SSE41_FORM(name))                                              \
  }
constexpr KernelForms<BilinearRunVectors> kPixel3Vectors = WRP_PIXEL_FORMS(bilinearPixel3Vectors);
constexpr KernelForms<BilinearRunVectors> kPixel4Vectors = WRP_PIXEL_FORMS(bilinearPixel4Vectors);
#undef WRP_PIXEL_FORMS
#undef WRP_PIXEL_SSE41_FORM
// The 10-bit words' forms need SSE4.1.
constexpr KernelForms<BilinearRunVectors> kTopWordsVectors = {
    bilinearPixelVectors_C,
    bilinearPixelVectors_C,
    WRP_X86_FORM(bilinearTopWordsVectors_SSE41, bilinearPixelVectors_C),
    WRP_AVX2_FORM(bilinearTopWordsVectors_AVX2,
                  WRP_X86_FORM(bilinearTopWordsVectors_SSE41, bilinearPixelVectors_C)),
};
constexpr KernelForms<BilinearRunVectors> kTopWordPairsVectors = {
    bilinearPixelVectors_C,
    bilinearPixelVectors_C,
    WRP_X86_FORM(bilinearTopWordPairsVectors_SSE41, bilinearPixelVectors_C),
    WRP_AVX2_FORM(bilinearTopWordPairsVectors_AVX2,
                  WRP_X86_FORM(bilinearTopWordPairsVectors_SSE41, bilinearPixelVectors_C)),
};

// The forms of the full 16-bit words and of the 4:2:2 pairs' alternate
// bytes need SSE4.1 (the AVX2 stubs build the same bodies).
#define WRP_SSE41_UP_FORMS(name)                                                                   \
  {                                                                                                \
    bilinearPixelVectors_C, bilinearPixelVectors_C, WRP_X86_FORM(name##_SSE41, bilinearPixelVectors_C), \
        WRP_AVX2_FORM(name##_AVX2, WRP_X86_FORM(name##_SSE41, bilinearPixelVectors_C))                 \
  }
constexpr KernelForms<BilinearRunVectors> kWordsVectors = WRP_SSE41_UP_FORMS(bilinearWordsVectors);
constexpr KernelForms<BilinearRunVectors> kPairLumaVectors[2] = {WRP_SSE41_UP_FORMS(bilinearPairLuma0Vectors),
                                                                 WRP_SSE41_UP_FORMS(bilinearPairLuma1Vectors)};
constexpr KernelForms<BilinearRunVectors> kPairChromaVectors[2] = {
    WRP_SSE41_UP_FORMS(bilinearPairChroma0Vectors), WRP_SSE41_UP_FORMS(bilinearPairChroma1Vectors)};
#undef WRP_SSE41_UP_FORMS

// The gathers of whole 4:2:2 rows: AVX2's only (none elsewhere: the C loop).
using PackedPairsRow = int32_t (*)(const int32_t*, const int32_t*, int32_t, int32_t, const uint8_t*, uint8_t*);
constexpr KernelForms<PackedPairsRow> kPackedPairsRows = {nullptr, nullptr, nullptr,
                                                          WRP_AVX2_FORM(packedPairsNearest_AVX2, nullptr)};

// 8-bit packed pixels whose every byte is a sample, in any order.
bool isWholePixels(const PixelSamples& l) {
    if (l.sampleBytes != 1 || l.pixelBytes != l.count) return false;
    int32_t seen = 0;
    for (int32_t c = 0; c < l.count; ++c) seen |= 1 << l.offsets[c];
    return seen == (1 << l.count) - 1;
}

// The layouts with vectors of their own: 8-bit packed pixels whose every
// byte is a sample (RGB24, RGBA and their orders), blended whole; the luma
// and the chroma of 4:2:2 pairs; 16-bit words of 10 bits at the top
// (P010), one a pixel or two, and full 16-bit words, one a pixel.
BilinearRunVectors pixelVectorsOf(const PixelSamples& l, SimdLevel level) {
    if (l.sampleBytes == 2 && l.valueShift == 6) {
        if (l.count == 1 && l.pixelBytes == 2 && l.offsets[0] == 0)
            return kernelForLevel(kTopWordsVectors, level);
        if (l.count == 2 && l.pixelBytes == 4 && l.offsets[0] == 0 && l.offsets[1] == 2)
            return kernelForLevel(kTopWordPairsVectors, level);
        return nullptr;
    }
    if (l.sampleBytes == 2) {
        if (l.valueShift == 0 && l.count == 1 && l.pixelBytes == 2 && l.offsets[0] == 0)
            return kernelForLevel(kWordsVectors, level);
        return nullptr;
    }
    // Every second byte of a 4:2:2 pair (YUY2's, UYVY's luma or chroma).
    const int32_t first = l.offsets[0];
    if (l.pixelBytes == 2 * l.count && (first == 0 || first == 1) && (l.count == 1 || l.count == 2) &&
        (l.count == 1 || l.offsets[1] == first + 2))
        return kernelForLevel(l.count == 1 ? kPairLumaVectors[first] : kPairChromaVectors[first], level);
    if (!isWholePixels(l) || (l.count != 3 && l.count != 4)) return nullptr;
    return kernelForLevel(l.count == 3 ? kPixel3Vectors : kPixel4Vectors, level);
}

// The layouts the 8-bit plane and pair kernels already serve: one byte per
// pixel, or two bytes in a row.
bool isBytePlane(const PixelSamples& l) {
    return l.sampleBytes == 1 && l.count == 1 && l.pixelBytes == 1 && l.offsets[0] == 0;
}
bool isBytePairs(const PixelSamples& l) {
    return l.sampleBytes == 1 && l.count == 2 && l.pixelBytes == 2 && l.offsets[0] == 0 && l.offsets[1] == 1;
}

uint8_t fillByte(const PixelSamples& l, int c) { return static_cast<uint8_t>(l.fill[c]); }

}  // namespace

void copySamplesNearest(const FillMapRows& map, const PixelSamples& layout, const uint8_t* in, uint8_t* out,
                        std::ptrdiff_t outStride) {
    if (isBytePlane(layout)) return copyPlaneNearestFill(map, in, out, outStride, fillByte(layout, 0));
    if (isBytePairs(layout))
        return copyPairsNearestFill(map, in, out, outStride, fillByte(layout, 0), fillByte(layout, 1));
    withPixels(layout, [&](auto pixels) {
        pixels.wholePixels = isWholePixels(layout);
        pixels.nearestRows(map, in, out, outStride);
    });
}

void copySamplesBilinear(const BilinearMapRows& map, const PixelSamples& layout, const uint8_t* in,
                         std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride) {
    if (isBytePlane(layout)) return copyPlaneBilinear(map, in, inStride, out, outStride, fillByte(layout, 0));
    if (isBytePairs(layout))
        return copyPairsBilinear(map, in, inStride, out, outStride, fillByte(layout, 0), fillByte(layout, 1));
    withPixels(layout, pixelVectorsOf(layout, map.level),
               [&](const auto& pixels) { pixels.bilinearRows(map, in, inStride, out, outStride); });
}

void copyPackedPairsNearest(const FillMapRows& luma, const FillMapRows& chroma,
                            const PixelSamples& lumaLayout, const PixelSamples& chromaLayout,
                            const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t lumaAt = lumaLayout.offsets[0];
    const int32_t uAt = chromaLayout.offsets[0], vAt = chromaLayout.offsets[1];
    const int32_t pairs = luma.width / 2;
    // The gathers read a luma sample's source pair as one word: pairs start at multiples of 4 bytes.
    const PackedPairsRow gathers =
        luma.source.stride % 4 == 0 && uAt + vAt == 4 - 2 * lumaAt ? kernelForLevel(kPackedPairsRows, luma.level)
                                                                   : nullptr;
    for (int32_t y = 0; y < luma.rows; ++y, out += outStride) {
        const RowSpan ls = luma.spans[y], cs = chroma.spans[y];
        const int32_t* le = luma.entries + static_cast<std::ptrdiff_t>(y) * luma.width;
        const int32_t* ce = chroma.entries + static_cast<std::ptrdiff_t>(y) * chroma.width;
        const bool whole = ls.dense && ls.begin == 0 && ls.end == luma.width && cs.dense && cs.begin == 0 &&
                           cs.end == chroma.width;
        if (!whole) {
            copySamplesNearest({le, luma.spans + y, luma.width, 1, luma.level, luma.source}, lumaLayout, in,
                               out, 0);
            copySamplesNearest({ce, chroma.spans + y, chroma.width, 1, chroma.level, chroma.source},
                               chromaLayout, in, out, 0);
            continue;
        }
        // The word in a register (bytes stored one by one and loaded as one
        // would stall store forwarding); little-endian order, else bytewise.
        for (int32_t i = gathers ? gathers(le, ce, pairs, lumaAt, in, out) : 0; i < pairs; ++i) {
            const uint32_t y0 = in[le[2 * i] + lumaAt], y1 = in[le[2 * i + 1] + lumaAt];
            const uint32_t u = in[ce[i] + uAt], v = in[ce[i] + vAt];
            uint8_t* pair = out + 4 * i;
            if (kLittleEndian) {
                const uint32_t word =
                    y0 << (8 * lumaAt) | y1 << (8 * (lumaAt + 2)) | u << (8 * uAt) | v << (8 * vAt);
                std::memcpy(pair, &word, 4);
            } else {
                pair[lumaAt] = static_cast<uint8_t>(y0);
                pair[lumaAt + 2] = static_cast<uint8_t>(y1);
                pair[uAt] = static_cast<uint8_t>(u);
                pair[vAt] = static_cast<uint8_t>(v);
            }
        }
        if (luma.width % 2 != 0) {  // the last pixel alone: its pair's second luma byte is not the image's
            uint8_t* pair = out + 4 * pairs;
            pair[lumaAt] = in[le[2 * pairs] + lumaAt];
            pair[uAt] = in[ce[pairs] + uAt];
            pair[vAt] = in[ce[pairs] + vAt];
        }
    }
}

void copySamplesNearestSampleBySample(const FillMapRows& map, const PixelSamples& layout, const uint8_t* in,
                                      uint8_t* out, std::ptrdiff_t outStride) {
    withPixels(layout, [&](const auto& pixels) {
        for (int32_t y = 0; y < map.rows; ++y)
            pixels.nearestRun(map.entries + static_cast<std::ptrdiff_t>(y) * map.width, 0, map.width, true,
                              in, out + y * outStride);
    });
}

void copySamplesBilinearSampleBySample(const BilinearMapRows& map, const PixelSamples& layout,
                                       const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                                       std::ptrdiff_t outStride) {
    withPixels(layout, [&](const auto& pixels) {
        for (int32_t y = 0; y < map.rows; ++y) {
            const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
            pixels.bilinearRun(map.entries + first, map.weights + first, 0, map.width, true, in, inStride,
                               out + y * outStride);
        }
    });
}

}  // namespace wrp
