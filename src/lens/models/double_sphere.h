// Double sphere (Usenko, Demmel and Cremers, 3DV 2018): the ray is projected
// onto a unit sphere, that point onto a second unit sphere shifted by xi
// along the axis, and that one through a pinhole shifted by alpha / (1 - alpha):
//   d1 = |ray|, w = xi d1 + z, d2 = |(x, y, w)|,
//   (mx, my) = (x, y) / (alpha d2 + (1 - alpha) w),  u = fx mx + cx, v = fy my + cy.
// Valid for alpha in [0, 1], xi in [-1, 1], over the rays with
// z > -w2 d1, w2 = (w1 + xi) / sqrt(2 w1 xi + xi^2 + 1), w1 = alpha / (1 - alpha)
// for alpha <= 1/2 and (1 - alpha) / alpha beyond: fields past 180 degrees
// where xi and alpha allow.
#pragma once

#include "lens/models/calibrated_lens.h"

namespace wrp::lens {
namespace {

struct DoubleSphere : IntrinsicLens<DoubleSphere> {
    static constexpr LensRow kRow{LensProjection::DoubleSphere, "double-sphere", LensParameters::Intrinsics,
                                  360.0, false};

    // cos(theta) of the edge of the model's domain.
    static double cosDomainEdge(const LensModel& lens) {
        const double a = lens.alpha, xi = lens.xi;
        const double w1 = a <= 0.5 ? a / (1.0 - a) : (1.0 - a) / a;
        return -(w1 + xi) / std::sqrt(2.0 * w1 * xi + xi * xi + 1.0);
    }

    static GeometryError check(const LensModel& lens) {
        if (!finiteAll({lens.xi, lens.alpha})) return GeometryError::NotFinite;
        if (!(lens.alpha >= 0.0 && lens.alpha <= 1.0 && lens.xi >= -1.0 && lens.xi <= 1.0))
            return GeometryError::LensParameters;
        if (!fieldWithin(lens, cosDomainEdge(lens))) return GeometryError::LensFieldOfView;
        return IntrinsicLens<DoubleSphere>::check(lens);
    }

    static double mostFieldDeg(const LensModel& lens) { return fieldOfCos(cosDomainEdge(lens)); }

    // (mx, my) per unit of h for the unit ray at theta; NaN outside the domain.
    static double perH(const LensModel& lens, double theta) {
        const double h = std::sin(theta), z = std::cos(theta);
        const double w = lens.xi + z, d2 = std::sqrt(h * h + w * w);
        const double denominator = lens.alpha * d2 + (1.0 - lens.alpha) * w;
        return z > cosDomainEdge(lens) && denominator > 0.0 ? 1.0 / denominator : NAN;
    }
    static double radius(const LensModel& lens, double, double theta) {
        return std::sin(theta) * perH(lens, theta);
    }
    static Radial radial(const LensModel& lens, double, double theta) {
        return radialByDifferences([&](double t) { return radius(lens, 1.0, t); }, theta);
    }

    // The closed-form inverse: the point (mx, my) lifted onto the second
    // sphere (mz), then back onto the first.
    static double theta(const LensModel& lens, double radius) {
        const double a = lens.alpha, xi = lens.xi, r2 = radius * radius;
        const double root = 1.0 - (2.0 * a - 1.0) * r2;
        if (root < 0.0) return NAN;
        const double mz = (1.0 - a * a * r2) / (a * std::sqrt(root) + 1.0 - a);
        const double k = (mz * xi + std::sqrt(mz * mz + (1.0 - xi * xi) * r2)) / (mz * mz + r2);
        return std::atan2(k * radius, k * mz - xi);
    }

    // The same lift, as a ray: (k mx, k my, k mz - xi) is on the unit sphere.
    static void rayOf(const LensModel& lens, double mx, double my, double ray[3]) {
        const double a = lens.alpha, xi = lens.xi, r2 = mx * mx + my * my;
        const double root = std::max(1.0 - (2.0 * a - 1.0) * r2, 0.0);
        const double mz = (1.0 - a * a * r2) / (a * std::sqrt(root) + 1.0 - a);
        const double k = (mz * xi + std::sqrt(mz * mz + (1.0 - xi * xi) * r2)) / (mz * mz + r2);
        ray[0] = k * mx;
        ray[1] = k * my;
        ray[2] = k * mz - xi;
    }

    template <bool>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants& c, float h2, float n, float d) {
        const float xi = c.k[0], alpha = c.k[1];
        const float w = xi * n + (d - n);
        const float d2 = __builtin_sqrtf(h2 + w * w);
        return 1.0f / (alpha * d2 + (1.0f - alpha) * w);
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        IntrinsicLens<DoubleSphere>::prepare(lens, g);
        setCoefficients(g, {lens.xi, lens.alpha});
    }
};

}  // namespace
}  // namespace wrp::lens
