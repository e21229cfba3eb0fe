// The lane-width types a SIMD body is written over (see cpu.h): Floats and
// Ints of kLanes 32-bit lanes, and the operations the bodies use, for the
// level its stub defines as WRP_SIMD_LEVEL (1 SSE2, 2 SSE4.1, 3 AVX2,
// 4 NEON).
// Included by SIMD bodies only; everything has internal linkage. Each
// operation gives the same bits at every width: masks are all ones or all
// zeros per lane, and integer operations wrap as in C's 32-bit arithmetic.
#pragma once

#if WRP_SIMD_LEVEL == 4
#  include <arm_neon.h>
#else
#  include <immintrin.h>
#endif

#include <cstdint>

#include "core/simd_form.h"

#if !defined(WRP_SIMD_LEVEL)
#  error "a stub defines WRP_SIMD_LEVEL before it includes its SIMD body"
#endif

namespace wrp {
namespace {

#if WRP_SIMD_LEVEL == 4
// Masks live in Floats and Ints as all ones or all zeros per lane, as on x86.
using Floats = float32x4_t;
using Ints = int32x4_t;
constexpr int32_t kLanes = 4;

inline Floats asFloats(uint32x4_t mask) { return vreinterpretq_f32_u32(mask); }
inline uint32x4_t asMask(Floats v) { return vreinterpretq_u32_f32(v); }

inline Floats loadFloats(const float* p) { return vld1q_f32(p); }
inline Floats broadcastFloat(float v) { return vdupq_n_f32(v); }
inline Floats multiply(Floats a, Floats b) { return vmulq_f32(a, b); }  // never fused: vmulq, then vaddq
inline Floats add(Floats a, Floats b) { return vaddq_f32(a, b); }
inline Floats atLeast(Floats a, Floats b) { return asFloats(vcgeq_f32(a, b)); }  // NaN: false
inline Floats below(Floats a, Floats b) { return asFloats(vcltq_f32(a, b)); }
inline Floats both(Floats a, Floats b) { return asFloats(vandq_u32(asMask(a), asMask(b))); }
// Lane i's top bit as bit i, as movemask gives it.
inline uint32_t laneBits(Floats mask) {
    const uint32x4_t place = {1, 2, 4, 8};
    return vaddvq_u32(vmulq_u32(vshrq_n_u32(asMask(mask), 31), place));
}
inline Ints asInts(Floats v) { return vreinterpretq_s32_f32(v); }
// NEON's conversions saturate (and give 0 for NaN); x86's give INT32_MIN for
// NaN and for anything outside [-2^31, 2^31). The x86 value is the one every
// level gives.
inline Ints inInt32Range(Floats p, Ints converted) {
    const uint32x4_t inRange =
        vandq_u32(vcgeq_f32(p, vdupq_n_f32(-2147483648.0f)), vcltq_f32(p, vdupq_n_f32(2147483648.0f)));
    return vbslq_s32(inRange, converted, vdupq_n_s32(INT32_MIN));
}
inline Ints truncateToInts(Floats p) { return inInt32Range(p, vcvtq_s32_f32(p)); }
inline Ints floorToInts(Floats p) { return inInt32Range(p, vcvtmq_s32_f32(p)); }  // toward minus infinity

inline Ints loadInts(const int32_t* p) { return vld1q_s32(p); }
inline Ints broadcast(int32_t v) { return vdupq_n_s32(v); }
inline Ints greater(Ints a, Ints b) { return vreinterpretq_s32_u32(vcgtq_s32(a, b)); }
inline Ints both(Ints a, Ints b) { return vandq_s32(a, b); }
inline Ints either(Ints a, Ints b) { return vorrq_s32(a, b); }
inline Ints add(Ints a, Ints b) { return vaddq_s32(a, b); }
inline Ints subtract(Ints a, Ints b) { return vsubq_s32(a, b); }
inline Ints multiply(Ints a, Ints b) { return vmulq_s32(a, b); }  // the low 32 bits
template <int Bits>
inline Ints shiftLeft(Ints a) {
    return vshlq_n_s32(a, Bits);
}
template <int Bits>
inline Ints shiftRight(Ints a) {
    return vshrq_n_s32(a, Bits);
}  // arithmetic
// lo16(a) * lo16(f) + hi16(a) * hi16(f) per lane: the 32-bit products of the
// 16-bit halves, added in neighbouring pairs.
inline Ints multiplyAddHalves(Ints a, Ints f) {
    const int16x8_t a16 = vreinterpretq_s16_s32(a), f16 = vreinterpretq_s16_s32(f);
    return vpaddq_s32(vmull_s16(vget_low_s16(a16), vget_low_s16(f16)), vmull_high_s16(a16, f16));
}
inline Ints select(Ints mask, Ints a, Ints b) { return vbslq_s32(vreinterpretq_u32_s32(mask), a, b); }
inline Ints maximum(Ints a, Ints b) { return vmaxq_s32(a, b); }
inline Ints minimum(Ints a, Ints b) { return vminq_s32(a, b); }
inline void storeInts(int32_t* p, Ints v) { vst1q_s32(p, v); }
inline int32_t sumOfLanes(Ints v) { return vaddvq_s32(v); }
// Lanes 1 and 3 (the odd columns of a run that starts at an even one).
inline void storeOddLanes(int32_t* p, Ints v) { vst1_s32(p, vget_low_s32(vuzp2q_s32(v, v))); }

#elif WRP_SIMD_LEVEL == 3
using Floats = __m256;
using Ints = __m256i;
constexpr int32_t kLanes = 8;

inline Floats loadFloats(const float* p) { return _mm256_loadu_ps(p); }
inline Floats broadcastFloat(float v) { return _mm256_set1_ps(v); }
inline Floats multiply(Floats a, Floats b) { return _mm256_mul_ps(a, b); }
inline Floats add(Floats a, Floats b) { return _mm256_add_ps(a, b); }
inline Floats atLeast(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }  // NaN: false
inline Floats below(Floats a, Floats b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline Floats both(Floats a, Floats b) { return _mm256_and_ps(a, b); }
inline uint32_t laneBits(Floats mask) { return static_cast<uint32_t>(_mm256_movemask_ps(mask)); }
inline Ints asInts(Floats v) { return _mm256_castps_si256(v); }
inline Ints truncateToInts(Floats p) { return _mm256_cvttps_epi32(p); }
inline Ints floorToInts(Floats p) { return _mm256_cvttps_epi32(_mm256_floor_ps(p)); }

inline Ints loadInts(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline Ints broadcast(int32_t v) { return _mm256_set1_epi32(v); }
inline Ints greater(Ints a, Ints b) { return _mm256_cmpgt_epi32(a, b); }
inline Ints both(Ints a, Ints b) { return _mm256_and_si256(a, b); }
inline Ints either(Ints a, Ints b) { return _mm256_or_si256(a, b); }
inline Ints add(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
inline Ints subtract(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
inline Ints multiply(Ints a, Ints b) { return _mm256_mullo_epi32(a, b); }
template <int Bits>
inline Ints shiftLeft(Ints a) {
    return _mm256_slli_epi32(a, Bits);
}
template <int Bits>
inline Ints shiftRight(Ints a) {
    return _mm256_srai_epi32(a, Bits);
}  // arithmetic
// lo16(a) * lo16(f) + hi16(a) * hi16(f) per lane, in signed 16-bit halves.
inline Ints multiplyAddHalves(Ints a, Ints f) { return _mm256_madd_epi16(a, f); }
inline Ints select(Ints mask, Ints a, Ints b) { return _mm256_blendv_epi8(b, a, mask); }  // mask ? a : b
inline Ints maximum(Ints a, Ints b) { return _mm256_max_epi32(a, b); }
inline Ints minimum(Ints a, Ints b) { return _mm256_min_epi32(a, b); }
inline void storeInts(int32_t* p, Ints v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline int32_t sumOfLanes(Ints v) {
    int32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
    int32_t sum = 0;
    for (int32_t lane : lanes) sum += lane;
    return sum;
}
// Lanes 1, 3, 5, 7 (the odd columns of a run that starts at an even one).
inline void storeOddLanes(int32_t* p, Ints v) {
    const Ints odd = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(odd));
}

#else
using Floats = __m128;
using Ints = __m128i;
constexpr int32_t kLanes = 4;

inline Floats loadFloats(const float* p) { return _mm_loadu_ps(p); }
inline Floats broadcastFloat(float v) { return _mm_set1_ps(v); }
inline Floats multiply(Floats a, Floats b) { return _mm_mul_ps(a, b); }
inline Floats add(Floats a, Floats b) { return _mm_add_ps(a, b); }
inline Floats atLeast(Floats a, Floats b) { return _mm_cmpge_ps(a, b); }  // NaN: false
inline Floats below(Floats a, Floats b) { return _mm_cmplt_ps(a, b); }
inline Floats both(Floats a, Floats b) { return _mm_and_ps(a, b); }
inline uint32_t laneBits(Floats mask) { return static_cast<uint32_t>(_mm_movemask_ps(mask)); }
inline Ints asInts(Floats v) { return _mm_castps_si128(v); }
inline Ints truncateToInts(Floats p) { return _mm_cvttps_epi32(p); }

inline Ints loadInts(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline Ints broadcast(int32_t v) { return _mm_set1_epi32(v); }
inline Ints greater(Ints a, Ints b) { return _mm_cmpgt_epi32(a, b); }
inline Ints both(Ints a, Ints b) { return _mm_and_si128(a, b); }
inline Ints either(Ints a, Ints b) { return _mm_or_si128(a, b); }
inline Ints add(Ints a, Ints b) { return _mm_add_epi32(a, b); }
inline Ints subtract(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
template <int Bits>
inline Ints shiftLeft(Ints a) {
    return _mm_slli_epi32(a, Bits);
}
template <int Bits>
inline Ints shiftRight(Ints a) {
    return _mm_srai_epi32(a, Bits);
}  // arithmetic
inline Ints multiplyAddHalves(Ints a, Ints f) { return _mm_madd_epi16(a, f); }
inline void storeInts(int32_t* p, Ints v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline int32_t sumOfLanes(Ints v) {
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
inline void storeOddLanes(int32_t* p, Ints v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1)));
}

#  if WRP_SIMD_LEVEL == 2
inline Ints floorToInts(Floats p) { return _mm_cvttps_epi32(_mm_floor_ps(p)); }
inline Ints multiply(Ints a, Ints b) { return _mm_mullo_epi32(a, b); }
inline Ints select(Ints mask, Ints a, Ints b) { return _mm_blendv_epi8(b, a, mask); }
inline Ints maximum(Ints a, Ints b) { return _mm_max_epi32(a, b); }
inline Ints minimum(Ints a, Ints b) { return _mm_min_epi32(a, b); }
#  else
// Truncation, one step down where it rounded up. Truncation gives INT32_MIN
// for NaN and out-of-range values, whose float32 (-2^31) compares greater
// than the position only below -2^31: there the step is not taken.
inline Ints floorToInts(Floats p) {
    const Ints truncated = _mm_cvttps_epi32(p);
    const Floats roundedUp = _mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), p);
    const Floats inRange = _mm_cmpge_ps(p, _mm_set1_ps(-2147483648.0f));
    return _mm_add_epi32(truncated, _mm_castps_si128(_mm_and_ps(roundedUp, inRange)));  // mask = -1
}
// The low 32 bits of each product, from the even and the odd lanes' 64-bit
// products.
inline Ints multiply(Ints a, Ints b) {
    const Ints even = _mm_mul_epu32(a, b);
    const Ints odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
inline Ints select(Ints mask, Ints a, Ints b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline Ints maximum(Ints a, Ints b) { return select(_mm_cmpgt_epi32(a, b), a, b); }
inline Ints minimum(Ints a, Ints b) { return select(_mm_cmpgt_epi32(a, b), b, a); }
#  endif
#endif

}  // namespace
}  // namespace wrp
