// Extended unified model (Khomutenko, Garcia and Martinet, RA-L 2016): the
// ray is projected onto an ellipsoid (beta), then through a pinhole shifted
// by alpha:
//   d = sqrt(beta (x^2 + y^2) + z^2),
//   (mx, my) = (x, y) / (alpha d + (1 - alpha) z),  u = fx mx + cx, v = fy my + cy.
// Valid for alpha in [0, 1], beta > 0, over the rays with z > -w d,
// w = alpha / (1 - alpha) for alpha <= 1/2 and (1 - alpha) / alpha beyond.
// beta = 1 is the unified model with xi = alpha / (1 - alpha).
#pragma once

#include "lens/models/calibrated_lens.h"

namespace wrp::lens {
namespace {

struct ExtendedUnified : IntrinsicLens<ExtendedUnified> {
    static constexpr LensRow kRow{LensProjection::ExtendedUnified, "extended-unified",
                                  LensParameters::Intrinsics, 360.0, false};

    // cos(theta) of the domain's edge: z / d = -w on the unit ray.
    static double cosDomainEdge(const LensModel& lens) {
        const double a = lens.alpha, b = lens.beta;
        const double w = a <= 0.5 ? a / (1.0 - a) : (1.0 - a) / a;
        return -w * std::sqrt(b / (1.0 - w * w + w * w * b));
    }

    static GeometryError check(const LensModel& lens) {
        if (!finiteAll({lens.alpha, lens.beta})) return GeometryError::NotFinite;
        if (!(lens.alpha >= 0.0 && lens.alpha <= 1.0 && lens.beta > 0.0))
            return GeometryError::LensParameters;
        if (!fieldWithin(lens, cosDomainEdge(lens))) return GeometryError::LensFieldOfView;
        return IntrinsicLens<ExtendedUnified>::check(lens);
    }

    static double mostFieldDeg(const LensModel& lens) { return fieldOfCos(cosDomainEdge(lens)); }

    static double perH(const LensModel& lens, double theta) {
        const double h = std::sin(theta), z = std::cos(theta);
        const double d = std::sqrt(lens.beta * h * h + z * z);
        const double denominator = lens.alpha * d + (1.0 - lens.alpha) * z;
        return z > cosDomainEdge(lens) && denominator > 0.0 ? 1.0 / denominator : NAN;
    }
    static double radius(const LensModel& lens, double, double theta) {
        return std::sin(theta) * perH(lens, theta);
    }
    static Radial radial(const LensModel& lens, double, double theta) {
        return radialByDifferences([&](double t) { return radius(lens, 1.0, t); }, theta);
    }

    // The closed-form inverse: mz of the point (mx, my), the ray (mx, my, mz).
    static double theta(const LensModel& lens, double radius) {
        const double a = lens.alpha, b = lens.beta, r2 = radius * radius;
        const double root = 1.0 - (2.0 * a - 1.0) * b * r2;
        if (root < 0.0) return NAN;
        const double mz = (1.0 - b * a * a * r2) / (a * std::sqrt(root) + 1.0 - a);
        return std::atan2(radius, mz);
    }

    static void rayOf(const LensModel& lens, double mx, double my, double ray[3]) {
        const double a = lens.alpha, b = lens.beta, r2 = mx * mx + my * my;
        const double root = std::max(1.0 - (2.0 * a - 1.0) * b * r2, 0.0);
        const double mz = (1.0 - b * a * a * r2) / (a * std::sqrt(root) + 1.0 - a);
        const double n = std::sqrt(r2 + mz * mz);
        ray[0] = mx / n;
        ray[1] = my / n;
        ray[2] = mz / n;
    }

    template <bool>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants& c, float h2, float n, float d) {
        const float alpha = c.k[0], beta = c.k[1];
        const float z = d - n;
        const float e = __builtin_sqrtf(beta * h2 + z * z);
        return 1.0f / (alpha * e + (1.0f - alpha) * z);
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        IntrinsicLens<ExtendedUnified>::prepare(lens, g);
        setCoefficients(g, {lens.alpha, lens.beta});
    }
};

}  // namespace
}  // namespace wrp::lens
