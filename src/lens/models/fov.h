// Field-of-view model (Devernay and Faugeras, 2001): the distorted radius is
// the angle of the ray seen through an ideal fisheye of field omega,
//   r_d = atan(2 r_u tan(omega / 2)) / omega, r_u = |(x, y)| / z,
// written here with atan2(2 tan(omega / 2) |(x, y)|, z) so that it holds for
// every ray, behind the lens plane too: r_d rises from 0 to pi / omega.
//   (mx, my) = r_d (x, y) / |(x, y)|,  u = fx mx + cx, v = fy my + cy.
// omega in (0, pi).
#pragma once

#include "lens/models/calibrated_lens.h"

namespace wrp::lens {
namespace {

struct Fov : IntrinsicLens<Fov> {
    static constexpr LensRow kRow{LensProjection::Fov, "fov", LensParameters::Intrinsics, 360.0, false};
    static constexpr bool kNarrowForm = true;

    static GeometryError check(const LensModel& lens) {
        if (!finiteAll({lens.omega})) return GeometryError::NotFinite;
        if (!(lens.omega > 0.0 && lens.omega < kPiD)) return GeometryError::LensParameters;
        return IntrinsicLens<Fov>::check(lens);
    }

    static double mostFieldDeg(const LensModel&) { return 360.0; }

    // With A = 2 tan(omega / 2) and D = cos^2 + A^2 sin^2:
    // r = atan2(A sin, cos) / omega, r' = A / (omega D), r'' = -A (A^2 - 1) sin(2 theta) / (omega D^2).
    static Radial radial(const LensModel& lens, double, double theta) {
        const double A = 2.0 * std::tan(lens.omega / 2.0);
        const double s = std::sin(theta), c = std::cos(theta), D = c * c + A * A * s * s;
        return {std::atan2(A * s, c) / lens.omega, A / (lens.omega * D),
                -A * (A * A - 1.0) * std::sin(2.0 * theta) / (lens.omega * D * D)};
    }

    static double theta(const LensModel& lens, double radius) {
        const double psi = radius * lens.omega;
        if (!(psi < kPiD)) return NAN;
        return std::atan2(std::sin(psi) / (2.0 * std::tan(lens.omega / 2.0)), std::cos(psi));
    }

    // theta' / h' of the ray (A x, A y, z) is r_d omega / (A h).
    template <bool Narrow>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants& c, float h2, float n, float d) {
        const float A = c.k[0], perOmega = c.k[1];  // 2 tan(omega / 2), A / omega
        const float z = d - n;
        const float h2s = A * A * h2;
        const float ds = __builtin_sqrtf(h2s + z * z) + z;
        return perOmega * (Narrow ? thetaOverHNarrow(h2s, ds) : thetaOverH(h2s, ds));
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        IntrinsicLens<Fov>::prepare(lens, g);
        const double A = 2.0 * std::tan(lens.omega / 2.0);
        setCoefficients(g, {A, A / lens.omega});
    }
};

}  // namespace
}  // namespace wrp::lens
