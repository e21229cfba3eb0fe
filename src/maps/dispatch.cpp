/*
 * Turns a run-time mode number and output format into a call of one map generator, compiled for
 * the matching chroma layout. The layout becomes a template argument, so the mode switch exists
 * once for each of the two layouts. Modes 12 to 17 can still fail inside their generator, which
 * reports it as a bool; the others count as done when the generator returns. The context receives
 * its layout and copy level only after success.
 */
#include "dispatch.h"

#include "core/map_entry.h"
#include "generators.h"

namespace wrp {

namespace {

// Compares areas, not sides: 200 x 50 fits a capacity of 100 x 100. Widening one factor first
// makes each product 64-bit, since 65536 x 65536 would overflow 32 bits.
bool outputFitsCapacity(const CorrectionContext& ctx) {
    const int64_t entries = static_cast<int64_t>(ctx.dstWidth) * ctx.dstHeight;
    const int64_t room = static_cast<int64_t>(ctx.capacityWidth) * ctx.capacityHeight;
    return entries <= room;
}

template <ChromaLayout Layout>
int32_t viewPoint(const CorrectionContext& ctx, VirtualCameraGeometry geometry, SimdLevel level) {
    return buildVirtualCameraViewPointMaps<Layout>(ctx, geometry, level) ? WRP_OK : WRP_ERR_INVALID_VIEW;
}

template <ChromaLayout Layout>
int32_t viewAngle(const CorrectionContext& ctx, VirtualCameraGeometry geometry, SimdLevel level) {
    return buildVirtualCameraViewAngleMaps<Layout>(ctx, geometry, level) ? WRP_OK : WRP_ERR_INVALID_VIEW;
}

// Expects a mode already checked against WRP_MODE_COUNT. The switch has no default, so a mode
// without a case would return WRP_OK with no map built.
template <ChromaLayout Layout>
int32_t runGenerator(const CorrectionContext& ctx, int32_t mode, SimdLevel level) {
    switch (mode) {
        case 0:
        case 1: buildPanoramaMaps<Layout>(ctx, level); break;
        case 2: buildReversedPanoramaMaps<Layout>(ctx, level); break;

        case 3:
        case 4: buildDoublePanoramaMaps<Layout>(ctx, level); break;
        case 5: buildReversedDoublePanoramaMaps<Layout>(ctx, level); break;

        case 6:
        case 7:
        case 8: buildRowChordMaps<Layout>(ctx, level); break;

        case 9:
        case 10:
        case 11: buildRadialMaps<Layout>(ctx, level); break;

        case 12: return viewPoint<Layout>(ctx, VirtualCameraGeometry::PanTilt, level);
        case 13: return viewPoint<Layout>(ctx, VirtualCameraGeometry::Outward, level);
        case 14: return viewPoint<Layout>(ctx, VirtualCameraGeometry::Inward, level);

        case 15: return viewAngle<Layout>(ctx, VirtualCameraGeometry::PanTilt, level);
        case 16: return viewAngle<Layout>(ctx, VirtualCameraGeometry::Outward, level);
        case 17: return viewAngle<Layout>(ctx, VirtualCameraGeometry::Inward, level);
    }
    return WRP_OK;
}

}  // namespace

int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat, SimdLevel level) {
    if (mode < 0 || mode >= WRP_MODE_COUNT) return WRP_ERR_MODE;
    const ChromaLayout layout = chromaLayoutOfFormat(dstFormat);
    if (layout == ChromaLayout::None) return WRP_ERR_FORMAT;
    // Pairs start at even offsets: with an odd stride, frame correction's
    // rounding down to even would read the neighbour's bytes, one of them
    // outside the row.
    if (layout == ChromaLayout::SemiPlanar && ctx.srcStrideUV % 2 != 0) return WRP_ERR_FORMAT;
    if (!outputFitsCapacity(ctx)) return WRP_ERR_OUTPUT_EXCEEDS_CAPACITY;
    if (!sourceOffsetsFitInt32(ctx, layout)) return WRP_ERR_OFFSET_RANGE;

    // Anything not Planar goes to SemiPlanar here, so None must have been refused above.
    const int32_t status = layout == ChromaLayout::Planar
                               ? runGenerator<ChromaLayout::Planar>(ctx, mode, level)
                               : runGenerator<ChromaLayout::SemiPlanar>(ctx, mode, level);
    // After a failure both fields keep their earlier values.
    if (status == WRP_OK) {
        ctx.layout = layout;
        ctx.copyLevel = level;
    }
    return status;
}

int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat) {
    return dispatchCorrection(ctx, mode, dstFormat, detectSimdLevel());
}

}  // namespace wrp
