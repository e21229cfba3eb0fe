// The compact bilinear kernel's vectors (kernels_bilinear_compact.cpp),
// built by kernels_bilinear_compact_sse41.cpp and _avx2.cpp (a block of 16
// blended in 256-bit registers): eight
// samples whose head names a window take their neighbourhoods' top rows
// from one 16-byte load and one byte shuffle (pshufb) and their bottom rows
// from the load a stride on, with no load per sample; the others gather
// from their offsets. The blends are kernels_bilinear_lanes.h's, which give
// blendBytes()' values.
#include <immintrin.h>

#include "core/kernels_bilinear_compact_simd.h"
#include "core/kernels_bilinear_lanes.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Eight neighbourhood rows as the byte pairs (p0, p1): from a window, or gathered.
struct Rows {
    __m128i top, bottom;
};

inline Rows windowRows(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d, uint16_t window) {
    const __m128i starts = _mm_sub_epi16(load16(d), _mm_set1_epi16(static_cast<short>(window)));
    const __m128i firsts = _mm_packus_epi16(starts, starts);  // 0 .. 14 in the low 8 bytes
    const __m128i pairs = _mm_unpacklo_epi8(firsts, _mm_add_epi8(firsts, _mm_set1_epi8(1)));
    const uint8_t* w = p + window;
    return {_mm_shuffle_epi8(load16(w), pairs), _mm_shuffle_epi8(load16(w + inStride), pairs)};
}

inline int pairAt(const uint8_t* q) {
    uint16_t v;
    std::memcpy(&v, q, 2);
    return v;
}

// Lane I of both rows from the neighbourhood at p + d[I].
template <int I>
inline void gatherLane(Rows& rows, const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d) {
    rows.top = _mm_insert_epi16(rows.top, pairAt(p + d[I]), I);
    rows.bottom = _mm_insert_epi16(rows.bottom, pairAt(p + d[I] + inStride), I);
}

// Put together in registers: 16-bit stores and a 16-byte load of them
// would stall store forwarding.
inline Rows gatheredRows(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d) {
    Rows rows{_mm_cvtsi32_si128(pairAt(p + d[0])), _mm_cvtsi32_si128(pairAt(p + d[0] + inStride))};
    gatherLane<1>(rows, p, inStride, d);
    gatherLane<2>(rows, p, inStride, d);
    gatherLane<3>(rows, p, inStride, d);
    gatherLane<4>(rows, p, inStride, d);
    gatherLane<5>(rows, p, inStride, d);
    gatherLane<6>(rows, p, inStride, d);
    gatherLane<7>(rows, p, inStride, d);
    return rows;
}

#if WRP_SIMD_LEVEL == 3
// The blends over a whole block in 256-bit registers, 8 samples a register.

// (1024 - w, w) in each 32-bit lane from its 16-bit weight at `Lane` (0:
// wx, 1: wy), the weight doubled by one byte shuffle: ~w + 1025 is 1024 - w.
template <int Lane>
inline __m256i weightPairs256(__m256i packed) {
    constexpr char a = Lane == 0 ? 0 : 2, b = a + 1;
    const __m256i twice = _mm256_setr_epi8(a, b, a, b, a + 4, b + 4, a + 4, b + 4, a + 8, b + 8, a + 8, b + 8,
                                           a + 12, b + 12, a + 12, b + 12, a, b, a, b, a + 4, b + 4, a + 4, b + 4,
                                           a + 8, b + 8, a + 8, b + 8, a + 12, b + 12, a + 12, b + 12);
    const __m256i both = _mm256_shuffle_epi8(packed, twice);
    return _mm256_add_epi16(_mm256_xor_si256(both, _mm256_set1_epi32(0x0000FFFF)), _mm256_set1_epi32(1025));
}

// The weights of 8 samples as the blends take them, prepared once for every plane.
struct WeightPairs {
    __m256i x, y;
};
inline WeightPairs weightPairsOf(__m256i packed) { return {weightPairs256<0>(packed), weightPairs256<1>(packed)}; }

inline __m256i blend8(__m256i top, __m256i bottom, const WeightPairs& w) {
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(top, w.x), eight), 4);
    const __m256i b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(bottom, w.x), eight), 4);
    const __m256i tb = _mm256_or_si256(t, _mm256_slli_epi32(b, 16));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(tb, w.y), _mm256_set1_epi32(32768)), 16);
}

inline Rows halfRows(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d, uint16_t window) {
    return window != kNoWindow ? windowRows(p, inStride, d, window) : gatheredRows(p, inStride, d);
}

inline void blendBlock(const BilinearBlock& b) {
    // Each half's 8 pairs widened to 16 bits fill a register in sample
    // order, the order of its weights.
    const WeightPairs first = weightPairsOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.weights)));
    const WeightPairs second = weightPairsOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.weights + 8)));
    for (int32_t p = 0; p < b.planes; ++p) {
        const Rows low = halfRows(b.source[p], b.inStride, b.offsets, b.head.window[0]);
        const Rows high = halfRows(b.source[p], b.inStride, b.offsets + 8, b.head.window[1]);
        const __m256i samples0to7 = blend8(_mm256_cvtepu8_epi16(low.top), _mm256_cvtepu8_epi16(low.bottom), first);
        const __m256i samples8to15 =
            blend8(_mm256_cvtepu8_epi16(high.top), _mm256_cvtepu8_epi16(high.bottom), second);
        // 16-bit samples 0-3, 8-11 | 4-7, 12-15, put in order, then bytes.
        const __m256i words =
            _mm256_permute4x64_epi64(_mm256_packs_epi32(samples0to7, samples8to15), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b.out[p]), bytes);
    }
    b.done = true;
}
#else
inline void blend8(const Rows& rows, __m128i w0, __m128i w1, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blend4(_mm_unpacklo_epi8(rows.top, zero), _mm_unpacklo_epi8(rows.bottom, zero), w0);
    const __m128i high = blend4(_mm_unpackhi_epi8(rows.top, zero), _mm_unpackhi_epi8(rows.bottom, zero), w1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(_mm_packs_epi32(low, high), zero));
}

inline void blendBlock(const BilinearBlock& b) {
    for (int32_t h = 0; h < 2; ++h) {
        const uint16_t window = b.head.window[h];
        const uint16_t* d = b.offsets + 8 * h;
        const __m128i w0 = load16(b.weights + 8 * h), w1 = load16(b.weights + 8 * h + 4);
        for (int32_t p = 0; p < b.planes; ++p) {
            const Rows rows = window != kNoWindow ? windowRows(b.source[p], b.inStride, d, window)
                                                  : gatheredRows(b.source[p], b.inStride, d);
            blend8(rows, w0, w1, b.out[p] + 8 * h);
        }
    }
    b.done = true;
}
#endif

}  // namespace

void WRP_SIMD_FORM(copyPlanesBilinearCompact)(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                              std::ptrdiff_t inStride, std::ptrdiff_t outStride) {
    copyBilinearCompactRows(map, planes, inStride, outStride, blendBlock);
}

}  // namespace wrp
