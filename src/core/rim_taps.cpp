#include "core/rim_taps.h"

#include <algorithm>
#include <cmath>

namespace wrp {

namespace {

// The squared distance of a plane position from the centre, in radii.
inline double radii2(const RimEllipse& rim, double x, double y) {
    const double u = (x - rim.centreX) / rim.radiusX, v = (y - rim.centreY) / rim.radiusY;
    return u * u + v * v;
}

// Weights of the neighbourhood at (cx, cy) whose outside samples weigh
// nothing; `inside` bit 2 * row + column set where the sample lies inside.
uint32_t weightsInside(const RimEllipse& rim, int32_t cx, int32_t cy, uint32_t wx, uint32_t wy) {
    uint32_t inside = 0;
    int32_t innermost = 0;
    double nearest = 0.0;
    for (int32_t t = 0; t < 4; ++t) {
        const double d = radii2(rim, cx + (t & 1) + 0.5, cy + (t >> 1) + 0.5);
        if (d <= 1.0) inside |= 1u << t;
        if (t == 0 || d < nearest) nearest = d, innermost = t;
    }
    if (inside == 0xFu) return packBilinearWeights(wx, wy);
    constexpr uint32_t one = kBilinearWeightOne;
    if (inside == 0) return packBilinearWeights(innermost & 1 ? one : 0, innermost >> 1 ? one : 0);
    // wx' in {wx, 0, one}, wy' likewise: the nearest whose outside samples
    // weigh nothing. The four corners are among them, so one exists.
    const uint32_t xs[3] = {wx, 0, one}, ys[3] = {wy, 0, one};
    uint32_t best = 0, bestCost = ~0u;
    for (uint32_t a : xs)
        for (uint32_t b : ys) {
            const uint32_t w[4] = {(one - a) * (one - b), a * (one - b), (one - a) * b, a * b};
            bool clean = true;
            for (int32_t t = 0; t < 4; ++t) clean = clean && ((inside >> t & 1u) != 0 || w[t] == 0);
            const uint32_t cost = (a > wx ? a - wx : wx - a) + (b > wy ? b - wy : wy - b);
            if (clean && cost < bestCost) bestCost = cost, best = packBilinearWeights(a, b);
        }
    return best;
}

// The radius, in radii, inside which every neighbourhood lies wholly within
// the ellipse: its sample centres lie within sqrt(2) pixels of its position
// (clamped ones at the frame's edge further, but those count only when the
// circle crosses the edge; `margin` pixels cover them there).
template <typename Real>
Real safeRadius(const RimEllipse& rim, Real margin) {
    const Real radiusX = static_cast<Real>(rim.radiusX), radiusY = static_cast<Real>(rim.radiusY);
    const Real innerX = radiusX - margin, innerY = radiusY - margin;
    return innerX <= 0 || innerY <= 0 ? Real{0} : innerX < innerY ? innerX / radiusX : innerY / radiusY;
}

}  // namespace

void keepBilinearTapsInside(const RimEllipse& rim, const PlaneLayout& plane, const float* X, const float* Y,
                            int32_t count, const int32_t* entries, uint32_t* weights) {
    const double safe = safeRadius(rim, 2.5);
    const double safe2 = safe * safe;
    // Most positions lie far inside: a float pass the compiler vectorises
    // marks the few near the rim. While the circle's numbers stay below 2^20
    // pixels float rounds a position's distance by under 0.2 of a pixel, so
    // its half pixel more of margin passes over no position the test in
    // double precision below would take; beyond, it marks every position.
    const double largest = std::max({std::abs(rim.centreX), std::abs(rim.centreY), rim.radiusX, rim.radiusY});
    const float near = largest < 0x1p20 ? safeRadius(rim, 3.0f) : 0.0f;
    const float near2 = near * near;
    const float centreX = static_cast<float>(rim.centreX), centreY = static_cast<float>(rim.centreY);
    const float perRadiusX = 1.0f / static_cast<float>(rim.radiusX);
    const float perRadiusY = 1.0f / static_cast<float>(rim.radiusY);
    constexpr int32_t kBlock = 64;
    for (int32_t n0 = 0; n0 < count; n0 += kBlock) {
        const int32_t block = count - n0 < kBlock ? count - n0 : kBlock;
        uint8_t nearRim[kBlock];
        uint8_t any = 0;
        for (int32_t i = 0; i < block; ++i) {
            const float u = (X[n0 + i] - centreX) * perRadiusX, v = (Y[n0 + i] - centreY) * perRadiusY;
            // NaN (a miss, whose entry is the fill entry) compares false.
            nearRim[i] = !(u * u + v * v < near2);
            any |= nearRim[i];
        }
        if (any == 0) continue;
        for (int32_t i = 0; i < block; ++i) {
            const int32_t n = n0 + i;
            if (!nearRim[i] || entries[n] == kFillEntry || radii2(rim, X[n], Y[n]) < safe2) continue;
            int32_t wx, wy;
            const int32_t cx = bilinearCell(X[n], plane.width, wx);
            const int32_t cy = bilinearCell(Y[n], plane.height, wy);
            weights[n] = weightsInside(rim, cx, cy, static_cast<uint32_t>(wx), static_cast<uint32_t>(wy));
        }
    }
}

}  // namespace wrp
