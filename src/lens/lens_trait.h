// What a lens model gives the rest of the geometry: the contract of a lens
// trait, the constants its vector form reads, and the helpers that make a
// radially symmetric model out of r(theta) alone.
//
// A lens model is one struct in src/lens/models/, listed once in the lens
// table (lenses.h). It gives:
//   kRow                          its row of the table: number, name, fields, range
//   kNarrowForm                   whether position<true> is a cheaper form that is
//                                 right for rays within 90 degrees of the axis
//   check(lens)                   its own ranges (finiteness and the field of view
//                                 against kRow are checked for every model)
//   prepare(lens, g)              its float constants and derivative bounds (below)
//   position<Narrow>(c, x, y, z, px, py)
//                                 the float32 vector form: lens ray (any length) to
//                                 source position, no miss test; returns |ray|
//   project(lens, ray, X, Y)      double: unit lens ray to source position; false
//                                 beyond the field
//   unproject(lens, X, Y, ray)    double: source position to unit lens ray; false
//                                 beyond the field
// A model that projects a ray directly (a distortion that is not a function of
// theta alone) writes these six itself; its derivative bounds must still bound
// |P'| and |P''| along great circles (see fillDerivativeBounds()), or it
// fills them with HUGE_VAL and every sample is evaluated.
//
// A radially symmetric model derives from CircleLens<Model> (r = f r(theta),
// f fixed by the image circle) or IntrinsicLens<Model> (r(theta) in focal
// units, then fx, fy, skew, cx, cy as a calibration gives them) and gives
// only r(theta):
//   radial(lens, focal, theta)    focal * r(theta) and its first two derivatives
//   theta(lens, radius)           the inverse: theta of a radius in focal units
//   radius(lens, focal, theta)    optional: radial(...).r alone, where the derivatives
//                                 cost more evaluations (the point calls read it)
//   rayOf(lens, mx, my, ray)      optional: the unit ray of the point (mx, my) in focal
//                                 units within the field, where the inverse has a closed
//                                 form that needs no theta
//   radiusPerH<Narrow>(c, h2, n, d)
//                                 float r(theta) / h in focal units for the ray
//                                 with h^2 = x^2 + y^2, n = |ray|, d = n + z
// Nothing here allocates or keeps state. Internal linkage throughout: the
// vector forms are built once per instruction set (float_math.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lens/float_math.h"
#include "lens/geometry.h"

