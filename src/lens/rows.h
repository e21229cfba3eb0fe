// The row loops behind sourcePositionsOfRow(): one per (row kind, lens
// projection), float32 and written so that the compiler vectorises them
// (selects instead of branches, no calls). Included by the translation units
// that build them for each instruction set; everything here has internal
// linkage so that no out-of-line copy built for one instruction set can be
// picked by the linker for another.
#pragma once

#include <cstdint>

#include "lens/geometry.h"

namespace wrp::lens {

// Per-row constants, worked out in double by rowSetup() (geometry.cpp).
struct RowSetup {
    // Flat rows: lens ray of sample n = base + n * step.
    // Angular rows (equirectangular, cylindrical): longitude of sample n =
    // lon0 + n * lonStep, lens ray = base + sin(lon) * alongSin + cos(lon) * alongCos.
    float base[3];
    float step[3];
    float alongSin[3];
    float alongCos[3];
    float lon0;
    float lonStep;
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;

inline float minOf(float a, float b) { return b < a ? b : a; }
inline float maxOf(float a, float b) { return a < b ? b : a; }
inline float absOf(float a) { return a < 0.0f ? -a : a; }

// atan(a) / a for a in [0, 1]: a near-minimax polynomial in a^2, error of
// atan below 2e-7 rad.
inline float atanOverArg(float a) {
    const float t = a * a;
    float p = -0.00478058495f;
    p = p * t + 0.0245576054f;
    p = p * t - 0.0599054284f;
    p = p * t + 0.0994281322f;
    p = p * t - 0.140294418f;
    p = p * t + 0.199713796f;
    p = p * t - 0.333320946f;
    return p * t + 0.99999994f;
}

// sin(x) for x in [-pi/2, pi/2], error below 2e-7.
inline float sinHalfTurn(float x) {
    const float t = x * x;
    float p = 2.6052287e-06f;
    p = p * t - 0.000198090769f;
    p = p * t + 0.00833305065f;
    p = p * t - 0.166666582f;
    return (p * t + 1.0f) * x;
}

// theta / h for the ray (x, y, z) with h = |(x, y)|, n = |ray|, d = n + z > 0.
// theta = 2 atan(h / d); reduced to an argument in [0, 1] with one reciprocal.
// At h = 0 this gives 1 / n without a special case.
inline float thetaOverH(float h, float d) {
    const float inv = 1.0f / maxOf(maxOf(h, d), 1e-30f);
    const float a = minOf(h, d) * inv;
    const float p = atanOverArg(a);
    const float numerator = h <= d ? 2.0f * p : kPi - 2.0f * a * p;
    return numerator * inv;
}

// Source position of the lens ray (x, y, z); NaN for a miss.
template <LensProjection Lens>
inline void project(const Geometry& g, float x, float y, float z, float& X, float& Y) {
    const float h2 = x * x + y * y;
    const float n = __builtin_sqrtf(h2 + z * z);
    const float d = n + z;
    float s;  // source radius per unit of h, before the focal length
    if constexpr (Lens == LensProjection::Equidistant || Lens == LensProjection::KannalaBrandt) {
        s = thetaOverH(__builtin_sqrtf(h2), d);
        if constexpr (Lens == LensProjection::KannalaBrandt) {
            const float theta = s * __builtin_sqrtf(h2);
            const float t2 = theta * theta;
            s = s * (1.0f + t2 * (g.k[0] + t2 * (g.k[1] + t2 * (g.k[2] + t2 * g.k[3]))));
        }
    } else if constexpr (Lens == LensProjection::Equisolid) {
        s = __builtin_sqrtf(2.0f / (n * d));  // 2 sin(theta/2) = h sqrt(2 / (n d))
    } else if constexpr (Lens == LensProjection::Orthographic) {
        s = 1.0f / n;
    } else {
        s = 2.0f / d;  // 2 tan(theta/2) = 2h / (n + z)
    }
    const float px = g.centreX + g.focalX * s * (x + g.skew * y);
    const float py = g.centreY + g.focalY * s * y;
    const bool hit = z >= g.cosHalfField * n && px >= 0.0f && px < g.srcWidthF && py >= 0.0f &&
                     py < g.srcHeightF;
    X = hit ? px : __builtin_nanf("");
    Y = hit ? py : __builtin_nanf("");
}

template <LensProjection Lens>
void flatRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    for (int32_t n = 0; n < count; ++n) {
        const float fn = static_cast<float>(n);
        project<Lens>(g, r.base[0] + fn * r.step[0], r.base[1] + fn * r.step[1],
                      r.base[2] + fn * r.step[2], X[n], Y[n]);
    }
}

template <LensProjection Lens>
void angularRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    for (int32_t n = 0; n < count; ++n) {
        const float lon = minOf(maxOf(r.lon0 + static_cast<float>(n) * r.lonStep, -kPi), kPi);
        const float fromRight = kHalfPi - absOf(lon);                   // in [-pi/2, pi/2]
        const float c = sinHalfTurn(fromRight);
        const float sAbs = sinHalfTurn(kHalfPi - absOf(fromRight));
        const float s = lon < 0.0f ? -sAbs : sAbs;
        project<Lens>(g, r.base[0] + s * r.alongSin[0] + c * r.alongCos[0],
                      r.base[1] + s * r.alongSin[1] + c * r.alongCos[1],
                      r.base[2] + s * r.alongSin[2] + c * r.alongCos[2], X[n], Y[n]);
    }
}

template <LensProjection Lens>
void rowOfLens(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    if (g.view == ViewProjection::Flat)
        flatRow<Lens>(g, r, count, X, Y);
    else
        angularRow<Lens>(g, r, count, X, Y);
}

inline void rowOfGeometry(const Geometry& g, const RowSetup& r, int32_t count, float* X,
                          float* Y) {
    switch (g.lens) {
        case LensProjection::Equidistant:
            rowOfLens<LensProjection::Equidistant>(g, r, count, X, Y); break;
        case LensProjection::Equisolid:
            rowOfLens<LensProjection::Equisolid>(g, r, count, X, Y); break;
        case LensProjection::Orthographic:
            rowOfLens<LensProjection::Orthographic>(g, r, count, X, Y); break;
        case LensProjection::Stereographic:
            rowOfLens<LensProjection::Stereographic>(g, r, count, X, Y); break;
        case LensProjection::KannalaBrandt:
            rowOfLens<LensProjection::KannalaBrandt>(g, r, count, X, Y); break;
    }
}

}  // namespace

}  // namespace wrp::lens
