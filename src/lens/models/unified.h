// Unified model (Mei and Rives, ICRA 2007; cv::omnidir, the camera chains'
// "omni"): the ray projected onto the unit sphere, then through a pinhole
// xi behind its centre, then the radial-tangential distortion:
//   (mx, my) = (x, y) / (z + xi |ray|),  r^2 = mx^2 + my^2,
//   xd = mx (1 + k1 r^2 + k2 r^4) + 2 p1 mx my + p2 (r^2 + 2 mx^2),
//   yd = my (1 + k1 r^2 + k2 r^4) + p1 (r^2 + 2 my^2) + 2 p2 mx my,
//   u = fx (xd + skew yd) + cx,  v = fy yd + cy.
// xi >= 0; the rays with z > -min(xi, 1 / xi) |ray| project one to one
// (xi = 0: the pinhole camera of that distortion, fields below 180 degrees).
// Without tangential terms the model is a function of theta, and rows are
// interpolated between knots as for the other symmetric lenses.
#pragma once

#include "lens/models/calibrated_lens.h"

namespace wrp::lens {
namespace {

struct Unified : IntrinsicLens<Unified> {
    static constexpr LensRow kRow{LensProjection::Unified, "unified", LensParameters::Intrinsics, 360.0,
                                  false};

    static double cosDomainEdge(const LensModel& lens) { return -(lens.xi <= 1.0 ? lens.xi : 1.0 / lens.xi); }

    static bool tangential(const LensModel& lens) {
        return lens.tangential[0] != 0.0 || lens.tangential[1] != 0.0;
    }

    static GeometryError check(const LensModel& lens) {
        if (!finiteAll({lens.xi, lens.tangential[0], lens.tangential[1]})) return GeometryError::NotFinite;
        if (!(lens.xi >= 0.0)) return GeometryError::LensParameters;
        if (!fieldWithin(lens, cosDomainEdge(lens))) return GeometryError::LensFieldOfView;
        return IntrinsicLens<Unified>::check(lens);
    }

    static double mostFieldDeg(const LensModel& lens) { return fieldOfCos(cosDomainEdge(lens)); }

    // The undistorted radius of the unit ray at theta; NaN outside the domain.
    static double undistorted(const LensModel& lens, double theta) {
        const double z = std::cos(theta);
        return z > cosDomainEdge(lens) ? std::sin(theta) / (z + lens.xi) : NAN;
    }
    static double distorted(const LensModel& lens, double r) {
        const double r2 = r * r;
        return r * (1.0 + r2 * (lens.k[0] + r2 * lens.k[1]));
    }
    // The radial part alone (the tangential terms have no theta form).
    static double radius(const LensModel& lens, double, double theta) {
        return distorted(lens, undistorted(lens, theta));
    }
    static Radial radial(const LensModel& lens, double, double theta) {
        return radialByDifferences([&](double t) { return radius(lens, 1.0, t); }, theta);
    }

    // The undistorted radius of a distorted one within the field (the radial
    // polynomial rises there), then the point lifted onto the sphere.
    static double theta(const LensModel& lens, double radius) {
        const double most = undistorted(lens, lens.fieldOfViewDeg / 2.0 * kRadPerDeg);
        double low = 0.0, high = std::isfinite(most) ? most : 1e12, r = std::min(radius, high);
        for (int i = 0; i < 100; ++i) {
            const double value = distorted(lens, r) - radius;
            if (value == 0.0) break;  // as Kannala-Brandt's: a root on the bracket's end is found
            if (value < 0.0)
                low = r;
            else
                high = r;
            const double r2 = r * r;
            double next = r - value / (1.0 + r2 * (3.0 * lens.k[0] + 5.0 * lens.k[1] * r2));
            if (!(next >= low && next <= high)) next = (low + high) / 2.0;
            if (std::fabs(next - r) <= 1e-15 * (1.0 + r)) {
                r = next;
                break;
            }
            r = next;
        }
        return thetaOfUndistorted(lens.xi, r);
    }
    static double thetaOfUndistorted(double xi, double r) {
        const double root = 1.0 + (1.0 - xi * xi) * r * r;
        if (root < 0.0) return NAN;
        const double k = (xi + std::sqrt(root)) / (1.0 + r * r);
        return std::atan2(k * r, k - xi);
    }

