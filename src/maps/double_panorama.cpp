// Double panoramas (modes 3-5): the full turn cut into two half turns stacked
// as a top strip (rows 0..h-1, the lower half of the circle) and a bottom
// strip (rows h..H-1, the upper half). Both strips use the row density of the
// top strip, h / D, also when the bottom strip is one row taller. Within each
// strip the left and right halves restart k at 0 and add their own base.
//
// Modes 3 and 4 put the edge at the second row of each strip (the first lies
// 1/L outside); mode 5 puts the last row of each strip 1/L inside the edge.
#include <cstdint>

#include "generators.h"
#include "polar.h"

namespace wrp {

namespace {

template <ChromaLayout Layout, typename TopRowTerm, typename BottomRowTerm>
void buildHalfTurns(const MapGeometry& ctx, SimdLevel level, TopRowTerm topRowTerm,
                    BottomRowTerm bottomRowTerm) {
    const int32_t W = ctx.dstWidth;
    const int32_t H = ctx.dstHeight;
    if (W <= 0 || H <= 0) return;

    const int32_t h = H / 2;
    const int32_t c = W / 2;
    const float step = 3.1415927f / static_cast<float>(W);
    const float rowDensity = static_cast<float>(h) / ringDepth(ctx);
    const float rotation = ctx.rotation;
    const float radius = static_cast<float>(ctx.radius);

    auto topAngle = [=](int32_t x) {
        if (x < c) return columnAngle(x, step, rotation) + 4.712389f;
        return columnAngle(x - c, step, rotation) + 3.1415927f;
    };
    auto bottomAngle = [=](int32_t x) {
        if (x < c) return columnAngle(x, step, rotation) + 1.5707964f;
        return columnAngle(x - c, step, rotation);
    };
    fillPolarBand<Layout>(ctx, level, 0, h, topAngle,
                          [=](int32_t y) { return rowRadius(radius, topRowTerm(y), rowDensity); });
    fillPolarBand<Layout>(ctx, level, h, H, bottomAngle,
                          [=](int32_t y) { return rowRadius(radius, bottomRowTerm(y), rowDensity); });
}

}  // namespace

template <ChromaLayout Layout>
void buildDoublePanoramaMaps(const MapGeometry& ctx, SimdLevel level) {
    const int32_t h = ctx.dstHeight / 2;
    buildHalfTurns<Layout>(
        ctx, level, [](int32_t y) { return y - 1; }, [h](int32_t y) { return y - h - 1; });
}

template <ChromaLayout Layout>
void buildReversedDoublePanoramaMaps(const MapGeometry& ctx, SimdLevel level) {
    const int32_t H = ctx.dstHeight;
    const int32_t h = H / 2;
    buildHalfTurns<Layout>(
        ctx, level, [h](int32_t y) { return h - y; }, [H](int32_t y) { return H - y; });
}

template void buildDoublePanoramaMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildDoublePanoramaMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);
template void buildReversedDoublePanoramaMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildReversedDoublePanoramaMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);

}  // namespace wrp
