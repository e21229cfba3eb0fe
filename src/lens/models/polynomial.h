// Polynomial model (Scaramuzza, Martinelli and Siegwart, 2006; the
// omnidirectional calibration toolbox): a sensor point (a, b), at rho =
// |(a, b)| from the centre, sees along (a, b, f(rho)) with
// f(rho) = a0 + a1 rho + ... + a7 rho^7 in the toolbox's frame (a along
// the rows, z out of the lens's back), which is the ray (b, a, -f(rho)) in
// this library's axes. The sensor point lies at column cx + b + e a, row
// cy + d b + c a (the affine term c, d, e). Rays go back to sensor points
// through the inverse polynomial rho = q0 + q1 t + ... + q19 t^19 of
// t = theta - pi/2 when given; otherwise by solving f, here in double.
// Valid for a0 < 0 (the axis in front) and c - d e > 0, over the fields
// where theta(rho) = atan2(rho, -f(rho)) rises.
//
// The float form evaluates rho(theta) as a Chebyshev series over
// [0, field / 2] (Clenshaw's recurrence, stable in float), interpolated at
// configuration from the inverse polynomial or from f's inverse and checked
// there to 1e-4 sensor pixels.
#pragma once

#include "lens/models/calibrated_lens.h"

namespace wrp::lens {
namespace {

struct Polynomial {
    static constexpr LensRow kRow{LensProjection::Polynomial, "polynomial", LensParameters::Intrinsics, 360.0,
                                  false};
    static constexpr bool kNarrowForm = false;
    static constexpr int32_t kSeries = 20;  // Chebyshev terms of rho(theta)
    static_assert(kSeries + 4 <= Geometry::kLensCoefficients, "the series and the affine term fit");

    static bool hasInverse(const LensModel& lens) {
        for (double q : lens.inversePolynomial)
            if (q != 0.0) return true;
        return false;
    }
    static double f(const LensModel& lens, double rho) {
        double value = 0.0;
        for (int i = 7; i >= 0; --i) value = value * rho + lens.polynomial[i];
        return value;
    }
    static double thetaOfRho(const LensModel& lens, double rho) { return std::atan2(rho, -f(lens, rho)); }
    static double inverse(const LensModel& lens, double theta) {
        const double t = theta - kPiD / 2.0;
        double value = 0.0;
        for (int i = 19; i >= 0; --i) value = value * t + lens.inversePolynomial[i];
        return value;
    }

    // How far rho reaches while theta(rho) rises, up to thetaWanted, in steps
    // of |a0| / 256 (a0 is about the radius at 60 to 90 degrees); theta there.
    static void risingReach(const LensModel& lens, double thetaWanted, double& rhoMost, double& thetaMost) {
        const double step = -lens.polynomial[0] / 256.0, farthest = -lens.polynomial[0] * 64.0;
        double rho = 0.0, theta = thetaOfRho(lens, 0.0);
        while (rho < farthest && theta < thetaWanted) {
            const double next = thetaOfRho(lens, rho + step);
            if (!(next > theta)) break;
            rho += step;
            theta = next;
        }
        rhoMost = rho;
        thetaMost = theta;
    }

    // rho of theta by f's inverse: bisection and secant steps on the rising part.
    static double rhoOfTheta(const LensModel& lens, double theta, double rhoMost) {
        double low = 0.0, high = rhoMost;
        for (int i = 0; i < 200 && high - low > 1e-13 * (1.0 + high); ++i) {
            const double mid = (low + high) / 2.0;
            if (thetaOfRho(lens, mid) < theta)
                low = mid;
            else
                high = mid;
        }
        return (low + high) / 2.0;
    }

    // The exact rho(theta) over the field: the inverse polynomial, or f's inverse.
    struct Exact {
        const LensModel& lens;
        double rhoMost;
        double operator()(double theta) const {
            return hasInverse(lens) ? inverse(lens, theta) : rhoOfTheta(lens, theta, rhoMost);
        }
    };

    // The Chebyshev series of rho over [0, halfField], interpolated at its nodes.
    static void series(const Exact& exact, double halfField, double out[kSeries]) {
        double values[kSeries];
        for (int j = 0; j < kSeries; ++j)
            values[j] = exact(halfField / 2.0 * (1.0 + std::cos(kPiD * (j + 0.5) / kSeries)));
        for (int k = 0; k < kSeries; ++k) {
            double sum = 0.0;
            for (int j = 0; j < kSeries; ++j) sum += values[j] * std::cos(kPiD * k * (j + 0.5) / kSeries);
            out[k] = sum * 2.0 / kSeries / (k == 0 ? 2.0 : 1.0);
        }
    }
    static double seriesAt(const double c[kSeries], double halfField, double theta) {
        const double s = theta * (2.0 / halfField) - 1.0;
        double b1 = 0.0, b2 = 0.0;
        for (int k = kSeries - 1; k >= 1; --k) {
            const double b = c[k] + 2.0 * s * b1 - b2;
            b2 = b1;
            b1 = b;
        }
        return c[0] + s * b1 - b2;
    }

    static GeometryError check(const LensModel& lens) {
        for (double v : lens.polynomial)
            if (!std::isfinite(v)) return GeometryError::NotFinite;
        for (double v : lens.inversePolynomial)
            if (!std::isfinite(v)) return GeometryError::NotFinite;
        if (!finiteAll({lens.affine[0], lens.affine[1], lens.affine[2]})) return GeometryError::NotFinite;
        if (!(lens.polynomial[0] < 0.0 && lens.affine[0] - lens.affine[1] * lens.affine[2] > 0.0))
            return GeometryError::LensParameters;
        const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
        double rhoMost, thetaMost;
        risingReach(lens, halfField, rhoMost, thetaMost);
        if (thetaMost < halfField) return GeometryError::LensFieldOfView;
        const Exact exact{lens, rhoMost};
        double previous = -HUGE_VAL, c[kSeries];
        series(exact, halfField, c);
        constexpr int kChecks = 2048;
        for (int i = 0; i <= kChecks; ++i) {
            const double theta = halfField * i / kChecks, rho = exact(theta);
            if (!(rho > previous) || !(std::fabs(seriesAt(c, halfField, theta) - rho) <= 1e-4))
                return GeometryError::DistortionNotMonotonic;
            previous = rho;
        }
        return GeometryError::None;
    }

