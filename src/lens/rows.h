// The row loops behind sourcePositionsOfRow(): one per row kind (flat or
// angular), lens projection and, for theta-based lenses, field width, and for
// flat rows one per knot spacing (the lens formula on every K-th sample,
// linear in between); float32 and written so that the compiler vectorises
// them (selects instead of branches, no calls). Included by the translation units
// that build them for each instruction set; everything here has internal
// linkage so that no out-of-line copy built for one instruction set can be
// picked by the linker for another.
#pragma once

#include <cstdint>
#include <cstring>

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
    // Rows, planned per block of kBlock samples (planKnots() and planAngularKnots() in
    // geometry.cpp): the lens formula is evaluated on every knotStep-th sample
    // (those whose index along the output row is a multiple of knotStep; the
    // first sample of the call is knotOffset past one) and interpolated
    // linearly in between; knotStep 1: on every sample. reachesFieldEdge: some
    // ray of the block may lie beyond the lens's field; raysInFront: every ray
    // of the block (and its knots) lies within 90 degrees of the lens axis.
    int32_t knotStep;
    int32_t knotOffset;
    bool reachesFieldEdge;
    bool raysInFront;
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;

// c ? a : b through the bits. The compiler would otherwise keep a branch
// around floating-point work it may not execute speculatively (it could trap),
// and not vectorise the loop.
inline float choose(bool c, float a, float b) {
    uint32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    const uint32_t mask = 0u - static_cast<uint32_t>(c);
    const uint32_t r = (ia & mask) | (ib & ~mask);
    float out;
    std::memcpy(&out, &r, 4);
    return out;
}
inline float minOf(float a, float b) { return choose(b < a, b, a); }
inline float maxOf(float a, float b) { return choose(a < b, b, a); }
inline float absOf(float a) { return __builtin_fabsf(a); }

