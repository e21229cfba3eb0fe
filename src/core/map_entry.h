// The map-entry rule: the one place where a real source position becomes a
// luma entry and, under the bottom-right pixel of each 2x2 block, a chroma
// entry. Every generator stores through storePosition / storeSample.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/cpu.h"
#include "core/map_geometry.h"

namespace wrp {

// floor() of a float32 position taken in double, converted to int32 by
// truncation. A NaN or a value outside the int32 range becomes INT32_MIN,
// written out because a plain cast of such a value is undefined behaviour.
inline int32_t floorToInt32(float position) {
    const double p = static_cast<double>(position);
    // floor(p) fits int32 exactly when p lies in [-2^31, 2^31); NaN fails too.
    if (!(p >= -2147483648.0 && p < 2147483648.0)) return INT32_MIN;
    // Truncation toward zero, one step down for negative non-integers: the
    // value of floor() without a library call per sample.
    int64_t floored = static_cast<int64_t>(p);
    if (static_cast<double>(floored) > p) --floored;
    return static_cast<int32_t>(floored);
}

// The part of the geometry the rule needs, gathered once per generator run,
// and the instruction set its runs are stored with.
struct MapWriter {
    int32_t* lumaMap;
    int32_t* chromaMap;
    int32_t dstWidth;
    int32_t chromaWidth;  // dstWidth / 2 entries per chroma row
    int32_t srcWidth, srcHeight;
    int32_t srcStrideY, srcStrideUV;
    SimdLevel level;

    MapWriter(const MapGeometry& ctx, SimdLevel simd)
        : lumaMap(ctx.lumaMap),
          chromaMap(ctx.chromaMap),
          dstWidth(ctx.dstWidth),
          chromaWidth(ctx.dstWidth / 2),
          srcWidth(ctx.srcWidth),
          srcHeight(ctx.srcHeight),
          srcStrideY(ctx.srcStrideY),
          srcStrideUV(ctx.srcStrideUV),
          level(simd) {}
};

// Chroma entry of a source sample that passed the range test (sx, sy >= 0,
// so the halvings are shifts).
template <ChromaLayout Layout>
inline int32_t chromaOffset(int32_t sx, int32_t sy, int32_t srcStrideUV) {
    static_assert(Layout == ChromaLayout::Planar || Layout == ChromaLayout::SemiPlanar,
                  "maps are built for a planar or a semi-planar layout");
    if (Layout == ChromaLayout::Planar) return (sx >> 1) + (sy >> 1) * srcStrideUV;
    return sx + (sy >> 1) * srcStrideUV;
}

// Stores source sample (sx, sy) for output pixel (x, y). Samples outside the
// source frame become (0, 0). Initialisation has checked that every offset
// this can form fits int32.
template <ChromaLayout Layout>
inline void storeSample(const MapWriter& m, int32_t x, int32_t y, int32_t sx, int32_t sy) {
    if (sy >= m.srcHeight || sy < 0 || sx >= m.srcWidth || sx < 0) {
        sx = 0;
        sy = 0;
    }
    m.lumaMap[static_cast<std::ptrdiff_t>(y) * m.dstWidth + x] = sx + sy * m.srcStrideY;
    if ((x & y & 1) != 0) {
        m.chromaMap[static_cast<std::ptrdiff_t>(y >> 1) * m.chromaWidth + (x >> 1)] =
            chromaOffset<Layout>(sx, sy, m.srcStrideUV);
    }
}

// Stores the real source position (X, Y) for output pixel (x, y).
template <ChromaLayout Layout>
inline void storePosition(const MapWriter& m, int32_t x, int32_t y, float X, float Y) {
    storeSample<Layout>(m, x, y, floorToInt32(X), floorToInt32(Y));
}

// Stores the real source positions (X[i], Y[i]) of output pixels (x0 + i, y),
// 0 <= i < count, each exactly as storePosition does, whole vectors at a time
// at the writer's level.
template <ChromaLayout Layout>
void storePositionRun(const MapWriter& m, int32_t y, int32_t x0, int32_t count, const float* X,
                      const float* Y);

// True when every luma offset sx + sy*srcStrideY and every chroma offset of
// `layout` with 0 <= sx < srcWidth, 0 <= sy < srcHeight fits int32.
bool sourceOffsetsFitInt32(const MapGeometry& ctx, ChromaLayout layout);

}  // namespace wrp
