// Row-chord stretch (modes 6-8): every output row samples one source row and
// spreads the chord that the fisheye circle cuts from it across the whole
// output width. Output rows are the source rows rescaled to the output height
// and drawn toward the centre by zoom. A row that lies outside the zoomed
// circle has no chord: its half chord is the square root of a negative
// number, a NaN, so every pixel of it stores source position (0, 0).
#include <cmath>
#include <cstdint>

#include "core/map_entry.h"
#include "generators.h"

namespace wrp {

template <ChromaLayout Layout>
void buildRowChordMaps(const MapGeometry& ctx, SimdLevel level) {
    const MapWriter m(ctx, level);
    // Output pixels per source pixel. Positions are divided by these float32
    // ratios; multiplying by the inverse ratio would round differently.
    const float widthRatio = static_cast<float>(ctx.dstWidth) / static_cast<float>(ctx.srcWidth);
    const float heightRatio = static_cast<float>(ctx.dstHeight) / static_cast<float>(ctx.srcHeight);
    const float radius = static_cast<float>(ctx.radius);
    const float radiusSquared = radius * radius;
    const float cx = static_cast<float>(ctx.centerX);
    const float cy = static_cast<float>(ctx.centerY);
    const float zoom = ctx.zoom;
    constexpr int32_t kRun = 256;  // positions formed on the stack, then stored
    float X[kRun];
    float Y[kRun];

    for (int32_t y = 0; y < ctx.dstHeight; ++y) {
        const float v = static_cast<float>(y) / heightRatio;  // source units
        const float belowCentre = v - cy;
        const float halfChordSquared = radiusSquared - ((belowCentre * belowCentre) * zoom) * zoom;
        const float halfChord = static_cast<float>(std::sqrt(static_cast<double>(halfChordSquared)));
        const float rowY = cy - (cy - v) * zoom;
        for (int32_t x0 = 0; x0 < ctx.dstWidth; x0 += kRun) {
            const int32_t count = ctx.dstWidth - x0 < kRun ? ctx.dstWidth - x0 : kRun;
            for (int32_t i = 0; i < count; ++i) {
                const float u = static_cast<float>(x0 + i) / widthRatio;
                // The column's distance left of the centre, spread onto the
                // chord; each step rounds to float32 in this order.
                const float leftOfCentre = (((cx - u) * halfChord) * zoom) / radius;
                X[i] = cx - leftOfCentre;
                Y[i] = rowY;
            }
            storePositionRun<Layout>(m, y, x0, count, X, Y);
        }
    }
}

template void buildRowChordMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildRowChordMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);

}  // namespace wrp
