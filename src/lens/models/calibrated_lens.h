// Helpers of the calibrated models beyond Kannala-Brandt (double sphere,
// extended unified, unified, FOV, polynomial): their own parameters' checks,
// the field against the edge of a model's domain, derivatives of r(theta) by
// differences where the closed forms would only be longer, and their float
// constants.
#pragma once

#include <cmath>
#include <initializer_list>

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

inline bool finiteAll(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Whether every ray of the lens's field lies strictly inside the domain
// whose edge is at cos(theta) = cosEdge (compared as angles: cos(pi/2) is not 0).
inline bool fieldWithin(const LensModel& lens, double cosEdge) {
    return lens.fieldOfViewDeg / 2.0 * kRadPerDeg < std::acos(std::min(std::max(cosEdge, -1.0), 1.0));
}

// The full field, degrees, of a domain edge at cos(theta) = cosEdge.
inline double fieldOfCos(double cosEdge) {
    return 2.0 * std::acos(std::min(std::max(cosEdge, -1.0), 1.0)) / kRadPerDeg;
}

// r, r', r'' of r(theta) by central differences (backward ones at the edge
// of a domain, where r gives NaN beyond): well within the 10 % the
// derivative bounds allow, and r' > 0 decided to 1e-9. Beyond the domain
// all three are infinite, so that the derivative bounds there are too and
// rows reaching there are evaluated on every sample.
template <typename R>
Radial radialByDifferences(R r, double theta) {
    constexpr double h = 1e-5;
    const double f0 = r(theta), fm = r(theta - h), fp = r(theta + h);
    if (std::isnan(f0) || std::isnan(fm)) return {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    if (std::isnan(fp) || theta + h > kPiD) {
        const double fmm = r(theta - 2.0 * h);
        return {f0, (3.0 * f0 - 4.0 * fm + fmm) / (2.0 * h), (f0 - 2.0 * fm + fmm) / (h * h)};
    }
    return {f0, (fp - fm) / (2.0 * h), (fp - 2.0 * f0 + fm) / (h * h)};
}

inline void setCoefficients(Geometry& g, std::initializer_list<double> values) {
    int32_t i = 0;
    for (double v : values) g.coefficients[i++] = static_cast<float>(v);
}

// Every sample evaluated: for a model whose position is not a function of
// theta alone and has no bound of its own.
inline void withoutDerivativeBounds(Geometry& g) {
    for (int32_t i = 0; i < Geometry::kBoundEntries; ++i) {
        g.slopeBound[i] = HUGE_VAL;
        g.bendBound[i] = HUGE_VAL;
        g.bendPeakAt[i] = 0.0;
    }
}

}  // namespace
}  // namespace wrp::lens
