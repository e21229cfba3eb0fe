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

inline Rows gatheredRows(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d) {
    uint16_t top[8], bottom[8];
    for (int i = 0; i < 8; ++i) {
        const uint8_t* q = p + d[i];
        std::memcpy(&top[i], q, 2);
        std::memcpy(&bottom[i], q + inStride, 2);
    }
    return {load16(top), load16(bottom)};
}

inline void blend8(const Rows& rows, const uint32_t* weights, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blend4(_mm_unpacklo_epi8(rows.top, zero), _mm_unpacklo_epi8(rows.bottom, zero),
                               load16(weights));
    const __m128i high = blend4(_mm_unpackhi_epi8(rows.top, zero), _mm_unpackhi_epi8(rows.bottom, zero),
                                load16(weights + 4));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(_mm_packs_epi32(low, high), zero));
}

#if WRP_SIMD_LEVEL == 3
// The same blends over a whole block in 256-bit registers: the low lane
// holds samples 0-3 and 8-11, the high lane 4-7 and 12-15 after the
// unpacking, so the weights are put in that order.
template <int Lane>
inline __m256i weightPairs256(__m256i packed) {
    constexpr int order = Lane == 0 ? _MM_SHUFFLE(2, 2, 0, 0) : _MM_SHUFFLE(3, 3, 1, 1);
    const __m256i both = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(packed, order), order);
    return _mm256_add_epi16(_mm256_xor_si256(both, _mm256_set1_epi32(0x0000FFFF)), _mm256_set1_epi32(1025));
}

inline __m256i blend8(__m256i top, __m256i bottom, __m256i packed) {
    const __m256i wx = weightPairs256<0>(packed), wy = weightPairs256<1>(packed);
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(top, wx), eight), 4);
    const __m256i b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(bottom, wx), eight), 4);
    const __m256i tb = _mm256_or_si256(t, _mm256_slli_epi32(b, 16));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(tb, wy), _mm256_set1_epi32(32768)), 16);
}

inline __m256i both(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

inline void blendBlock(const BilinearBlock& b) {
    const uint16_t* d = b.offsets;
    const Rows first = b.head.window[0] != kNoWindow ? windowRows(b.source, b.inStride, d, b.head.window[0])
                                                     : gatheredRows(b.source, b.inStride, d);
    const Rows second = b.head.window[1] != kNoWindow
                            ? windowRows(b.source, b.inStride, d + 8, b.head.window[1])
                            : gatheredRows(b.source, b.inStride, d + 8);
    const __m256i top = both(first.top, second.top), bottom = both(first.bottom, second.bottom);
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.weights));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.weights + 8));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = blend8(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero),
                               _mm256_permute2x128_si256(w0, w1, 0x20));
    const __m256i high = blend8(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero),
                                _mm256_permute2x128_si256(w0, w1, 0x31));
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(low, high), zero);
    const __m256i ordered = _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.out), _mm256_castsi256_si128(ordered));
    b.done = true;
}
#else
inline void blendBlock(const BilinearBlock& b) {
    for (int32_t h = 0; h < 2; ++h) {
        const uint16_t window = b.head.window[h];
        const uint16_t* d = b.offsets + 8 * h;
        const Rows rows =
            window != kNoWindow ? windowRows(b.source, b.inStride, d, window) : gatheredRows(b.source, b.inStride, d);
        blend8(rows, b.weights + 8 * h, b.out + 8 * h);
    }
    b.done = true;
}
#endif

}  // namespace

void WRP_SIMD_FORM(copyPlaneBilinearCompact)(const CompactBilinearRows& map, const uint8_t* in,
                                             std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride,
                                             uint8_t fill) {
    const std::ptrdiff_t blocksPerRow = bilinearBlocksOf(map.width);
    for (int32_t y = 0; y < map.rows; ++y, out += outStride) {
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
        copyBilinearCompactRow(map.blocks + y * blocksPerRow, map.offsets + y * blocksPerRow * kBilinearBlock,
                               map.entries + first, map.weights + first, map.width, in, inStride, out, fill,
                               blendBlock);
    }
}

}  // namespace wrp