namespace wrp::lens {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kRadPerDeg = kPiD / 180.0;

// Which fields of LensModel a model reads (besides the field of view).
enum class LensParameters : int32_t {
    ImageCircle,  // circleCentreX, circleCentreY, circleRadius
    Intrinsics,   // fx, fy, cx, cy, skew and the coefficients k
};

// One row of the lens table.
struct LensRow {
    LensProjection projection;
    const char* name;
    LensParameters parameters;
    double mostFieldDeg;     // the field of view lies in (0, mostFieldDeg) ...
    bool mostFieldIncluded;  // ... or (0, mostFieldDeg]
};

// r(theta) and its first two derivatives by theta.
struct Radial {
    double r, d1, d2;
};

using RadialOf = Radial (*)(const LensModel& lens, double focal, double theta);

// Geometry::slopeBound, bendBound and bendPeakAt of a symmetric lens whose
// source radius is scale * radial(lens, focal, theta).r (lens_bounds.cpp).
void fillDerivativeBounds(RadialOf radial, const LensModel& lens, double focal, double scale, Geometry& g);

// Whether r(theta) rises over [0, halfField], checked on a grid fine enough
// for a degree-9 polynomial over at most pi radians.
bool radialRises(RadialOf radial, const LensModel& lens, double halfField);

namespace {

// The constants of the lens and the source frame, copied out of the Geometry
// so that the compiler knows the output rows cannot change them.
struct LensConstants {
    float centreX, centreY, focalX, focalY, skew;
    float k[Geometry::kLensCoefficients];
    float cosHalfField, width, height;
    explicit LensConstants(const Geometry& g)
        : centreX(g.centreX),
          centreY(g.centreY),
          focalX(g.focalX),
          focalY(g.focalY),
          skew(g.skew),
          cosHalfField(g.cosHalfField),
          width(g.srcWidthF),
          height(g.srcHeightF) {
        for (int32_t i = 0; i < Geometry::kLensCoefficients; ++i) k[i] = g.coefficients[i];
    }
};

// The unit ray at angle theta from the axis through the offset (dx, dy) from
// the centre of a symmetric lens, rho = |(dx, dy)|. The sine is taken
// whatever rho, so that the compiler makes one sincos call of the two.
inline void rayOfTheta(double theta, double dx, double dy, double rho, double ray[3]) {
    const double sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    const double s = rho > 0.0 ? sinTheta / rho : 0.0;
    ray[0] = s * dx;
    ray[1] = s * dy;
    ray[2] = cosTheta;
}
inline void rayOfTheta(double theta, double dx, double dy, double ray[3]) {
    rayOfTheta(theta, dx, dy, std::hypot(dx, dy), ray);
}

// r(theta) alone, for the point calls: the model's radius() where it has one
// (cheaper than radial(), whose derivatives may cost two more evaluations),
// else radial().r.
template <typename Model>
auto radiusOf(const LensModel& lens, double focal, double theta, int)
    -> decltype(Model::radius(lens, focal, theta)) {
    return Model::radius(lens, focal, theta);
}
template <typename Model>
double radiusOf(const LensModel& lens, double focal, double theta, long) {
    return Model::radial(lens, focal, theta).r;
}
template <typename Model>
double radiusOf(const LensModel& lens, double focal, double theta) {
    return radiusOf<Model>(lens, focal, theta, 0);
}

// Theta of a source radius (focal units) within the field, by the model's inverse.
template <typename Model>
bool thetaWithinField(const LensModel& lens, double radius, double& theta) {
    const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
    if (radius > radiusOf<Model>(lens, 1.0, halfField) * (1.0 + 1e-12)) return false;
    theta = std::min(Model::theta(lens, radius), halfField);
    return true;
}

// The unit ray of the point (dx, dy), focal units from the centre, or false
// beyond the field: by the model's closed-form rayOf() where it has one (a
// radius within rounding past the field's taken at the field's edge), else
// through theta. Overloads chosen as radiusOf()'s.
template <typename Model>
auto rayWithinField(const LensModel& lens, double dx, double dy, double ray[3], int)
    -> decltype(Model::rayOf(lens, dx, dy, ray), true) {
    const double most = radiusOf<Model>(lens, 1.0, lens.fieldOfViewDeg / 2.0 * kRadPerDeg);
    const double radius = std::sqrt(dx * dx + dy * dy);  // an overflow (inf) is beyond the field too
    if (radius > most * (1.0 + 1e-12)) return false;
    const double inside = radius > most ? most / radius : 1.0;
    Model::rayOf(lens, dx * inside, dy * inside, ray);
    return true;
}
template <typename Model>
bool rayWithinField(const LensModel& lens, double dx, double dy, double ray[3], long) {
    double theta;
    const double rho = std::sqrt(dx * dx + dy * dy);
    if (!thetaWithinField<Model>(lens, rho, theta)) return false;
    rayOfTheta(theta, dx, dy, rho, ray);
    return true;
}

template <typename Model>
struct CircleLens {
    static constexpr bool kNarrowForm = false;

    // f from the circle: r(fieldOfView / 2) = radius.
    static double focalOf(const LensModel& lens) {
        return lens.circleRadius / radiusOf<Model>(lens, 1.0, lens.fieldOfViewDeg / 2.0 * kRadPerDeg);
    }

    static GeometryError check(const LensModel& lens) {
        return lens.circleRadius > 0.0 ? GeometryError::None : GeometryError::RadiusNotPositive;
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        const double focal = focalOf(lens);
        g.centreX = static_cast<float>(lens.circleCentreX);
        g.centreY = static_cast<float>(lens.circleCentreY);
        g.focalX = g.focalY = static_cast<float>(focal);
        fillDerivativeBounds(Model::radial, lens, focal, 1.0, g);
    }

    template <bool Narrow>
    WRP_LENS_INLINE static float position(const LensConstants& c, float x, float y, float z, float& px,
                                          float& py) {
        const float h2 = x * x + y * y;
        const float n = __builtin_sqrtf(h2 + z * z);
        const float fs = c.focalX * Model::template radiusPerH<Narrow>(c, h2, n, n + z);
        px = c.centreX + fs * x;
        py = c.centreY + fs * y;
        return n;
    }