    static double mostFieldDeg(const LensModel& lens) {
        double rhoMost, thetaMost;
        risingReach(lens, kPiD, rhoMost, thetaMost);
        return 2.0 * thetaMost / kRadPerDeg;
    }

    // The affine term as the matrix taking (x, y) rho / h to the offset from the centre.
    static void affine(const LensModel& lens, double m[2][2]) {
        const double c = lens.affine[0], d = lens.affine[1], e = lens.affine[2];
        m[0][0] = 1.0, m[0][1] = e, m[1][0] = d, m[1][1] = c;
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
        double rhoMost, thetaMost, c[kSeries];
        risingReach(lens, halfField, rhoMost, thetaMost);
        const Exact exact{lens, rhoMost};
        series(exact, halfField, c);
        for (int k = 0; k < kSeries; ++k) g.coefficients[k] = static_cast<float>(c[k]);
        g.coefficients[kSeries] = static_cast<float>(2.0 / halfField);
        g.coefficients[kSeries + 1] = static_cast<float>(lens.affine[0]);
        g.coefficients[kSeries + 2] = static_cast<float>(lens.affine[1]);
        g.coefficients[kSeries + 3] = static_cast<float>(lens.affine[2]);
        g.centreX = static_cast<float>(lens.cx + 0.5);
        g.centreY = static_cast<float>(lens.cy + 0.5);
        // The bounds of r = rho(theta) (the series, which the rows evaluate),
        // scaled by the affine matrix's norm; beyond the field the series
        // means nothing, so no bound there.
        double m[2][2];
        affine(lens, m);
        const double trace = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[1][0] * m[1][0] + m[1][1] * m[1][1];
        const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        const double norm =
            std::sqrt((trace + std::sqrt(std::max(trace * trace - 4.0 * det * det, 0.0))) / 2.0);
        LensModel withSeries = lens;  // the series rides in the inverse's coefficients
        for (int k = 0; k < kSeries; ++k) withSeries.inversePolynomial[k] = c[k];
        fillDerivativeBounds(seriesRadial, withSeries, 1.0, norm * (1.0 + 1e-12), g);
    }

    // r(theta) of the series in a model's inverse coefficients, NaN beyond the
    // field (where the series means nothing: no bound there).
    static Radial seriesRadial(const LensModel& withSeries, double, double theta) {
        const double halfField = withSeries.fieldOfViewDeg / 2.0 * kRadPerDeg;
        return radialByDifferences(
            [&](double t) {
                return t <= halfField ? seriesAt(withSeries.inversePolynomial, halfField, t) : NAN;
            },
            theta);
    }

    template <bool>
    WRP_LENS_INLINE static float position(const LensConstants& c, float x, float y, float z, float& px,
                                          float& py) {
        const float h2 = x * x + y * y;
        const float n = __builtin_sqrtf(h2 + z * z);
        const float h = __builtin_sqrtf(h2);
        const float theta = thetaOverH(h2, n + z) * h;
        const float s = theta * c.k[kSeries] - 1.0f;
        float b1 = 0.0f, b2 = 0.0f;
        // Unrolled whole, so that the loop over samples around it vectorises.
#pragma GCC unroll 24
        for (int32_t k = kSeries - 1; k >= 1; --k) {
            const float b = c.k[k] + 2.0f * s * b1 - b2;
            b2 = b1;
            b1 = b;
        }
        const float perH = (c.k[0] + s * b1 - b2) / maxOf(h, 1e-30f);
        const float cc = c.k[kSeries + 1], d = c.k[kSeries + 2], e = c.k[kSeries + 3];
        px = c.centreX + perH * (x + e * y);
        py = c.centreY + perH * (d * x + cc * y);
        return n;
    }

    static bool project(const LensModel& lens, const double ray[3], double& X, double& Y) {
        const double h = std::hypot(ray[0], ray[1]), theta = std::atan2(h, ray[2]);
        const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
        if (theta > halfField) return false;
        double rhoMost, thetaMost;
        risingReach(lens, halfField, rhoMost, thetaMost);
        const double rho = Exact{lens, rhoMost}(theta);
        const double perH = h > 0.0 ? rho / h : 0.0;
        const double a = perH * ray[1], b = perH * ray[0];
        X = lens.cx + 0.5 + b + lens.affine[2] * a;
        Y = lens.cy + 0.5 + lens.affine[1] * b + lens.affine[0] * a;
        return true;
    }

    static bool unproject(const LensModel& lens, double X, double Y, double ray[3]) {
        const double col = X - 0.5 - lens.cx, row = Y - 0.5 - lens.cy;
        const double c = lens.affine[0], d = lens.affine[1], e = lens.affine[2], det = c - d * e;
        const double a = (row - d * col) / det, b = (c * col - e * row) / det;
        const double rho = std::hypot(a, b);
        const double z = -f(lens, rho), n = std::sqrt(rho * rho + z * z);
        if (std::atan2(rho, z) > lens.fieldOfViewDeg / 2.0 * kRadPerDeg) return false;
        ray[0] = b / n;
        ray[1] = a / n;
        ray[2] = z / n;
        return true;
    }
};

}  // namespace
}  // namespace wrp::lens
