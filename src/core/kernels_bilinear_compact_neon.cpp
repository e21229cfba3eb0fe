// The compact bilinear kernel at NEON (kernels_bilinear_compact.cpp), its
// own body as kernels_bilinear_neon.cpp is: eight samples whose head names a
// window take their neighbourhoods' corners from one 16-byte load a row and
// two table lookups (tbl), the others gather from their offsets; the blends
// are 16 x 16 -> 32-bit multiply-accumulates and rounding narrowing shifts,
// (v + 8) >> 4 and (v + 32768) >> 16 (kernels_bilinear_lanes_neon.h), which give
// exactly blendBytes()' values.
#include <arm_neon.h>

#include <cstring>

#include "core/kernels_bilinear_compact_simd.h"
#include "core/kernels_bilinear_lanes_neon.h"

namespace wrp {

namespace {

// Eight neighbourhoods' corners, each a lane of 16 bits.
struct Corners {
    uint16x8_t p00, p01, p10, p11;
};

inline Corners windowCorners(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d, uint16_t window) {
    const uint8x8_t left = vmovn_u16(vsubq_u16(vld1q_u16(d), vdupq_n_u16(window)));  // 0 .. 14
    const uint8x8_t right = vadd_u8(left, vdup_n_u8(1));
    const uint8x16_t top = vld1q_u8(p + window), bottom = vld1q_u8(p + window + inStride);
    return {vmovl_u8(vqtbl1_u8(top, left)), vmovl_u8(vqtbl1_u8(top, right)), vmovl_u8(vqtbl1_u8(bottom, left)),
            vmovl_u8(vqtbl1_u8(bottom, right))};
}

inline Corners gatheredCorners(const uint8_t* p, std::ptrdiff_t inStride, const uint16_t* d) {
    uint16_t top[8], bottom[8];  // p00 | p01 << 8, p10 | p11 << 8
    for (int i = 0; i < 8; ++i) {
        std::memcpy(&top[i], p + d[i], 2);
        std::memcpy(&bottom[i], p + d[i] + inStride, 2);
    }
    const uint16x8_t t = vld1q_u16(top), b = vld1q_u16(bottom), lowByte = vdupq_n_u16(0xFF);
    return {vandq_u16(t, lowByte), vshrq_n_u16(t, 8), vandq_u16(b, lowByte), vshrq_n_u16(b, 8)};
}

inline void blendBlock(const BilinearBlock& b) {
    for (int32_t h = 0; h < 2; ++h) {
        const uint16_t window = b.head.window[h];
        const uint16_t* d = b.offsets + 8 * h;
        // The weights wx | wy << 16 of eight samples as wx and wy lanes, for every plane.
        const uint16x8_t w0 = vreinterpretq_u16_u32(vld1q_u32(b.weights + 8 * h));
        const uint16x8_t w1 = vreinterpretq_u16_u32(vld1q_u32(b.weights + 8 * h + 4));
        const uint16x8_t wx = vuzp1q_u16(w0, w1), wy = vuzp2q_u16(w0, w1);
        for (int32_t p = 0; p < b.planes; ++p) {
            const Corners c = window != kNoWindow ? windowCorners(b.source[p], b.inStride, d, window)
                                                  : gatheredCorners(b.source[p], b.inStride, d);
            vst1_u8(b.out[p] + 8 * h, blend8(c.p00, c.p01, c.p10, c.p11, wx, wy));
        }
    }
    b.done = true;
}

}  // namespace

void copyPlanesBilinearCompact_NEON(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                    std::ptrdiff_t inStride, std::ptrdiff_t outStride) {
    copyBilinearCompactRows(map, planes, inStride, outStride, blendBlock);
}

}  // namespace wrp
