#include "kernels_bilinear.h"

#include <cstring>

namespace wrp {

namespace {

// The horizontal blends first, then the vertical one, all in int32: every
// intermediate stays below 2^29.
inline uint8_t blend(int32_t p00, int32_t p01, int32_t p10, int32_t p11, uint32_t weights) {
    constexpr int32_t bits = kBilinearWeightBits;
    const int32_t wx = static_cast<int32_t>(weights & 0xFFFFu);
    const int32_t wy = static_cast<int32_t>(weights >> 16);
    const int32_t top = (p00 << bits) + (p01 - p00) * wx;
    const int32_t bottom = (p10 << bits) + (p11 - p10) * wx;
    return static_cast<uint8_t>(((top << bits) + (bottom - top) * wy + (1 << (2 * bits - 1))) >>
                                (2 * bits));
}

// Sample `step` bytes to the right of a neighbourhood's top-left at `p`.
template <int Step>
inline uint8_t sampleAt(const uint8_t* p, std::ptrdiff_t inStride, uint32_t weights) {
    return blend(p[0], p[Step], p[inStride], p[inStride + Step], weights);
}

// The samples of a run of entries none of which is fill (Pairs: two bytes each).
template <bool Pairs>
void copyRun(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
             std::ptrdiff_t inStride, uint8_t* out) {
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t* p = in + entry[x];
        if (Pairs) {
            out[2 * x] = sampleAt<2>(p, inStride, weights[x]);
            out[2 * x + 1] = sampleAt<2>(p + 1, inStride, weights[x]);
        } else {
            out[x] = sampleAt<1>(p, inStride, weights[x]);
        }
    }
}

// The same with a test per sample.
template <bool Pairs>
void copyRunWithTests(const int32_t* entry, const uint32_t* weights, int32_t count,
                      const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out, uint8_t fill0,
                      uint8_t fill1) {
    for (int32_t x = 0; x < count; ++x) {
        if (entry[x] == kFillEntry) {
            if (Pairs) {
                out[2 * x] = fill0;
                out[2 * x + 1] = fill1;
            } else {
                out[x] = fill0;
            }
        } else {
            copyRun<Pairs>(entry + x, weights + x, 1, in, inStride, Pairs ? out + 2 * x : out + x);
        }
    }
}

template <bool Pairs>
void fillRun(uint8_t* out, int32_t count, uint8_t fill0, uint8_t fill1) {
    if (count <= 0) return;
    if (!Pairs) {
        std::memset(out, fill0, static_cast<std::size_t>(count));
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        out[2 * x] = fill0;
        out[2 * x + 1] = fill1;
    }
}

template <bool Pairs>
void copyRows(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
              std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    constexpr int32_t bytes = Pairs ? 2 : 1;
    const int32_t width = map.width;
    const int32_t* entry = map.entries;
    const uint32_t* weights = map.weights;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += width, weights += width) {
        const RowSpan s = map.spans[y];
        const int32_t count = s.end - s.begin;
        fillRun<Pairs>(out, s.begin, fill0, fill1);
        if (s.dense)
            copyRun<Pairs>(entry + s.begin, weights + s.begin, count, in, inStride,
                           out + bytes * s.begin);
        else
            copyRunWithTests<Pairs>(entry + s.begin, weights + s.begin, count, in, inStride,
                                    out + bytes * s.begin, fill0, fill1);
        fillRun<Pairs>(out + bytes * s.end, width - s.end, fill0, fill1);
    }
}

template <bool Pairs>
void copyRowsReference(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                       uint8_t* out, std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    for (int32_t y = 0; y < map.rows; ++y) {
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
        copyRunWithTests<Pairs>(map.entries + first, map.weights + first, map.width, in, inStride,
                                out + y * outStride, fill0, fill1);
    }
}

}  // namespace

void copyPlaneBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                       uint8_t* out, std::ptrdiff_t outStride, uint8_t fill) {
    copyRows<false>(map, in, inStride, out, outStride, fill, fill);
}

void copyPairsBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                       uint8_t* out, std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    copyRows<true>(map, in, inStride, out, outStride, fill0, fill1);
}

void copyPlaneBilinearReference(const BilinearMapRows& map, const uint8_t* in,
                                std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride,
                                uint8_t fill) {
    copyRowsReference<false>(map, in, inStride, out, outStride, fill, fill);
}

void copyPairsBilinearReference(const BilinearMapRows& map, const uint8_t* in,
                                std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride,
                                uint8_t fill0, uint8_t fill1) {
    copyRowsReference<true>(map, in, inStride, out, outStride, fill0, fill1);
}

}  // namespace wrp
