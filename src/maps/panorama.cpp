// Full-turn panoramas (modes 0-2): each output column looks in one direction
// from the circle's centre, each row lies at one distance from it. The turn
// is cut into four quarters; k restarts at 0 in each and the quarter adds its
// base angle last, so the angle steps are uneven when W is not a multiple of 4.
//
// Modes 0 and 1 put the circle's edge at row 1 (row 0 lies 1/L outside it)
// and move inward; mode 2 runs the other way with row H-1 lying 1/L inside.
#include <cstdint>

#include "generators.h"
#include "polar.h"

namespace wrp {

namespace {

template <ChromaLayout Layout, typename RowTerm>
void buildFullTurn(const MapGeometry& ctx, SimdLevel level, RowTerm rowTerm) {
    const int32_t W = ctx.dstWidth;
    const int32_t H = ctx.dstHeight;
    if (W <= 0 || H <= 0) return;

    const float step = 6.2831855f / static_cast<float>(W);
    const float rowDensity = static_cast<float>(H) / ringDepth(ctx);
    const int32_t q1 = W / 4;
    const int32_t q2 = W / 2;
    const int32_t q3 = static_cast<int32_t>((3 * static_cast<int64_t>(W)) / 4);
    const float rotation = ctx.rotation;
    const float radius = static_cast<float>(ctx.radius);

    auto angleOfColumn = [=](int32_t x) {
        if (x < q1) return columnAngle(x, step, rotation) + 4.712389f;
        if (x < q2) return columnAngle(x - q1, step, rotation) + 3.1415927f;
        if (x < q3) return columnAngle(x - q2, step, rotation) + 1.5707964f;
        return columnAngle(x - q3, step, rotation);
    };
    auto radiusOfRow = [=](int32_t y) { return rowRadius(radius, rowTerm(y), rowDensity); };
    fillPolarBand<Layout>(ctx, level, 0, H, angleOfColumn, radiusOfRow);
}

}  // namespace

template <ChromaLayout Layout>
void buildPanoramaMaps(const MapGeometry& ctx, SimdLevel level) {
    buildFullTurn<Layout>(ctx, level, [](int32_t y) { return y - 1; });
}

template <ChromaLayout Layout>
void buildReversedPanoramaMaps(const MapGeometry& ctx, SimdLevel level) {
    const int32_t H = ctx.dstHeight;
    buildFullTurn<Layout>(ctx, level, [H](int32_t y) { return H - y; });
}

template void buildPanoramaMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildPanoramaMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);
template void buildReversedPanoramaMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildReversedPanoramaMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);

}  // namespace wrp