// atan(a) / a of a^2 = t for a in [0, 1]: a near-minimax polynomial, error of
// atan below 2e-7 rad. Estrin's scheme: a shorter chain of dependent
// operations than Horner's.
inline float atanOverArg(float t) {
    const float t2 = t * t;
    const float t4 = t2 * t2;
    const float p01 = 0.99999994f - 0.333320946f * t;
    const float p23 = 0.199713796f - 0.140294418f * t;
    const float p45 = 0.0994281322f - 0.0599054284f * t;
    const float p67 = 0.0245576054f - 0.00478058495f * t;
    return (p01 + t2 * p23) + t4 * (p45 + t2 * p67);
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

// theta / h for the ray (x, y, z) with h^2 = x^2 + y^2, n = |ray|, d = n + z.
// With e = sqrt(d^2 + h^2), tan(theta / 4) = h / (d + e), which stays in
// [0, 1] for every field below 360 degrees: one polynomial, no branch, no
// sqrt of h^2. Near the axis this tends to 1 / n.
inline float thetaOverH(float h2, float d) {
    const float inv = 1.0f / (d + __builtin_sqrtf(d * d + h2));
    return 4.0f * atanOverArg(h2 * inv * inv) * inv;
}

// The same for fields up to 180 degrees: tan(theta / 2) = h / d is in [0, 1]
// for every ray that can hit, and needs no second square root.
inline float thetaOverHNarrow(float h2, float d) {
    const float inv = 1.0f / maxOf(d, 1e-30f);
    return 2.0f * atanOverArg(h2 * inv * inv) * inv;
}

// The constants of the lens and the source frame, copied out of the Geometry
// so that the compiler knows the output rows cannot change them.
struct LensConstants {
    float centreX, centreY, focalX, focalY, skew, k0, k1, k2, k3, cosHalfField, width, height;
    explicit LensConstants(const Geometry& g)
        : centreX(g.centreX), centreY(g.centreY), focalX(g.focalX), focalY(g.focalY),
          skew(g.skew), k0(g.k[0]), k1(g.k[1]), k2(g.k[2]), k3(g.k[3]),
          cosHalfField(g.cosHalfField), width(g.srcWidthF), height(g.srcHeightF) {}
};

// 0 for a hit, NaN for a miss: added to a position, it blanks it.
inline float missTerm(bool hit) {
    const uint32_t bits = hit ? 0u : 0x7fc00000u;
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

// Source position of the lens ray (x, y, z) by the lens's formula, without
// any miss test; returns |ray|. Narrow: the ray is within 90 degrees of the
// axis or misses (the narrow theta form is wrong beyond).
template <LensProjection Lens, bool Narrow>
inline float lensPosition(const LensConstants& c, float x, float y, float z, float& px,
                          float& py) {
    const float h2 = x * x + y * y;
    const float n = __builtin_sqrtf(h2 + z * z);
    const float d = n + z;
    float s;  // source radius per unit of h, before the focal length
    if constexpr (Lens == LensProjection::Equidistant || Lens == LensProjection::KannalaBrandt) {
        s = Narrow ? thetaOverHNarrow(h2, d) : thetaOverH(h2, d);
        if constexpr (Lens == LensProjection::KannalaBrandt) {
            const float t2 = s * s * h2;  // theta^2
            s = s * (1.0f + t2 * (c.k0 + t2 * (c.k1 + t2 * (c.k2 + t2 * c.k3))));
        }
    } else if constexpr (Lens == LensProjection::Equisolid) {
        s = __builtin_sqrtf(2.0f / maxOf(n * d, 1e-30f));  // 2 sin(theta/2) = h sqrt(2 / (n d))
    } else if constexpr (Lens == LensProjection::Orthographic) {
        s = 1.0f / n;
    } else {
        s = 2.0f / maxOf(d, 1e-30f);  // 2 tan(theta/2) = 2h / (n + z)
    }
    if constexpr (Lens == LensProjection::KannalaBrandt) {
        px = c.centreX + c.focalX * s * (x + c.skew * y);
        py = c.centreY + c.focalY * s * y;
    } else {
        const float fs = c.focalX * s;
        px = c.centreX + fs * x;
        py = c.centreY + fs * y;
    }
    return n;
}

// Whether the source position (px, py) lies in the frame. Bitwise, not
// short-circuit: no branches in the loops. NaN compares false.
inline bool inFrame(const LensConstants& c, float px, float py) {
    return (px >= 0.0f) & (px < c.width) & (py >= 0.0f) & (py < c.height);
}

// Source position of the lens ray (x, y, z); NaN for a miss.
template <LensProjection Lens, bool Narrow>
inline void project(const LensConstants& c, float x, float y, float z, float& X, float& Y) {
    float px, py;
    const float n = lensPosition<Lens, Narrow>(c, x, y, z, px, py);
    const float miss = missTerm((z >= c.cosHalfField * n) & inFrame(c, px, py));
    X = px + miss;
    Y = py + miss;
}

template <LensProjection Lens, bool Narrow>
void flatRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    const LensConstants c(g);
    const float b0 = r.base[0], b1 = r.base[1], b2 = r.base[2];
    const float s0 = r.step[0], s1 = r.step[1], s2 = r.step[2];
    for (int32_t n = 0; n < count; ++n) {
        const float fn = static_cast<float>(n);
        project<Lens, Narrow>(c, b0 + fn * s0, b1 + fn * s1, b2 + fn * s2, X[n], Y[n]);
    }
}

// sin and cos of lon in [-pi, pi] from one polynomial.
inline void sinCosHalfCircle(float lon, float& sinLon, float& cosLon) {
    const float fromSide = kHalfPi - absOf(lon);  // in [-pi/2, pi/2]
    cosLon = sinHalfTurn(fromSide);
    sinLon = __builtin_copysignf(sinHalfTurn(kHalfPi - absOf(fromSide)), lon);
}

template <LensProjection Lens, bool Narrow>
void angularRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    const LensConstants c(g);
    const float b0 = r.base[0], b1 = r.base[1], b2 = r.base[2];
    const float s0 = r.alongSin[0], s1 = r.alongSin[1], s2 = r.alongSin[2];
    const float c0 = r.alongCos[0], c1 = r.alongCos[1], c2 = r.alongCos[2];
    const float lon0 = r.lon0, lonStep = r.lonStep;
    for (int32_t n = 0; n < count; ++n) {
        const float lon = minOf(maxOf(lon0 + static_cast<float>(n) * lonStep, -kPi), kPi);
        float sinLon, cosLon;
        sinCosHalfCircle(lon, sinLon, cosLon);
        project<Lens, Narrow>(c, b0 + sinLon * s0 + cosLon * c0, b1 + sinLon * s1 + cosLon * c1,
                              b2 + sinLon * s2 + cosLon * c2, X[n], Y[n]);
    }
}

