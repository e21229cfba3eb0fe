// The vectors of the bilinear dense runs (kernels_bilinear.cpp) at NEON,
// eight output samples at a time: 16 x 16 -> 32-bit multiplies and
// multiply-accumulates, then rounding narrowing shifts, (v + 8) >> 4 and
// (v + 32768) >> 16, which give exactly the C form's values (blend();
// the blend is kernels_bilinear_lanes_neon.h's).
#include <arm_neon.h>

#include <cstring>

#include "core/kernels_bilinear_lanes_neon.h"
#include "core/kernels_bilinear_simd.h"

namespace wrp {

namespace {

inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int32_t bilinearPlaneVectors_NEON(const int32_t* entry, const uint32_t* weights, int32_t count,
                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const uint16x8_t lowByte = vdupq_n_u16(0xFF);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        uint16_t top[8], bottom[8];  // p00 | p01 << 8, p10 | p11 << 8
        for (int i = 0; i < 8; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load16(p);
            bottom[i] = load16(p + inStride);
        }
        const uint16x8_t t = vld1q_u16(top), b = vld1q_u16(bottom);
        // The weights wx | wy << 16 of eight samples as wx and wy lanes.
        const uint16x8_t w0 = vreinterpretq_u16_u32(vld1q_u32(weights + x));
        const uint16x8_t w1 = vreinterpretq_u16_u32(vld1q_u32(weights + x + 4));
        const uint8x8_t bytes = blend8(vandq_u16(t, lowByte), vshrq_n_u16(t, 8), vandq_u16(b, lowByte),
                                       vshrq_n_u16(b, 8), vuzp1q_u16(w0, w1), vuzp2q_u16(w0, w1));
        vst1_u8(out + x, bytes);
    }
    return x;
}

// Four samples of interleaved pairs at a time: each neighbourhood row is the
// four bytes U0 V0 U1 V1, so the even 16-bit lanes hold the left corners of
// both planes in output order and the odd ones the right corners; each
// sample's weights serve both of its bytes.
int32_t bilinearPairsVectors_NEON(const int32_t* entry, const uint32_t* weights, int32_t count,
                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        uint32_t top[4], bottom[4];
        for (int i = 0; i < 4; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load32(p);
            bottom[i] = load32(p + inStride);
        }
        const uint16x8_t t = vreinterpretq_u16_u32(vld1q_u32(top));
        const uint16x8_t b = vreinterpretq_u16_u32(vld1q_u32(bottom));
        const auto widen = [](uint16x8_t pairs) {
            return vmovl_u8(vget_low_u8(vreinterpretq_u8_u16(pairs)));
        };
        const uint16x8_t w = vreinterpretq_u16_u32(vld1q_u32(weights + x));
        const uint8x8_t bytes =
            blend8(widen(vuzp1q_u16(t, t)), widen(vuzp2q_u16(t, t)), widen(vuzp1q_u16(b, b)),
                   widen(vuzp2q_u16(b, b)), vtrn1q_u16(w, w), vtrn2q_u16(w, w));
        vst1_u8(out + 2 * x, bytes);
    }
    return x;
}

}  // namespace wrp