    static bool project(const LensModel& lens, const double ray[3], double& X, double& Y) {
        const double h = std::hypot(ray[0], ray[1]), theta = std::atan2(h, ray[2]);
        if (theta > lens.fieldOfViewDeg / 2.0 * kRadPerDeg) return false;
        const double perH = h > 0.0 ? radiusOf<Model>(lens, focalOf(lens), theta) / h : 0.0;
        X = lens.circleCentreX + perH * ray[0];
        Y = lens.circleCentreY + perH * ray[1];
        return true;
    }

    static bool unproject(const LensModel& lens, double X, double Y, double ray[3]) {
        const double dx = X - lens.circleCentreX, dy = Y - lens.circleCentreY;
        double theta;
        if (!thetaWithinField<Model>(lens, std::hypot(dx, dy) / focalOf(lens), theta)) return false;
        rayOfTheta(theta, dx, dy, ray);
        return true;
    }
};

template <typename Model>
struct IntrinsicLens {
    static constexpr bool kNarrowForm = false;

    static GeometryError check(const LensModel& lens) {
        if (!(lens.fx > 0.0 && lens.fy > 0.0)) return GeometryError::FocalLengthNotPositive;
        if (!radialRises(Model::radial, lens, lens.fieldOfViewDeg / 2.0 * kRadPerDeg))
            return GeometryError::DistortionNotMonotonic;
        return GeometryError::None;
    }

    static void prepare(const LensModel& lens, Geometry& g) {
        // A calibration puts pixel centres on integers, this library at i + 0.5.
        g.centreX = static_cast<float>(lens.cx + 0.5);
        g.centreY = static_cast<float>(lens.cy + 0.5);
        g.focalX = static_cast<float>(lens.fx);
        g.focalY = static_cast<float>(lens.fy);
        g.skew = static_cast<float>(lens.skew);
        for (int i = 0; i < 4; ++i) g.coefficients[i] = static_cast<float>(lens.k[i]);
        // Scaled by the norm of the matrix (fx, fx skew; 0, fy): the root of
        // the larger eigenvalue of its Gram matrix, from its trace and determinant.
        const double trace = lens.fx * lens.fx * (1.0 + lens.skew * lens.skew) + lens.fy * lens.fy;
        const double det = lens.fx * lens.fy;
        const double norm =
            std::sqrt((trace + std::sqrt(std::max(trace * trace - 4.0 * det * det, 0.0))) / 2.0);
        fillDerivativeBounds(Model::radial, lens, 1.0, norm * (1.0 + 1e-12), g);
    }

    template <bool Narrow>
    WRP_LENS_INLINE static float position(const LensConstants& c, float x, float y, float z, float& px,
                                          float& py) {
        const float h2 = x * x + y * y;
        const float n = __builtin_sqrtf(h2 + z * z);
        const float s = Model::template radiusPerH<Narrow>(c, h2, n, n + z);
        px = c.centreX + c.focalX * s * (x + c.skew * y);
        py = c.centreY + c.focalY * s * y;
        return n;
    }

    static bool project(const LensModel& lens, const double ray[3], double& X, double& Y) {
        const double h = std::hypot(ray[0], ray[1]), theta = std::atan2(h, ray[2]);
        if (theta > lens.fieldOfViewDeg / 2.0 * kRadPerDeg) return false;
        const double perH = h > 0.0 ? radiusOf<Model>(lens, 1.0, theta) / h : 0.0;
        const double xd = perH * ray[0], yd = perH * ray[1];
        X = lens.fx * (xd + lens.skew * yd) + lens.cx + 0.5;
        Y = lens.fy * yd + lens.cy + 0.5;
        return true;
    }

    static bool unproject(const LensModel& lens, double X, double Y, double ray[3]) {
        const double yd = (Y - 0.5 - lens.cy) / lens.fy;
        const double xd = (X - 0.5 - lens.cx) / lens.fx - lens.skew * yd;
        return rayWithinField<Model>(lens, xd, yd, ray, 0);
    }
};

}  // namespace
}  // namespace wrp::lens
