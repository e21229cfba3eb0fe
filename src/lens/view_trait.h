// What a view kind gives the rest of the geometry: the contract of a view
// trait and the forms of a row's rays that the row loops know.
//
// A view kind is one struct in src/lens/views/, listed once in the view
// table (views.h). It gives:
//   kRow                          its row of the table: value, name, field ranges
//   Rays                          the float32 form of a row's rays (below) that
//                                 the row loops (rows.h) are built for
//   verticalFieldDeg(h, aspect)   the vertical field that makes output pixels
//                                 square for horizontal field h (degrees)
//   elevationFits(|e|, v)         whether a window of vertical field v slid by
//                                 elevation e (degrees) stays within range
//   prepare(halfH, halfV, elevation, g)
//                                 Geometry::rangeU, rangeV and shiftV from the
//                                 half fields and the elevation (radians)
//   RowPlan, rowPlan(g, v, stepX)
//                                 what every block of the row at view coordinate v
//                                 shares, samples stepX output luma apart: worked
//                                 out once per row, read by rowSetup and planKnots
//   rowSetup(g, row, u0, du, r)   the rays of the row's samples at u0 + n du, into
//                                 RowSetup
//   viewRay(g, u, v, ray)         double: the view ray (view frame, before the
//                                 rotation; any length) of view coordinates u, v
//   viewCoordinates(g, ray, u, v) double: the inverse, for a view ray of any
//                                 length but zero; false for a ray the kind
//                                 cannot show (behind a flat view's plane)
//   planKnots(g, row, index, r)
//                                 the knot spacing and field flags of the block
//                                 holding sample `index`, such that linear
//                                 interpolation between knots strays at most
//                                 kInterpolationTolerance from the lens formula
//                                 (knots.h) and, with K > 1, field misses are
//                                 caught by reachesFieldEdge
// View coordinates: u = x * toU - 1 and v = y * toV - 1 over the output, in [-1, 1].
// Internal linkage throughout, as for the lens traits.
#pragma once

#include <cstdint>

#include "lens/float_math.h"
#include "lens/geometry.h"
#include "lens/row_setup.h"

namespace wrp::lens {

// One row of the view table.
struct ViewRow {
    ViewProjection projection;
    const char* name;
    double mostHorizontalDeg;  // the horizontal field lies in (0, most) ...
    bool horizontalIncluded;   // ... or (0, most]
    double mostVerticalDeg;
    bool verticalIncluded;
};

namespace {

// Rays along a straight line: sample n's ray is base + n * step.
struct LinearRays {
    float b0, b1, b2, s0, s1, s2;
    explicit LinearRays(const RowSetup& r)
        : b0(r.base[0]), b1(r.base[1]), b2(r.base[2]), s0(r.step[0]), s1(r.step[1]), s2(r.step[2]) {}
    WRP_LENS_INLINE void at(float n, float& x, float& y, float& z) const {
        x = b0 + n * s0;
        y = b1 + n * s1;
        z = b2 + n * s2;
    }
};

// Rays along a circle of latitude: sample n at longitude lon0 + n * lonStep
// (held within [-pi, pi]), ray base + sin(lon) * alongSin + cos(lon) * alongCos.
struct LongitudeRays {
    float b0, b1, b2, s0, s1, s2, c0, c1, c2, lon0, lonStep;
    explicit LongitudeRays(const RowSetup& r)
        : b0(r.base[0]),
          b1(r.base[1]),
          b2(r.base[2]),
          s0(r.alongSin[0]),
          s1(r.alongSin[1]),
          s2(r.alongSin[2]),
          c0(r.alongCos[0]),
          c1(r.alongCos[1]),
          c2(r.alongCos[2]),
          lon0(r.lon0),
          lonStep(r.lonStep) {}
    WRP_LENS_INLINE void at(float n, float& x, float& y, float& z) const {
        const float lon = minOf(maxOf(lon0 + n * lonStep, -kPi), kPi);
        float sinLon, cosLon;
        sinCosHalfCircle(lon, sinLon, cosLon);
        x = b0 + sinLon * s0 + cosLon * c0;
        y = b1 + sinLon * s1 + cosLon * c1;
        z = b2 + sinLon * s2 + cosLon * c2;
    }
};

}  // namespace
}  // namespace wrp::lens
