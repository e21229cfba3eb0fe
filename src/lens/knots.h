// What the knot planners of every view kind share: the tolerance, the
// spacing it allows and the reach of a block. Double precision.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lens/geometry.h"
#include "lens/row_setup.h"

namespace wrp::lens {
namespace {

// How far an interpolated sample may stray from the lens formula's position
// (source pixels); float rounding of knots and interpolation adds well under
// 0.002 for sources up to 8192 pixels wide.
constexpr double kInterpolationTolerance = 0.008;

// The entry of Geometry::slopeBound and bendBound for rays with cos(theta) >= least.
inline int boundEntry(double least) {
    return std::min(std::max(static_cast<int>((1.0 - least) * Geometry::kBoundEntries / 2.0 + 1e-9), 0),
                    Geometry::kBoundEntries - 1);
}

// The largest knot spacing K whose interpolation error K^2 / 8 * bound
// (bound: on |P''| per sample) stays within the tolerance; 1 if none.
inline void setKnotStep(double bound, long long index, RowSetup& r) {
    r.knotStep = 1;
    for (int32_t k = kMaxKnotStep; k > 1; k /= 2)
        if (bound * k * k / 8.0 <= kInterpolationTolerance) {
            r.knotStep = k;
            break;
        }
    r.knotOffset = static_cast<int32_t>(index & (r.knotStep - 1));
}

// The output luma span [xa, xb] of the block holding sample `index` of a row,
// with the knots up to kMaxKnotStep samples past either end.
inline void blockReach(double stepX, long long index, double& xa, double& xb) {
    const double blockStart = static_cast<double>(index & ~static_cast<long long>(kBlock - 1));
    xa = (blockStart + 0.5 - kMaxKnotStep) * stepX;
    xb = (blockStart + 0.5 + kBlock + kMaxKnotStep) * stepX;
}

}  // namespace
}  // namespace wrp::lens
