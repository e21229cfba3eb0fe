/*
 * Fills the context from a caller's record, with -1 selecting a default for the derived
 * parameters. Sizes are stored first because the default centre and radius are computed from the
 * stored source size.
 */
#include "normalise.h"

#include <algorithm>

namespace wrp {

namespace {

float percentOr(int32_t percent, float fallback) {
    // The cast comes before the division, so 95 gives 0.95 instead of an integer 0.
    return percent == -1 ? fallback : static_cast<float>(percent) / 100.0f;
}

float percentOr(float percent, float fallback) {
    // The match is exact: -1 falls back, while -0.5 gives -0.005.
    return percent == -1.0f ? fallback : percent / 100.0f;
}

// Degrees to radians through double, rounded once to float.
float radiansOr(float degrees, float fallback) {
    return degrees == -1.0f
               ? fallback
               : static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

bool isRadialMode(int32_t mode) { return mode >= 9 && mode <= 11; }

}  // namespace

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

    // Integer halves round down: a 1921 x 1080 source defaults to centre 960, 540 and radius 540.
    ctx.centerX = info.centerX == -1 ? ctx.srcWidth / 2 : info.centerX;
    ctx.centerY = info.centerY == -1 ? ctx.srcHeight / 2 : info.centerY;
    ctx.radius = info.radius == -1 ? std::min(ctx.srcWidth, ctx.srcHeight) / 2 : info.radius;

    ctx.radialScale = percentOr(info.radialScalePercent, 0.2f);
    // At -1, modes 9 to 11 get 0.5 and others 0.95.
    ctx.zoom = percentOr(info.zoomPercent, isRadialMode(mode) ? 0.5f : 0.95f);
    ctx.rotation = info.rotation == -1 ? 0.0f : static_cast<float>(info.rotation) / 6.28f;
    ctx.viewX = percentOr(info.viewXPercent, 0.4f);
    ctx.viewY = percentOr(info.viewYPercent, 0.5f);
    ctx.tilt = radiansOr(info.tiltDegrees, 0.0f);
    ctx.pan = radiansOr(info.panDegrees, 0.0f);
}

}  // namespace wrp
