// The blend of eight bilinear samples at NEON, which the bilinear bodies
// share (kernels_bilinear_neon.cpp, kernels_bilinear_compact_neon.cpp):
// 16 x 16 -> 32-bit multiply-accumulates and rounding narrowing shifts,
// (v + 8) >> 4 and (v + 32768) >> 16, which give exactly blendBytes()' values.
// Internal linkage only; aarch64 builds only.
#pragma once

#include <arm_neon.h>

#include "core/kernels_bilinear.h"

namespace wrp {
namespace {

// p0 * (1024 - w) + p1 * w, rounded to 1/64 of a level (`Shift` 4), or to a
// level (16) for the vertical blend.
template <int Shift>
inline uint16x8_t blendPairs(uint16x8_t p0, uint16x8_t p1, uint16x8_t w) {
    const uint16x8_t rest = vsubq_u16(vdupq_n_u16(static_cast<uint16_t>(kBilinearWeightOne)), w);
    const uint32x4_t low =
        vmlal_u16(vmull_u16(vget_low_u16(p0), vget_low_u16(rest)), vget_low_u16(p1), vget_low_u16(w));
    const uint32x4_t high = vmlal_high_u16(vmull_high_u16(p0, rest), p1, w);
    return vcombine_u16(vrshrn_n_u32(low, Shift), vrshrn_n_u32(high, Shift));
}

// Eight samples from their neighbourhoods' four corners and their weights.
inline uint8x8_t blend8(uint16x8_t p00, uint16x8_t p01, uint16x8_t p10, uint16x8_t p11, uint16x8_t wx,
                        uint16x8_t wy) {
    const uint16x8_t top = blendPairs<4>(p00, p01, wx), bottom = blendPairs<4>(p10, p11, wx);
    return vmovn_u16(blendPairs<16>(top, bottom, wy));
}

}  // namespace
}  // namespace wrp
