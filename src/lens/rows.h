// The row loops behind sourcePositionsOfRow(): one per row kind (flat or
// angular), lens model (its trait's vector form, lenses.h) and, for models
// with a narrow form, field width, and for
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
#include "lens/lenses.h"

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

// Whether the source position (px, py) lies in the frame. Bitwise, not
// short-circuit: no branches in the loops. NaN compares false.
inline bool inFrame(const LensConstants& c, float px, float py) {
    return (px >= 0.0f) & (px < c.width) & (py >= 0.0f) & (py < c.height);
}

// Source position of the lens ray (x, y, z); NaN for a miss.
template <typename Lens, bool Narrow>
inline void project(const LensConstants& c, float x, float y, float z, float& X, float& Y) {
    float px, py;
    const float n = Lens::template position<Narrow>(c, x, y, z, px, py);
    const float miss = missTerm((z >= c.cosHalfField * n) & inFrame(c, px, py));
    X = px + miss;
    Y = py + miss;
}

template <typename Lens, bool Narrow>
void flatRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    const LensConstants c(g);
    const float b0 = r.base[0], b1 = r.base[1], b2 = r.base[2];
    const float s0 = r.step[0], s1 = r.step[1], s2 = r.step[2];
    for (int32_t n = 0; n < count; ++n) {
        const float fn = static_cast<float>(n);
        project<Lens, Narrow>(c, b0 + fn * s0, b1 + fn * s1, b2 + fn * s2, X[n], Y[n]);
    }
}

template <typename Lens, bool Narrow>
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
template <typename Lens, bool InFront, bool Angular>
void knotsOfRow(const LensConstants& c, const RowSetup& r, int32_t first, int32_t spacing,
                int32_t count, float* kx, float* ky) {
    for (int32_t j = 0; j < count; ++j) {
        const float fn = static_cast<float>(first + j * spacing);
        if constexpr (Angular) {
            float sinLon, cosLon;
            sinCosHalfCircle(r.lon0 + fn * r.lonStep, sinLon, cosLon);
            Lens::template position<InFront>(
                c, r.base[0] + sinLon * r.alongSin[0] + cosLon * r.alongCos[0],
                r.base[1] + sinLon * r.alongSin[1] + cosLon * r.alongCos[1],
                r.base[2] + sinLon * r.alongSin[2] + cosLon * r.alongCos[2], kx[j], ky[j]);
        } else {
            Lens::template position<InFront>(c, r.base[0] + fn * r.step[0],
                                             r.base[1] + fn * r.step[1],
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
template <typename Lens, int32_t K, bool Angular>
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

template <typename Lens, bool Narrow, bool Angular>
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

template <typename Lens, bool Narrow>
void rowOfLens(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    if (g.view != ViewProjection::Flat) return rowOnKnots<Lens, Narrow, true>(g, r, count, X, Y);
    return rowOnKnots<Lens, Narrow, false>(g, r, count, X, Y);
}

// Models with a cheaper form for narrow fields take it when the field allows.
inline void rowOfGeometry(const Geometry& g, const RowSetup& r, int32_t count, float* X,
                          float* Y) {
    Lenses::with(g.lens, [&](auto model) {
        using Lens = decltype(model);
        if constexpr (Lens::kNarrowForm) {
            if (g.narrowField) return rowOfLens<Lens, true>(g, r, count, X, Y);
        }
        rowOfLens<Lens, false>(g, r, count, X, Y);
    });
}

}  // namespace

}  // namespace wrp::lens