// Interpolated rows go through blocks of this many samples, each starting on
// a knot.
constexpr int32_t kBlock = 256;

// Positions by the lens formula, unblanked, at `count` knots `spacing` samples
// apart from sample `first` of a row. InFront: the narrow theta form, right
// for every ray within 90 degrees of the axis whatever the lens field.
// Angular rows' knots lie within [-pi, pi] of longitude (planAngularKnots()).
template <LensProjection Lens, bool InFront, bool Angular>
void knotsOfRow(const LensConstants& c, const RowSetup& r, int32_t first, int32_t spacing,
                int32_t count, float* kx, float* ky) {
    for (int32_t j = 0; j < count; ++j) {
        const float fn = static_cast<float>(first + j * spacing);
        if constexpr (Angular) {
            float sinLon, cosLon;
            sinCosHalfCircle(r.lon0 + fn * r.lonStep, sinLon, cosLon);
            lensPosition<Lens, InFront>(
                c, r.base[0] + sinLon * r.alongSin[0] + cosLon * r.alongCos[0],
                r.base[1] + sinLon * r.alongSin[1] + cosLon * r.alongCos[1],
                r.base[2] + sinLon * r.alongSin[2] + cosLon * r.alongCos[2], kx[j], ky[j]);
        } else {
            lensPosition<Lens, InFront>(c, r.base[0] + fn * r.step[0], r.base[1] + fn * r.step[1],
                                        r.base[2] + fn * r.step[2], kx[j], ky[j]);
        }
    }
}

// Knots are computed in whole vectors of this many (the ones past the block
// are not used): a scalar tail would cost as much as a vector.
constexpr int32_t kKnotRun = 8;

// K samples per interval between consecutive knots, the first on the knot.
template <int32_t K>
void interpolateKnots(const float* kx, const float* ky, int32_t intervals, float* px, float* py) {
    constexpr float kInverse = 1.0f / K;  // a power of two: exact
    for (int32_t j = 0; j < intervals; ++j) {
        const float dx = (kx[j + 1] - kx[j]) * kInverse, dy = (ky[j + 1] - ky[j]) * kInverse;
        for (int32_t t = 0; t < K; ++t) {
            px[j * K + t] = kx[j] + static_cast<float>(t) * dx;
            py[j * K + t] = ky[j] + static_cast<float>(t) * dy;
        }
    }
}

// Samples first .. first + count - 1 of a flat row from their positions px,
// py: NaN where the position is outside the frame or, with FieldTest, the ray
// beyond the lens's field. The field test on squares needs no square root:
// z >= cos(F/2) |ray| is z >= 0 and z^2 >= cos^2 |ray|^2 for fields up to 180
// degrees, z >= 0 or z^2 <= cos^2 |ray|^2 for wider ones.
template <bool FieldTest>
void blankRow(const LensConstants& c, const RowSetup& r, int32_t first, int32_t count,
              const float* px, const float* py, float* X, float* Y) {
    const float cos2 = c.cosHalfField * c.cosHalfField;
    const bool wide = c.cosHalfField < 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        bool hit = inFrame(c, px[i], py[i]);
        if constexpr (FieldTest) {
            const float fn = static_cast<float>(first + i);
            const float x = r.base[0] + fn * r.step[0], y = r.base[1] + fn * r.step[1],
                        z = r.base[2] + fn * r.step[2];
            const float z2 = z * z;
            const bool front = z >= 0.0f, steep = z2 >= cos2 * (x * x + y * y + z2);
            hit = hit & ((front & steep) | (wide & (front | !steep)));
        }
        const float miss = missTerm(hit);
        X[i] = px[i] + miss;
        Y[i] = py[i] + miss;
    }
}

// Whether every knot lies at least 1/64 pixel inside the frame: then so does
// every sample interpolated between them (float rounding moves them by far
// less), and the frame test would pass them all.
inline bool knotsWellInside(const LensConstants& c, const float* kx, const float* ky,
                            int32_t count) {
    constexpr float kMargin = 1.0f / 64.0f;
    const float right = c.width - kMargin, bottom = c.height - kMargin;
    int32_t outside = 0;
    for (int32_t j = 0; j < count; ++j)
        outside |= !((kx[j] >= kMargin) & (kx[j] < right) & (ky[j] >= kMargin) & (ky[j] < bottom));
    return outside == 0;
}

