// The sharper kernels' rows of 8-bit samples at NEON (kernels_sharp_simd.h),
// one pixel at a time: each row of the window widened to 16 bits and
// multiplied by its weight into 32-bit columns (vmlal_n_s16), the columns
// rounded to 1/64 of a level and narrowed to 16 bits (which hold them: see
// narrowSample in kernels_sharp.cpp), then weighed across (pairs split into
// their two samples first). The C form's arithmetic, so the same bytes.
#include <arm_neon.h>

#include <cstring>

#include "core/kernels_sharp_simd.h"

namespace wrp {

namespace {

inline uint64_t loadBytes(const uint8_t* p, int32_t count) {
    uint64_t v = 0;
    std::memcpy(&v, p, static_cast<std::size_t>(count));  // little-endian: the first byte lowest
    return v;
}

// Columns `From` .. `From` + 7 of each row (RowBytes in all, none read beyond).
template <int RowBytes, int From>
inline void addColumns(const uint8_t* row, int16_t weight, int32x4_t& low, int32x4_t& high) {
    constexpr int count = RowBytes - From < 8 ? RowBytes - From : 8;
    const int16x8_t v = vreinterpretq_s16_u16(vmovl_u8(vcreate_u8(loadBytes(row + From, count))));
    low = vmlal_n_s16(low, vget_low_s16(v), weight);
    if (count > 4) high = vmlal_n_s16(high, vget_high_s16(v), weight);
}

inline int16x4_t roundColumns(int32x4_t c) {
    constexpr int shift = kSharpNarrowBits - kSharpColumnBits;
    return vqmovn_s32(vshrq_n_s32(vaddq_s32(c, vdupq_n_s32(1 << (shift - 1))), shift));
}

inline uint8_t roundRow(int32_t sum) {
    constexpr int shift = kSharpNarrowBits + kSharpColumnBits;
    const int32_t value = (sum + (1 << (shift - 1))) >> shift;
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline int32_t across(int16x8_t h, int16x8_t wx) {
    return vaddvq_s32(vmlal_high_s16(vmull_s16(vget_low_s16(h), vget_low_s16(wx)), h, wx));
}

template <int Radius, int Count>
int32_t sharpRow(const int32_t* entries, const uint32_t* weights, int32_t count, const SharpKernel& kernel,
                 const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    constexpr int taps = 2 * Radius, rowBytes = taps * Count;
    return eachSharpPixel<Radius>(
        entries, weights, count, Count, inStride, in, out,
        [&](const uint8_t* first, uint32_t w, uint8_t* pixel) {
            const int16_t* wy = kernel.narrow[w >> 16];
            const int16x8_t wx = vld1q_s16(kernel.narrow[w & 0xFFFFu]);
            int32x4_t c0 = vdupq_n_s32(0), c1 = c0, c2 = c0, unused = c0;  // byte columns 0-3, 4-7, 8-11
            for (int j = 0; j < taps; ++j) {
                const uint8_t* row = first + j * inStride;
                addColumns<rowBytes, 0>(row, wy[j], c0, c1);
                if (rowBytes > 8) addColumns<rowBytes, 8>(row, wy[j], c2, unused);
            }
            const int16x4_t zero = vdup_n_s16(0);
            const int16x8_t h01 = vcombine_s16(roundColumns(c0), rowBytes > 4 ? roundColumns(c1) : zero);
            if (Count == 1) {
                pixel[0] = roundRow(across(h01, wx));
                return;
            }
            // U0 V0 U1 V1 ... as U0 U1 ... and V0 V1 ...
            const int16x8x2_t uv = vuzpq_s16(h01, vcombine_s16(rowBytes > 8 ? roundColumns(c2) : zero, zero));
            pixel[0] = roundRow(across(uv.val[0], wx));
            pixel[1] = roundRow(across(uv.val[1], wx));
        });
}

}  // namespace

int32_t sharpPlaneRow_NEON(const int32_t* entries, const uint32_t* weights, int32_t count,
                           const SharpKernel& kernel, const uint8_t* in, std::ptrdiff_t inStride,
                           uint8_t* out) {
    if (kernel.radius == 2) return sharpRow<2, 1>(entries, weights, count, kernel, in, inStride, out);
    return sharpRow<3, 1>(entries, weights, count, kernel, in, inStride, out);
}

int32_t sharpPairsRow_NEON(const int32_t* entries, const uint32_t* weights, int32_t count,
                           const SharpKernel& kernel, const uint8_t* in, std::ptrdiff_t inStride,
                           uint8_t* out) {
    if (kernel.radius == 2) return sharpRow<2, 2>(entries, weights, count, kernel, in, inStride, out);
    return sharpRow<3, 2>(entries, weights, count, kernel, in, inStride, out);
}

}  // namespace wrp
