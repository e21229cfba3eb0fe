/*
 * Fills a correction context in two stages: defaults are worked out from the mode and the source
 * size and overridden field by field with the caller's values, then the result is converted to the
 * context's units. Defaults and overrides stay in caller units until that one conversion, so equal
 * values round alike. No value is range-checked on the way.
 */
#include "parameters.h"

#include <algorithm>

namespace wrp {

namespace {

template <typename T>
void replaceUnlessDefault(T& value, T given) {
    // The comparison is exact: 0, other negative numbers and a NaN all count as given and replace
    // the default.
    if (given != T(-1)) value = given;
}

bool isRadialMode(int32_t mode) { return mode >= 9 && mode <= 11; }

}  // namespace

// The defaults are given as the percents and degrees a caller would pass:
// 20 / 100.0f, 40.0f / 100.0f and the others round to exactly the fractions
// the context holds for them.
ModeParameters defaultModeParameters(int32_t mode, int32_t srcWidth, int32_t srcHeight) {
    ModeParameters p{};
    // Integer halves round down: a 1920x1081 source gives centre (960, 540) and radius 540.
    p.centerX = srcWidth / 2;
    p.centerY = srcHeight / 2;
    p.radius = std::min(srcWidth, srcHeight) / 2;
    p.radialScalePercent = 20;
    p.zoomPercent = isRadialMode(mode) ? 50 : 95;
    p.rotation = 0;
    p.viewXPercent = 40.0f;
    p.viewYPercent = 50.0f;
    p.tiltDegrees = 0.0f;
    p.panDegrees = 0.0f;
    return p;
}

// Leaves the sizes and strides in ctx untouched.
void applyModeParameters(CorrectionContext& ctx, const ModeParameters& p) {
    // Degrees to radians through double, rounded once to float.
    const auto radians = [](float degrees) {
        return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
    };
    ctx.centerX = p.centerX;
    ctx.centerY = p.centerY;
    ctx.radius = p.radius;
    // The cast comes before the division: 20 becomes 0.2, where an integer division would give 0.
    ctx.radialScale = static_cast<float>(p.radialScalePercent) / 100.0f;
    ctx.zoom = static_cast<float>(p.zoomPercent) / 100.0f;
    ctx.rotation = static_cast<float>(p.rotation) / 6.28f;
    ctx.viewX = p.viewXPercent / 100.0f;
    ctx.viewY = p.viewYPercent / 100.0f;
    ctx.tilt = radians(p.tiltDegrees);
    ctx.pan = radians(p.panDegrees);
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

    // The default centre and radius derive from the source size stored above, so that copy must
    // come first.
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
    applyModeParameters(ctx, p);
}

}  // namespace wrp
