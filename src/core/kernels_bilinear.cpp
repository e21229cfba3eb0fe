#include "kernels_bilinear.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wrp {

namespace {

// The horizontal blends first, rounded to 1/64 of a level, then the
// vertical one: every product fits the 16 x 16 -> 32-bit multiply-adds of
// the vector form, which gives exactly these values.
inline uint8_t blend(int32_t p00, int32_t p01, int32_t p10, int32_t p11, uint32_t weights) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const int32_t wx = static_cast<int32_t>(weights & 0xFFFFu);
    const int32_t wy = static_cast<int32_t>(weights >> 16);
    const int32_t top = (p00 * (one - wx) + p01 * wx + 8) >> 4;
    const int32_t bottom = (p10 * (one - wx) + p11 * wx + 8) >> 4;
    return static_cast<uint8_t>((top * (one - wy) + bottom * wy + 32768) >> 16);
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

#if defined(__SSE2__)
// (1024 - w, w) in each 32-bit lane from the lane's 16-bit weight at
// `Lane` (0: wx, 1: wy): ~w + 1025 is 1024 - w.
template <int Lane>
inline __m128i weightPairs(__m128i packed) {
    constexpr int order = Lane == 0 ? _MM_SHUFFLE(2, 2, 0, 0) : _MM_SHUFFLE(3, 3, 1, 1);
    const __m128i both = _mm_shufflehi_epi16(_mm_shufflelo_epi16(packed, order), order);
    const __m128i firstLanes = _mm_set1_epi32(0x0000FFFF);
    return _mm_add_epi16(_mm_xor_si128(both, firstLanes), _mm_set1_epi32(1025));
}

inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Four samples: the pairs (p00, p01) and (p10, p11) as 16-bit lanes, the
// packed weights; returns the four results in 32-bit lanes.
inline __m128i blend4(__m128i top, __m128i bottom, __m128i packed) {
    const __m128i wx = weightPairs<0>(packed), wy = weightPairs<1>(packed);
    const __m128i eight = _mm_set1_epi32(8);
    const __m128i t = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(top, wx), eight), 4);
    const __m128i b = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(bottom, wx), eight), 4);
    const __m128i tb = _mm_or_si128(t, _mm_slli_epi32(b, 16));
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(tb, wy), _mm_set1_epi32(32768)), 16);
}

// Eight samples of one plane at a time, the rest as blend() does them.
inline int32_t copyPlaneRunVector(const int32_t* entry, const uint32_t* weights, int32_t count,
                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        uint16_t top[8], bottom[8];
        for (int i = 0; i < 8; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load16(p);
            bottom[i] = load16(p + inStride);
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x + 4));
        const __m128i low = blend4(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), w0);
        const __m128i high = blend4(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), w1);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    return x;
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Four samples of interleaved pairs at a time: each neighbourhood row is the
// four bytes U0 V0 U1 V1, reordered to U0 U1 V0 V1 so that one multiply-add
// blends U and the next V, with the sample's weights in both lanes.
inline int32_t copyPairsRunVector(const int32_t* entry, const uint32_t* weights, int32_t count,
                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    constexpr int order = _MM_SHUFFLE(3, 1, 2, 0);
    const __m128i zero = _mm_setzero_si128();
    const auto byPlane = [](__m128i bytes) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes, order), order);
    };
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        uint32_t top[4], bottom[4];
        for (int i = 0; i < 4; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load32(p);
            bottom[i] = load32(p + inStride);
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i first = blend4(byPlane(_mm_unpacklo_epi8(t, zero)),
                                     byPlane(_mm_unpacklo_epi8(b, zero)), _mm_unpacklo_epi32(w, w));
        const __m128i second = blend4(byPlane(_mm_unpackhi_epi8(t, zero)),
                                      byPlane(_mm_unpackhi_epi8(b, zero)), _mm_unpackhi_epi32(w, w));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * x), bytes);
    }
    return x;
}
#endif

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

// A run without fill entries: eight planar samples or four pairs at a time
// where the vector forms exist, copyRun for the tail.
template <bool Pairs>
void copyDenseRun(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                  std::ptrdiff_t inStride, uint8_t* out) {
    int32_t done = 0;
#if defined(__SSE2__)
    done = Pairs ? copyPairsRunVector(entry, weights, count, in, inStride, out)
                 : copyPlaneRunVector(entry, weights, count, in, inStride, out);
#endif
    copyRun<Pairs>(entry + done, weights + done, count - done, in, inStride,
                   out + (Pairs ? 2 : 1) * done);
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
            copyDenseRun<Pairs>(entry + s.begin, weights + s.begin, count, in, inStride,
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
