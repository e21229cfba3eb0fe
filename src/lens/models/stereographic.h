// Stereographic: r = 2f tan(theta / 2). The image circle fixes f.
#pragma once

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

struct Stereographic : CircleLens<Stereographic> {
    static constexpr LensRow kRow{LensProjection::Stereographic, "stereographic", LensParameters::ImageCircle,
                                  360.0, false};

    static Radial radial(const LensModel&, double f, double theta) {
        const double t = std::tan(theta / 2.0), c = std::cos(theta / 2.0);
        return {2.0 * f * t, f / (c * c), f * t / (c * c)};
    }
    static double theta(const LensModel&, double radius) { return 2.0 * std::atan(radius / 2.0); }

    // 2 tan(theta / 2) = 2h / (n + z).
    template <bool>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants&, float, float, float d) {
        return 2.0f / maxOf(d, 1e-30f);
    }
};

}  // namespace
}  // namespace wrp::lens
