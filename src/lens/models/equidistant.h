// Equidistant: r = f theta. The image circle fixes f.
#pragma once

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

// Gives CircleLens the angle itself as radius in focal units; the base derives f and builds
// projection, inverse and bounds from it.
struct Equidistant : CircleLens<Equidistant> {
    static constexpr LensRow kRow{LensProjection::Equidistant, "equidistant", LensParameters::ImageCircle,
                                  360.0, false};
    // Hides the base's false, since radiusPerH() has a separate Narrow branch.
    static constexpr bool kNarrowForm = true;

    static Radial radial(const LensModel&, double f, double theta) { return {f * theta, f, 0.0}; }
    // The caller has already divided by f, so no focal length is needed here.
    static double theta(const LensModel&, double radius) { return radius; }

    template <bool Narrow>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants&, float h2, float, float d) {
        return Narrow ? thetaOverHNarrow(h2, d) : thetaOverH(h2, d);
    }
};

}  // namespace
}  // namespace wrp::lens
