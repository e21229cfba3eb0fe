/*
 * Turns a caller's correction record into context fields, and those fields into the geometry the
 * map generators read. normaliseCorrectionInfo comes first: it stores sizes and strides, then
 * settles the mode's parameters. mapGeometryOf copies the already converted settings out again, so
 * it does no conversion of its own.
 */
#include "context.h"

#include "maps/parameters.h"

namespace wrp {

namespace {

// The test is for exactly -1: 0 or -2 passes through as given, and -1 itself cannot be requested
// as a value.
template <typename T>
void replaceUnlessDefault(T& value, T given) {
    if (given != T(-1)) value = given;
}

}  // namespace

MapGeometry mapGeometryOf(const CorrectionContext& ctx) {
    MapGeometry g{};
    g.srcWidth = ctx.srcWidth;
    g.srcHeight = ctx.srcHeight;
    g.srcStrideY = ctx.srcStrideY;
    g.srcStrideUV = ctx.srcStrideUV;
    g.dstWidth = ctx.dstWidth;
    g.dstHeight = ctx.dstHeight;
    g.capacityWidth = ctx.capacityWidth;
    g.capacityHeight = ctx.capacityHeight;
    g.lumaMap = ctx.lumaMap;
    g.chromaMap = ctx.chromaMap;
    // Matched by position: tilt comes before pan.
    storeModeSettings(g, {ctx.centerX, ctx.centerY, ctx.radius, ctx.radialScale, ctx.zoom, ctx.rotation,
                          ctx.viewX, ctx.viewY, ctx.tilt, ctx.pan});
    return g;
}

void normaliseCorrectionInfo(CorrectionContext& ctx, int32_t mode, const WRPCorrectionInfo& info) {
    ctx.srcWidth = info.src.width;
    ctx.srcHeight = info.src.height;
    ctx.srcStrideY = info.src.strideY;
    ctx.srcStrideUV = info.src.strideUV;
    ctx.srcStrideV = info.src.strideV;

    ctx.dstWidth = info.dst.width;
    ctx.dstHeight = info.dst.height;
    ctx.dstStrideY = info.dst.strideY;
    ctx.dstStrideU = info.dst.strideUV;
    ctx.dstStrideV = info.dst.strideV;

    // Reads the source size stored above, so it has to follow those assignments.
    ModeParameters p = defaultModeParameters(mode, ctx.srcWidth, ctx.srcHeight);
    replaceUnlessDefault(p.centerX, info.centerX);
    replaceUnlessDefault(p.centerY, info.centerY);
    replaceUnlessDefault(p.radius, info.radius);
    replaceUnlessDefault(p.radialScalePercent, info.radialScalePercent);
    replaceUnlessDefault(p.zoomPercent, info.zoomPercent);
    replaceUnlessDefault(p.rotation, info.rotation);
    replaceUnlessDefault(p.viewXPercent, info.viewXPercent);
    replaceUnlessDefault(p.viewYPercent, info.viewYPercent);
    replaceUnlessDefault(p.tiltDegrees, info.tiltDegrees);
    replaceUnlessDefault(p.panDegrees, info.panDegrees);
    // Converted last, so that defaults and given values go through the same conversion.
    storeModeSettings(ctx, modeSettingsOf(p));
}

}  // namespace wrp
