#include "parameters.h"

#include <algorithm>

#include "modes.h"

namespace wrp {

namespace {

bool isRadialMode(int32_t mode) { return isKnownMode(mode) && modeFamilyOf(mode) == ModeFamily::Radial; }

}  // namespace

// The defaults are given as the percents and degrees a caller would pass:
// 20 / 100.0f, 40.0f / 100.0f and the others round to exactly the fractions
// the generators read for them.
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

ModeSettings modeSettingsOf(const ModeParameters& p) {
    // Degrees to radians through double, rounded once to float.
    const auto radians = [](float degrees) {
        return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
    };
    ModeSettings s;
    s.centerX = p.centerX;
    s.centerY = p.centerY;
    s.radius = p.radius;
    s.radialScale = static_cast<float>(p.radialScalePercent) / 100.0f;
    s.zoom = static_cast<float>(p.zoomPercent) / 100.0f;
    s.rotation = static_cast<float>(p.rotation) / 6.28f;
    s.viewX = p.viewXPercent / 100.0f;
    s.viewY = p.viewYPercent / 100.0f;
    s.tilt = radians(p.tiltDegrees);
    s.pan = radians(p.panDegrees);
    return s;
}

}  // namespace wrp