// A flat or angular row on knots K apart. Angular rows are planned so that no
// ray of theirs lies near the field's edge: they need no field test.
template <LensProjection Lens, int32_t K, bool Angular>
void interpolatedRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    static_assert(kBlock % K == 0, "blocks start on knots");
    const LensConstants c(g);
    constexpr int32_t kKnots = (kBlock / K + kKnotRun) / kKnotRun * kKnotRun;
    float kx[kKnots], ky[kKnots], px[kBlock], py[kBlock];
    for (int32_t start = -r.knotOffset; start < count; start += kBlock) {
        const int32_t end = count - start < kBlock ? count : start + kBlock;
        const int32_t intervals = (end - start + K - 1) / K;
        const int32_t knots = (intervals + kKnotRun) / kKnotRun * kKnotRun;
        if (r.raysInFront)
            knotsOfRow<Lens, true, Angular>(c, r, start, K, knots, kx, ky);
        else
            knotsOfRow<Lens, false, Angular>(c, r, start, K, knots, kx, ky);
        interpolateKnots<K>(kx, ky, intervals, px, py);
        const int32_t first = start > 0 ? start : 0, skip = first - start;
        if (!Angular && r.reachesFieldEdge) {
            blankRow<true>(c, r, first, end - first, px + skip, py + skip, X + first, Y + first);
        } else if (!knotsWellInside(c, kx, ky, intervals + 1)) {
            blankRow<false>(c, r, first, end - first, px + skip, py + skip, X + first, Y + first);
        } else {  // every sample a hit
            std::memcpy(X + first, px + skip, sizeof(float) * static_cast<size_t>(end - first));
            std::memcpy(Y + first, py + skip, sizeof(float) * static_cast<size_t>(end - first));
        }
    }
}

template <LensProjection Lens, bool Narrow, bool Angular>
void rowOnKnots(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    switch (r.knotStep) {
        case 2: return interpolatedRow<Lens, 2, Angular>(g, r, count, X, Y);
        case 4: return interpolatedRow<Lens, 4, Angular>(g, r, count, X, Y);
        case 8: return interpolatedRow<Lens, 8, Angular>(g, r, count, X, Y);
        case 16: return interpolatedRow<Lens, 16, Angular>(g, r, count, X, Y);
        default:
            if constexpr (Angular)
                return angularRow<Lens, Narrow>(g, r, count, X, Y);
            else
                return flatRow<Lens, Narrow>(g, r, count, X, Y);
    }
}

template <LensProjection Lens, bool Narrow = false>
void rowOfLens(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    if (g.view != ViewProjection::Flat) return rowOnKnots<Lens, Narrow, true>(g, r, count, X, Y);
    return rowOnKnots<Lens, Narrow, false>(g, r, count, X, Y);
}

// The projections that take theta itself have a cheaper form for narrow fields.
template <LensProjection Lens>
void rowOfAngularLens(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    if (g.narrowField)
        rowOfLens<Lens, true>(g, r, count, X, Y);
    else
        rowOfLens<Lens, false>(g, r, count, X, Y);
}

inline void rowOfGeometry(const Geometry& g, const RowSetup& r, int32_t count, float* X,
                          float* Y) {
    switch (g.lens) {
        case LensProjection::Equidistant:
            rowOfAngularLens<LensProjection::Equidistant>(g, r, count, X, Y); break;
        case LensProjection::KannalaBrandt:
            rowOfAngularLens<LensProjection::KannalaBrandt>(g, r, count, X, Y); break;
        case LensProjection::Equisolid:
            rowOfLens<LensProjection::Equisolid>(g, r, count, X, Y); break;
        case LensProjection::Orthographic:
            rowOfLens<LensProjection::Orthographic>(g, r, count, X, Y); break;
        case LensProjection::Stereographic:
            rowOfLens<LensProjection::Stereographic>(g, r, count, X, Y); break;
    }
}

}  // namespace

}  // namespace wrp::lens
