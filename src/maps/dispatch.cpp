/*
 * Runs a correction request through a fixed series of checks, then hands the geometry to the one
 * generator its mode selects. The chroma layout is turned into a template argument once, after the
 * checks, so the mode switch and the generators below it are compiled per layout. Virtual camera
 * modes can still be refused by their own generator, and that result travels back as the status.
 */
#include "dispatch.h"

#include "core/map_entry.h"
#include "generators.h"

namespace wrp {

namespace {

// Compares entry counts, not sides: a 200x50 output fits a 100x100 capacity, since 10000 <= 10000.
// Widening comes before the product because 65536 * 65536 would overflow int32.
bool outputFitsCapacity(const MapGeometry& ctx) {
    const int64_t entries = static_cast<int64_t>(ctx.dstWidth) * ctx.dstHeight;
    const int64_t room = static_cast<int64_t>(ctx.capacityWidth) * ctx.capacityHeight;
    return entries <= room;
}

template <ChromaLayout Layout>
Status viewPoint(const MapGeometry& ctx, VirtualCameraGeometry geometry, SimdLevel level) {
    return buildVirtualCameraViewPointMaps<Layout>(ctx, geometry, level) ? Status::Ok : Status::InvalidView;
}

// A tilt or pan that is not finite gives the same status as a bad view point; only the mode tells
// the two apart.
template <ChromaLayout Layout>
Status viewAngle(const MapGeometry& ctx, VirtualCameraGeometry geometry, SimdLevel level) {
    return buildVirtualCameraViewAngleMaps<Layout>(ctx, geometry, level) ? Status::Ok : Status::InvalidView;
}

template <ChromaLayout Layout>
Status runGenerator(const MapGeometry& ctx, int32_t mode, SimdLevel level) {
    // The mode number goes no further than this switch, so modes sharing a call can differ only
    // through what ctx holds.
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
    // An unlisted mode would also arrive here and report Ok with no maps built, so isKnownMode()
    // has to run first.
    return Status::Ok;
}

}  // namespace

Status dispatchCorrection(const MapGeometry& ctx, int32_t mode, ChromaLayout layout, SimdLevel level) {
    if (!isKnownMode(mode)) return Status::UnknownMode;
    if (layout == ChromaLayout::None) return Status::UnknownFormat;
    // Pairs start at even offsets: with an odd stride, frame correction's
    // rounding down to even would read the neighbour's bytes, one of them
    // outside the row.
    if (layout == ChromaLayout::SemiPlanar && ctx.srcStrideUV % 2 != 0) return Status::OddPairStride;
    if (!outputFitsCapacity(ctx)) return Status::OutputExceedsCapacity;
    if (!sourceOffsetsFitInt32(ctx, layout)) return Status::OffsetRange;
    // ChromaLayout::None would fall into the SemiPlanar branch, so its refusal must stay ahead of
    // this choice.
    return layout == ChromaLayout::Planar ? runGenerator<ChromaLayout::Planar>(ctx, mode, level)
                                          : runGenerator<ChromaLayout::SemiPlanar>(ctx, mode, level);
}

}  // namespace wrp
