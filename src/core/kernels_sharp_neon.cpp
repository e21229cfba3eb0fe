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

template <int Radius, int PixelBytes>
int32_t sharpRow(const int32_t* entries, const uint32_t* weights, int32_t count, const SharpKernel& kernel,
                 const PixelSamples& layout, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    constexpr int taps = 2 * Radius, rowBytes = taps * PixelBytes, groups = (rowBytes + 3) / 4;
    return eachSharpPixel<Radius>(
        entries, weights, count, PixelBytes, inStride, in, out,
        [&](const uint8_t* first, uint32_t w, uint8_t* pixel) {
            const int16_t* wy = kernel.narrow[w >> 16];
            const int16_t* wxs = kernel.narrow[w & 0xFFFFu];
            int32x4_t c[6];  // byte columns 0-3, 4-7, ... 20-23
            for (int32x4_t& group : c) group = vdupq_n_s32(0);
            for (int j = 0; j < taps; ++j) {
                const uint8_t* row = first + j * inStride;
                addColumns<rowBytes, 0>(row, wy[j], c[0], c[1]);
                if constexpr (rowBytes > 8) addColumns<rowBytes, 8>(row, wy[j], c[2], c[3]);
                if constexpr (rowBytes > 16) addColumns<rowBytes, 16>(row, wy[j], c[4], c[5]);
            }
            const int16x4_t zero = vdup_n_s16(0);
            const auto h = [&](int g) { return g < groups ? roundColumns(c[g]) : zero; };
            uint8_t bytes[4] = {};
            if constexpr (PixelBytes == 1) {
                bytes[0] = roundRow(across(vcombine_s16(h(0), h(1)), vld1q_s16(wxs)));
            } else if constexpr (PixelBytes == 2) {
                // U0 V0 U1 V1 ... as U0 U1 ... and V0 V1 ...
                const int16x8x2_t uv = vuzpq_s16(vcombine_s16(h(0), h(1)), vcombine_s16(h(2), zero));
                bytes[0] = roundRow(across(uv.val[0], vld1q_s16(wxs)));
                bytes[1] = roundRow(across(uv.val[1], vld1q_s16(wxs)));
            } else if constexpr (PixelBytes == 3) {
                // Across in scalars: a tap's three bytes straddle the groups of four columns.
                int16_t rounded[24];
                for (int g = 0; g < groups; ++g) vst1_s16(rounded + 4 * g, h(g));
                for (int b = 0; b < 3; ++b) {
                    int32_t sum = 0;
                    for (int t = 0; t < taps; ++t) sum += int32_t{wxs[t]} * rounded[3 * t + b];
                    bytes[b] = roundRow(sum);
                }
            } else {
                // A group is one tap's four bytes.
                int32x4_t sum = vdupq_n_s32(0);
                for (int t = 0; t < taps; ++t) sum = vmlal_n_s16(sum, h(t), wxs[t]);
                int32_t lanes[4];
                vst1q_s32(lanes, sum);
                for (int b = 0; b < 4; ++b) bytes[b] = roundRow(lanes[b]);
            }
            if (layout.count == PixelBytes) {
                std::memcpy(pixel, bytes, PixelBytes);
                return;
            }
            for (int32_t s = 0; s < layout.count; ++s) pixel[layout.offsets[s]] = bytes[layout.offsets[s]];
        });
}

}  // namespace

#define WRP_SHARP_ROW_FORM(name, pixelBytes)                                                              \
  int32_t name(const int32_t* entries, const uint32_t* weights, int32_t count, const SharpKernel& kernel, \
               const PixelSamples& layout, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {    \
    if (kernel.radius == 2)                                                                               \
      return sharpRow<2, pixelBytes>(entries, weights, count, kernel, layout, in, inStride, out);         \
    return sharpRow<3, pixelBytes>(entries, weights, count, kernel, layout, in, inStride, out);           \
  }
WRP_SHARP_ROW_FORM(sharpPlaneRow_NEON, 1)
WRP_SHARP_ROW_FORM(sharpPairsRow_NEON, 2)
WRP_SHARP_ROW_FORM(sharpTriplesRow_NEON, 3)
WRP_SHARP_ROW_FORM(sharpQuadsRow_NEON, 4)
#undef WRP_SHARP_ROW_FORM

}  // namespace wrp
