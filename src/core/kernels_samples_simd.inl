// The bilinear vectors of 16-bit words holding 10 bits at their top (P010),
// built by kernels_samples_sse41.cpp; AVX2 runs this form too. The values
// (word >> 6) fit the 16 x 16 -> 32-bit multiply-adds of the horizontal
// blend; its results, up to 2^16, take 32-bit multiplies for the vertical
// one (SSE4.1's). The same rounding as the C form (blendSamples), so the
// same words.
#include <smmintrin.h>

#include <cstring>

#include "core/kernels_samples_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

constexpr int kShift = 6;

// (1024 - wx, wx) as 16-bit pairs in each 32-bit lane, and wy in each lane.
inline __m128i horizontalWeights(__m128i packed) {
    const __m128i wx = _mm_and_si128(packed, _mm_set1_epi32(0xFFFF));
    return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(1024), wx), _mm_slli_epi32(wx, 16));
}

// Four results from the pairs (s00, s01) and (s10, s11) of words in 32-bit
// lanes, the packed weights of each lane; returned as words (value << 6).
inline __m128i blendWords(__m128i top, __m128i bottom, __m128i packed) {
    const __m128i wx = horizontalWeights(packed);
    const __m128i wy = _mm_srli_epi32(packed, 16);
    const __m128i eight = _mm_set1_epi32(8);
    const __m128i t =
        _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_srli_epi16(top, kShift), wx), eight), 4);
    const __m128i b =
        _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_srli_epi16(bottom, kShift), wx), eight), 4);
    const __m128i sum =
        _mm_add_epi32(_mm_mullo_epi32(t, _mm_sub_epi32(_mm_set1_epi32(1024), wy)), _mm_mullo_epi32(b, wy));
    return _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16), kShift);
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int32_t WRP_SIMD_FORM(bilinearTopWordsVectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                               const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const uint8_t* p[4] = {in + entry[x], in + entry[x + 1], in + entry[x + 2], in + entry[x + 3]};
        const __m128i top =
            _mm_set_epi32(static_cast<int32_t>(load32(p[3])), static_cast<int32_t>(load32(p[2])),
                          static_cast<int32_t>(load32(p[1])), static_cast<int32_t>(load32(p[0])));
        const __m128i bottom = _mm_set_epi32(
            static_cast<int32_t>(load32(p[3] + inStride)), static_cast<int32_t>(load32(p[2] + inStride)),
            static_cast<int32_t>(load32(p[1] + inStride)), static_cast<int32_t>(load32(p[0] + inStride)));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i words = _mm_packus_epi32(blendWords(top, bottom, w), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * x), words);
    }
    return x;
}

int32_t WRP_SIMD_FORM(bilinearTopWordPairsVectors)(const int32_t* entry, const uint32_t* weights,
                                                   int32_t count, const uint8_t* in, std::ptrdiff_t inStride,
                                                   uint8_t* out) {
    // A pair's row U0 V0 U1 V1 as (U0, U1), (V0, V1).
    constexpr int order = _MM_SHUFFLE(3, 1, 2, 0);
    const auto pairRow = [](const uint8_t* p) {
        return _mm_shufflelo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), order);
    };
    int32_t x = 0;
    for (; x + 2 <= count; x += 2) {
        const uint8_t* p = in + entry[x];
        const uint8_t* q = in + entry[x + 1];
        const __m128i top = _mm_unpacklo_epi64(pairRow(p), pairRow(q));
        const __m128i bottom = _mm_unpacklo_epi64(pairRow(p + inStride), pairRow(q + inStride));
        const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i words =
            _mm_packus_epi32(blendWords(top, bottom, _mm_unpacklo_epi32(w, w)), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), words);
    }
    return x;
}

}  // namespace wrp
