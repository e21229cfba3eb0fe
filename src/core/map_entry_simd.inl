// The map-entry rule over whole vectors of positions, for one instruction
// set: map_entry_sse2.cpp, map_entry_sse41.cpp and map_entry_avx2.cpp each
// define WRP_SIMD_LEVEL and include this file, which selects that set for
// the functions it defines (so any target that compiles the file gets it
// right, with no per-file flags). Everything here has internal linkage or a
// level-specific name, so no inline function built for a wider set can
// stand in for the baseline copy at link time; the scalar tail of a run is
// left to map_entry.cpp for that reason.
//
// Each lane gives exactly the entry of storePosition: floor taken in float32
// equals floor taken in double (floor of a float32 is a float32); the
// truncating conversion of the floored value yields INT32_MIN for NaN and
// for anything outside [-2^31, 2^31), as the scalar range test does; the
// range test, the products and the sums are the same 32-bit integer
// operations (initialisation has checked that every offset fits int32).
#include <immintrin.h>

#include "map_entry_simd.h"

#if defined(__clang__)
#if WRP_SIMD_LEVEL == 3
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif WRP_SIMD_LEVEL == 2
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#endif
#elif defined(__GNUC__)
#pragma GCC push_options
#if WRP_SIMD_LEVEL == 3
#pragma GCC target("avx2")
#elif WRP_SIMD_LEVEL == 2
#pragma GCC target("sse4.1")
#endif
#endif

namespace wrp {
namespace WRP_SIMD_NAMESPACE {

namespace {

#if WRP_SIMD_LEVEL == 3
using Floats = __m256;
using Ints = __m256i;
constexpr int32_t kLanes = 8;
inline Floats loadFloats(const float* p) { return _mm256_loadu_ps(p); }
inline Ints broadcast(int32_t v) { return _mm256_set1_epi32(v); }
inline Ints floorToInts(Floats p) { return _mm256_cvttps_epi32(_mm256_floor_ps(p)); }
inline Ints greater(Ints a, Ints b) { return _mm256_cmpgt_epi32(a, b); }
inline Ints both(Ints a, Ints b) { return _mm256_and_si256(a, b); }
inline Ints add(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
inline Ints multiply(Ints a, Ints b) { return _mm256_mullo_epi32(a, b); }
inline Ints halve(Ints a) { return _mm256_srai_epi32(a, 1); }
inline void storeInts(int32_t* p, Ints v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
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
inline Ints broadcast(int32_t v) { return _mm_set1_epi32(v); }
inline Ints greater(Ints a, Ints b) { return _mm_cmpgt_epi32(a, b); }
inline Ints both(Ints a, Ints b) { return _mm_and_si128(a, b); }
inline Ints add(Ints a, Ints b) { return _mm_add_epi32(a, b); }
inline Ints halve(Ints a) { return _mm_srai_epi32(a, 1); }
inline void storeInts(int32_t* p, Ints v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void storeOddLanes(int32_t* p, Ints v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1)));
}
#if WRP_SIMD_LEVEL == 2
inline Ints floorToInts(Floats p) { return _mm_cvttps_epi32(_mm_floor_ps(p)); }
inline Ints multiply(Ints a, Ints b) { return _mm_mullo_epi32(a, b); }
#else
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
#endif
#endif

template <bool kSemiPlanar>
int32_t storeRun(const MapWriter& m, int32_t y, int32_t x0, int32_t count, const float* X, const float* Y) {
    const Ints width = broadcast(m.srcWidth), height = broadcast(m.srcHeight), minusOne = broadcast(-1);
    const Ints strideY = broadcast(m.srcStrideY), strideUV = broadcast(m.srcStrideUV);
    int32_t* luma = m.lumaMap + static_cast<std::ptrdiff_t>(y) * m.dstWidth + x0;
    // Odd rows store the odd columns' chroma too; x0 is even.
    int32_t* chroma = nullptr;
    if ((y & 1) != 0) chroma = m.chromaMap + static_cast<std::ptrdiff_t>(y >> 1) * m.chromaWidth + (x0 >> 1);
    const int32_t whole = count - count % kLanes;
    for (int32_t i = 0; i < whole; i += kLanes) {
        Ints sx = floorToInts(loadFloats(X + i));
        Ints sy = floorToInts(loadFloats(Y + i));
        const Ints inside = both(both(greater(sx, minusOne), greater(width, sx)),
                                 both(greater(sy, minusOne), greater(height, sy)));
        sx = both(sx, inside);  // (0, 0) outside the source
        sy = both(sy, inside);
        storeInts(luma + i, add(sx, multiply(sy, strideY)));
        if (chroma != nullptr) {
            const Ints rowStart = multiply(halve(sy), strideUV);
            storeOddLanes(chroma + i / 2, add(kSemiPlanar ? sx : halve(sx), rowStart));
        }
    }
    return whole;
}

}  // namespace

int32_t storePositionRunVectors(const MapWriter& m, ChromaLayout layout, int32_t y, int32_t x0, int32_t count,
                                const float* X, const float* Y) {
    return layout == ChromaLayout::SemiPlanar ? storeRun<true>(m, y, x0, count, X, Y)
                                              : storeRun<false>(m, y, x0, count, X, Y);
}

}  // namespace WRP_SIMD_NAMESPACE
}  // namespace wrp

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
