// Bounds on the first and second derivative of a symmetric lens's source
// position along great circles, from r(theta), and the check that r(theta)
// rises (lens_trait.h). Double precision, built once.
#include <algorithm>
#include <cmath>

#include "lens/lens_trait.h"

namespace wrp::lens {

namespace {

// The lens maps the direction at angle theta from its axis, phi around it, to
// Q = r(theta) (cos phi, sin phi). Along a great circle at unit speed, with
// a, b the speeds in theta and across (a^2 + b^2 = 1), |Q'| <= slope and
// Q'' = (r'' a^2 + B b^2) radially + 2ab C across, where
// B = (r' cos - r / sin) / sin and C = (r' sin - r cos) / sin^2. Returns the
// largest |Q'| and |Q''| over the directions at theta.
void lensDerivativeBounds(const Radial& q, double theta, double& slope, double& bend) {
    const double sn = std::sin(theta), cs = std::cos(theta);
    slope = std::max(std::fabs(q.d1), std::fabs(q.r) / sn);
    const double A = q.d2, B = (q.d1 * cs - q.r / sn) / sn, C = (q.d1 * sn - q.r * cs) / (sn * sn);
    // |Q''|^2 = (A + (B - A) x)^2 + 4 C^2 x (1 - x) with x = b^2 in [0, 1]: a
    // quadratic, largest at an end or where its slope is zero.
    const auto squared = [&](double x) {
        const double radial = A + (B - A) * x;
        return radial * radial + 4.0 * C * C * x * (1.0 - x);
    };
    double most = std::max(squared(0.0), squared(1.0));
    const double curve = 8.0 * C * C - 2.0 * (B - A) * (B - A);
    if (curve != 0.0) {
        const double x = (4.0 * C * C + 2.0 * A * (B - A)) / curve;
        if (x > 0.0 && x < 1.0) most = std::max(most, squared(x));
    }
    bend = std::sqrt(most);
}

}  // namespace

// The largest slope and bend over theta, taken on 8 points per entry (both
// ends included) plus 10 % for what lies between.
void fillDerivativeBounds(RadialOf radial, const LensModel& lens, double focal, double scale, Geometry& g) {
    constexpr int kEntries = Geometry::kBoundEntries, kPoints = 8;
    const double backLimit = kPiD - kRadPerDeg;
    double slope = 0.0, bend = 0.0;
    for (int i = 0; i < kEntries; ++i) {
        const double from = std::acos(1.0 - 2.0 * i / kEntries);
        const double to = std::acos(std::max(1.0 - 2.0 * (i + 1) / kEntries, -1.0));
        for (int p = 0; p <= kPoints; ++p) {
            const double theta = std::max(from + (to - from) * p / kPoints, 1e-3);
            double s, b;
            lensDerivativeBounds(radial(lens, focal, theta), theta, s, b);
            // A NaN (a position the model does not define there) bounds
            // nothing; std::max would drop it and keep the bounds finite.
            if (std::isnan(s) || std::isnan(b)) s = b = HUGE_VAL;
            slope = std::max(slope, s * scale);
            bend = std::max(bend, b * scale);
        }
        const bool bounded = to < backLimit && std::isfinite(slope) && std::isfinite(bend);
        g.slopeBound[i] = bounded ? 1.1 * slope : HUGE_VAL;
        g.bendBound[i] = bounded ? 1.1 * bend : HUGE_VAL;
        // Where (bend + 2 w slope) / (1 + w^2)^2 peaks (see Flat::planKnots(), views/flat.h).
        g.bendPeakAt[i] = bounded && slope > 0.0
                              ? (std::sqrt(bend * bend + 3.0 * slope * slope) - bend) / (3.0 * slope)
                              : 0.0;
    }
}

bool radialRises(RadialOf radial, const LensModel& lens, double halfField) {
    constexpr int kSteps = 4096;
    for (int i = 0; i <= kSteps; ++i)
        if (!(radial(lens, 1.0, halfField * i / kSteps).d1 > 0.0)) return false;
    return true;
}

}  // namespace wrp::lens
