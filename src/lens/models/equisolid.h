// Equisolid angle: r = 2f sin(theta / 2). The image circle fixes f.
#pragma once

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

struct Equisolid : CircleLens<Equisolid> {
    static constexpr LensRow kRow{LensProjection::Equisolid, "equisolid", LensParameters::ImageCircle, 360.0,
                                  false};

    static Radial radial(const LensModel&, double f, double theta) {
        const double s = std::sin(theta / 2.0), c = std::cos(theta / 2.0);
        return {2.0 * f * s, f * c, -0.5 * f * s};
    }
    static double theta(const LensModel&, double radius) {
        return 2.0 * std::asin(std::min(radius / 2.0, 1.0));
    }

    // 2 sin(theta / 2) = h sqrt(2 / (n d)).
    template <bool>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants&, float, float n, float d) {
        return __builtin_sqrtf(2.0f / maxOf(n * d, 1e-30f));
    }
};

}  // namespace
}  // namespace wrp::lens