    // The distorted normalised point of (mx, my).
    static void distort(const LensModel& lens, double mx, double my, double& xd, double& yd) {
        const double r2 = mx * mx + my * my, radial = 1.0 + r2 * (lens.k[0] + r2 * lens.k[1]);
        const double p1 = lens.tangential[0], p2 = lens.tangential[1];
        xd = mx * radial + 2.0 * p1 * mx * my + p2 * (r2 + 2.0 * mx * mx);
        yd = my * radial + p1 * (r2 + 2.0 * my * my) + 2.0 * p2 * mx * my;
    }

    template <bool>
    WRP_LENS_INLINE static float position(const LensConstants& c, float x, float y, float z, float& px,
                                          float& py) {
        const float xi = c.k[0], k1 = c.k[1], k2 = c.k[2], p1 = c.k[3], p2 = c.k[4];
        const float n = __builtin_sqrtf(x * x + y * y + z * z);
        const float inverse = 1.0f / (z + xi * n);
        const float mx = x * inverse, my = y * inverse;
        const float r2 = mx * mx + my * my, radial = 1.0f + r2 * (k1 + r2 * k2);
        const float xd = mx * radial + 2.0f * p1 * mx * my + p2 * (r2 + 2.0f * mx * mx);
        const float yd = my * radial + p1 * (r2 + 2.0f * my * my) + 2.0f * p2 * mx * my;
        px = c.centreX + c.focalX * (xd + c.skew * yd);
        py = c.centreY + c.focalY * yd;
        return n;
    }

    static bool project(const LensModel& lens, const double ray[3], double& X, double& Y) {
        const double n = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
        if (std::atan2(std::hypot(ray[0], ray[1]), ray[2]) > lens.fieldOfViewDeg / 2.0 * kRadPerDeg)
            return false;
        const double inverse = 1.0 / (ray[2] + lens.xi * n);
        double xd, yd;
        distort(lens, ray[0] * inverse, ray[1] * inverse, xd, yd);
        X = lens.fx * (xd + lens.skew * yd) + lens.cx + 0.5;
        Y = lens.fy * yd + lens.cy + 0.5;
        return true;
    }

    // Undistorts by Newton's method on the two equations (from the
    // distorted point, which the radial part dominates), then lifts the
    // point onto the sphere.
    static bool unproject(const LensModel& lens, double X, double Y, double ray[3]) {
        const double yd = (Y - 0.5 - lens.cy) / lens.fy;
        const double xd = (X - 0.5 - lens.cx) / lens.fx - lens.skew * yd;
        if (!tangential(lens)) return IntrinsicLens<Unified>::unproject(lens, X, Y, ray);
        double mx = xd, my = yd;
        for (int i = 0; i < 50; ++i) {
            double fx, fy;
            distort(lens, mx, my, fx, fy);
            fx -= xd;
            fy -= yd;
            // Jacobian of the distortion at (mx, my).
            constexpr double e = 1e-7;
            double ax, ay, bx, by;
            distort(lens, mx + e, my, ax, ay);
            distort(lens, mx, my + e, bx, by);
            const double j00 = (ax - fx - xd) / e, j10 = (ay - fy - yd) / e;
            const double j01 = (bx - fx - xd) / e, j11 = (by - fy - yd) / e;
            const double det = j00 * j11 - j01 * j10;
            if (!(std::fabs(det) > 1e-300)) return false;
            const double sx = (j11 * fx - j01 * fy) / det, sy = (j00 * fy - j10 * fx) / det;
            mx -= sx;
            my -= sy;
            if (std::fabs(sx) + std::fabs(sy) < 1e-15 * (1.0 + std::fabs(mx) + std::fabs(my))) break;
        }
        double cx, cy;
        distort(lens, mx, my, cx, cy);
        if (!(std::fabs(cx - xd) + std::fabs(cy - yd) < 1e-9)) return false;
        const double r = std::hypot(mx, my), theta = thetaOfUndistorted(lens.xi, r);
        if (!(theta <= lens.fieldOfViewDeg / 2.0 * kRadPerDeg)) return false;
        rayOfTheta(theta, mx, my, ray);
        return true;
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        IntrinsicLens<Unified>::prepare(lens, g);
        setCoefficients(g, {lens.xi, lens.k[0], lens.k[1], lens.tangential[0], lens.tangential[1]});
        if (tangential(lens)) withoutDerivativeBounds(g);
    }
};

}  // namespace
}  // namespace wrp::lens
