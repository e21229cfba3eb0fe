// Orthographic: r = f sin(theta). sin turns back beyond 90 degrees, so the
// field stops at 180. The image circle fixes f.
#pragma once

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

struct Orthographic : CircleLens<Orthographic> {
    static constexpr LensRow kRow{LensProjection::Orthographic, "orthographic", LensParameters::ImageCircle,
                                  180.0, true};

    static Radial radial(const LensModel&, double f, double theta) {
        return {f * std::sin(theta), f * std::cos(theta), -f * std::sin(theta)};
    }
    static double theta(const LensModel&, double radius) { return std::asin(std::min(radius, 1.0)); }

    template <bool>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants&, float, float n, float) {
        return 1.0f / n;
    }
};

}  // namespace
}  // namespace wrp::lens
