// The blend of four bilinear samples in 128-bit lanes (SSE2), which the
// bilinear bodies share (kernels_bilinear_simd.inl, kernels_bilinear_compact_simd.inl):
// 16 x 16 -> 32-bit multiply-adds that give exactly blend()'s values.
// Internal linkage only.
#pragma once

#include <emmintrin.h>

namespace wrp {
namespace {

// (1024 - w, w) in each 32-bit lane from the lane's 16-bit weight at
// `Lane` (0: wx, 1: wy): ~w + 1025 is 1024 - w.
template <int Lane>
inline __m128i weightPairs(__m128i packed) {
    constexpr int order = Lane == 0 ? _MM_SHUFFLE(2, 2, 0, 0) : _MM_SHUFFLE(3, 3, 1, 1);
    const __m128i both = _mm_shufflehi_epi16(_mm_shufflelo_epi16(packed, order), order);
    const __m128i firstLanes = _mm_set1_epi32(0x0000FFFF);
    return _mm_add_epi16(_mm_xor_si128(both, firstLanes), _mm_set1_epi32(1025));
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

}  // namespace
}  // namespace wrp
