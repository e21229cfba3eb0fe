// What the full-turn and the double panoramas share: the ring depth and the
// polar sample, run over a band of output rows.
//
// A band is a run of output rows [yBegin, yEnd) whose column angles come from
// one function of x and whose row radii come from one function of y. The
// angle depends only on the column, so its sine and cosine are formed once
// per column (in chunks on the stack: generators allocate nothing) and
// reused down the band; each entry is the same as forming them per pixel.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/map_entry.h"

namespace wrp {

// Radial extent, in source pixels, that the rows of a panorama span.
inline float ringDepth(const MapGeometry& ctx) {
    return (static_cast<float>(ctx.radius) * ctx.zoom) * ctx.radialScale;
}

// Radius of a row: radius - n / rowDensity, all in float32.
inline float rowRadius(float radius, int32_t rowTerm, float rowDensity) {
    return radius - static_cast<float>(rowTerm) / rowDensity;
}

// Column angle ((pi/2 - k*step) + rotation) + quarterOffset, in this order.
inline float columnAngle(int32_t k, float step, float rotation) {
    return (1.5707964f - static_cast<float>(k) * step) + rotation;
}

template <ChromaLayout Layout, typename AngleOfColumn, typename RadiusOfRow>
void fillPolarBand(const MapGeometry& ctx, SimdLevel level, int32_t yBegin, int32_t yEnd,
                   AngleOfColumn angleOfColumn, RadiusOfRow radiusOfRow) {
    const MapWriter m(ctx, level);
    const float cx = static_cast<float>(ctx.centerX);
    const float cy = static_cast<float>(ctx.centerY);
    constexpr int32_t kChunk = 256;
    float sinTheta[kChunk];
    float cosTheta[kChunk];
    float X[kChunk];
    float Y[kChunk];
    for (int32_t x0 = 0; x0 < ctx.dstWidth; x0 += kChunk) {
        const int32_t count = ctx.dstWidth - x0 < kChunk ? ctx.dstWidth - x0 : kChunk;
        for (int32_t i = 0; i < count; ++i) {
            const double theta = static_cast<double>(angleOfColumn(x0 + i));
            sinTheta[i] = static_cast<float>(std::sin(theta));
            cosTheta[i] = static_cast<float>(std::cos(theta));
        }
        for (int32_t y = yBegin; y < yEnd; ++y) {
            const float r = radiusOfRow(y);
            // The polar sample of each pixel, from the rounded sine and cosine.
            for (int32_t i = 0; i < count; ++i) {
                Y[i] = cy - sinTheta[i] * r;
                X[i] = cosTheta[i] * r + cx;
            }
            storePositionRun<Layout>(m, y, x0, count, X, Y);
        }
    }
}

}  // namespace wrp
