// The compact kernels' windows (kernels_compact.cpp), built by
// kernels_compact_sse41.cpp, kernels_compact_avx2.cpp and kernels_compact_neon.cpp:
// a half whose head names a window is one 16-byte load and one byte shuffle
// (pshufb; NEON's tbl), its
// indices the offsets less the window's start; at AVX2 a block whose halves
// both have one is a single 32-byte shuffle. The rest as in the C form.
#if WRP_SIMD_LEVEL == 4
#  include <arm_neon.h>
#else
#  include <immintrin.h>
#endif

#include "core/kernels_compact_build.h"
#include "core/kernels_compact_rows.h"
#include "core/kernels_compact_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

// The 16 offsets of a half as indices into its window (0 .. 15: narrowing
// loses nothing), the window's bytes they name, and their store.
#if WRP_SIMD_LEVEL == 4
using Bytes = uint8x16_t;

inline Bytes halfIndices(const uint16_t* d, uint16_t window) {
    const uint16x8_t start = vdupq_n_u16(window);
    return vcombine_u8(vmovn_u16(vsubq_u16(vld1q_u16(d), start)), vmovn_u16(vsubq_u16(vld1q_u16(d + 8), start)));
}

inline Bytes halfBytes(const uint8_t* p, uint16_t window, Bytes indices) {
    return vqtbl1q_u8(vld1q_u8(p + window), indices);
}

inline void store16(uint8_t* out, Bytes bytes) { vst1q_u8(out, bytes); }
#else
using Bytes = __m128i;

inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

inline Bytes halfIndices(const uint16_t* d, uint16_t window) {
    const __m128i start = _mm_set1_epi16(static_cast<short>(window));
    return _mm_packus_epi16(_mm_sub_epi16(load16(d), start), _mm_sub_epi16(load16(d + 8), start));
}

inline Bytes halfBytes(const uint8_t* p, uint16_t window, Bytes indices) {
    return _mm_shuffle_epi8(load16(p + window), indices);
}

inline void store16(uint8_t* out, Bytes bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes); }
#endif

#if WRP_SIMD_LEVEL == 3
// Both halves: window 0 in the low lane, window 1 in the high one (pshufb
// stays within lanes), the packed indices put back in order.
inline __m256i blockIndices(const uint16_t* d, const CompactBlock& k) {
    const __m256i low = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)),
                                         _mm256_set1_epi16(static_cast<short>(k.window[0])));
    const __m256i high = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 16)),
                                          _mm256_set1_epi16(static_cast<short>(k.window[1])));
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
}

inline __m256i blockBytes(const uint8_t* p, const CompactBlock& k, __m256i indices) {
    const __m256i windows =
        _mm256_inserti128_si256(_mm256_castsi128_si256(load16(p + k.window[0])), load16(p + k.window[1]), 1);
    return _mm256_shuffle_epi8(windows, indices);
}

inline void store32(uint8_t* out, __m256i bytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
}

inline bool bothWindowed(const CompactBlock& k) {
    return (k.window[0] != kNoWindow) & (k.window[1] != kNoWindow);
}
#endif

struct WindowedPlane : CompactPlane {
    void block(int32_t x, const CompactBlock& k, const uint8_t* p, const uint16_t* d) const {
#if WRP_SIMD_LEVEL == 3
        if (bothWindowed(k)) return store32(out + x, blockBytes(p, k, blockIndices(d, k)));
#endif
        for (int32_t h = 0; h < 2; ++h) {
            const int32_t at = x + h * kCompactHalf;
            const uint16_t* half = d + h * kCompactHalf;
            const uint16_t window = k.window[h];
            if (window != kNoWindow) {
                store16(out + at, halfBytes(p, window, halfIndices(half, window)));
            } else {
                store64(out + at, gather8(p, half));
                store64(out + at + kBlock, gather8(p, half + kBlock));
            }
        }
    }
};

struct WindowedPlanePair : CompactPlanePair {
    void block(int32_t x, const CompactBlock& k, const uint8_t*, const uint16_t* d) const {
        const uint8_t* pu = u.in + k.base;
        const uint8_t* pv = v.in + k.base;
#if WRP_SIMD_LEVEL == 3
        if (bothWindowed(k)) {
            const __m256i indices = blockIndices(d, k);
            store32(u.out + x, blockBytes(pu, k, indices));
            store32(v.out + x, blockBytes(pv, k, indices));
            return;
        }
#endif
        for (int32_t h = 0; h < 2; ++h) {
            const int32_t at = x + h * kCompactHalf;
            const uint16_t* half = d + h * kCompactHalf;
            const uint16_t window = k.window[h];
            if (window != kNoWindow) {
                const Bytes indices = halfIndices(half, window);
                store16(u.out + at, halfBytes(pu, window, indices));
                store16(v.out + at, halfBytes(pv, window, indices));
            } else {
                for (int32_t i = 0; i < kCompactHalf; i += kBlock) {
                    uint16_t copy[kBlock];
                    std::memcpy(copy, half + i, sizeof copy);
                    store64(u.out + at + i, gather8(pu, copy));
                    store64(v.out + at + i, gather8(pv, copy));
                }
            }
        }
    }
};

}  // namespace

void WRP_SIMD_FORM(copyPlaneNearestCompact)(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                                            std::ptrdiff_t outStride, uint8_t fill) {
    copyCompactRows(map, in, [&](int32_t y) { return WindowedPlane{{in, out + y * outStride, fill}}; });
}

void WRP_SIMD_FORM(copyPlanePairNearestCompact)(const CompactMapRows& map, const uint8_t* inU,
                                                const uint8_t* inV, uint8_t* outU, uint8_t* outV,
                                                std::ptrdiff_t outStride, uint8_t fillU, uint8_t fillV) {
    copyCompactRows(map, inU, [&](int32_t y) {
        return WindowedPlanePair{{{inU, outU + y * outStride, fillU}, {inV, outV + y * outStride, fillV}}};
    });
}

void WRP_SIMD_FORM(compactRows)(const int32_t* entries, int32_t width, const SourceRows& source, bool bilinear,
                                bool pairs, CompactBlock* blocks, uint16_t* offsets) {
    buildCompactRow(entries, width, source, bilinear, pairs, blocks, offsets);
}

}  // namespace wrp
