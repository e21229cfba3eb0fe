// The row loops behind sourcePositionsOfRow(): one per form of a row's rays
// (the view kind's Rays, view_trait.h), lens model (its trait's vector form,
// lens_trait.h), field width for models with a narrow form, and knot spacing
// (the lens formula on every K-th sample, linear in between, as the view's
// planner decided: row_setup.h). Float32 and written so that the compiler
// vectorises them (selects instead of branches, no calls). Included by the
// translation units that build them for each instruction set; everything
// here has internal linkage so that no out-of-line copy built for one
// instruction set can be picked by the linker for another.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "lens/geometry.h"
#include "lens/lenses.h"
#include "lens/row_setup.h"
#include "lens/views.h"

namespace wrp::lens {
namespace {

// Whether the source position (px, py) lies in the frame. Bitwise, not
// short-circuit: no branches in the loops. NaN compares false.
WRP_LENS_INLINE bool inFrame(const LensConstants& c, float px, float py) {
    return (px >= 0.0f) & (px < c.width) & (py >= 0.0f) & (py < c.height);
}

// Source position of the lens ray (x, y, z); NaN for a miss.
template <typename Lens, bool Narrow>
WRP_LENS_INLINE void project(const LensConstants& c, float x, float y, float z, float& X, float& Y) {
    float px, py;
    const float n = Lens::template position<Narrow>(c, x, y, z, px, py);
    const float miss = missTerm((z >= c.cosHalfField * n) & inFrame(c, px, py));
    X = px + miss;
    Y = py + miss;
}

// The lens formula on every sample.
template <typename Lens, typename Rays, bool Narrow>
void everySampleRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    const LensConstants c(g);
    const Rays rays(r);
    for (int32_t n = 0; n < count; ++n) {
        float x, y, z;
        rays.at(static_cast<float>(n), x, y, z);
        project<Lens, Narrow>(c, x, y, z, X[n], Y[n]);
    }
}

// Positions by the lens formula, unblanked, at `count` knots `spacing` samples
// apart from sample `first` of a row. InFront: the narrow theta form, right
// for every ray within 90 degrees of the axis whatever the lens field.
template <typename Lens, typename Rays, bool InFront>
WRP_LENS_INLINE void knotsOfRow(const LensConstants& c, const Rays& rays, int32_t first, int32_t spacing, int32_t count,
                float* kx, float* ky) {
    for (int32_t j = 0; j < count; ++j) {
        float x, y, z;
        rays.at(static_cast<float>(first + j * spacing), x, y, z);
        Lens::template position<InFront>(c, x, y, z, kx[j], ky[j]);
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

// Samples first .. first + count - 1 of a row from their positions px, py:
// NaN where the position is outside the frame or, with FieldTest, the ray
// beyond the lens's field. The field test on squares needs no square root:
// z >= cos(F/2) |ray| is z >= 0 and z^2 >= cos^2 |ray|^2 for fields up to 180
// degrees, z >= 0 or z^2 <= cos^2 |ray|^2 for wider ones.
template <bool FieldTest, typename Rays>
void blankRow(const LensConstants& c, const Rays& rays, int32_t first, int32_t count, const float* px,
              const float* py, float* X, float* Y) {
    const float cos2 = c.cosHalfField * c.cosHalfField;
    const bool wide = c.cosHalfField < 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        bool hit = inFrame(c, px[i], py[i]);
        if constexpr (FieldTest) {
            float x, y, z;
            rays.at(static_cast<float>(first + i), x, y, z);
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
inline bool knotsWellInside(const LensConstants& c, const float* kx, const float* ky, int32_t count) {
    constexpr float kMargin = 1.0f / 64.0f;
    const float right = c.width - kMargin, bottom = c.height - kMargin;
    int32_t outside = 0;
    for (int32_t j = 0; j < count; ++j)
        outside |= !((kx[j] >= kMargin) & (kx[j] < right) & (ky[j] >= kMargin) & (ky[j] < bottom));
    return outside == 0;
}

// A row on knots K apart.
template <typename Lens, typename Rays, int32_t K>
void interpolatedRow(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    static_assert(kBlock % K == 0, "blocks start on knots");
    const LensConstants c(g);
    const Rays rays(r);
    constexpr int32_t kKnots = (kBlock / K + kKnotRun) / kKnotRun * kKnotRun;
    float kx[kKnots], ky[kKnots], px[kBlock], py[kBlock];
    for (int32_t start = -r.knotOffset; start < count; start += kBlock) {
        const int32_t end = count - start < kBlock ? count : start + kBlock;
        const int32_t intervals = (end - start + K - 1) / K;
        const int32_t knots = (intervals + kKnotRun) / kKnotRun * kKnotRun;
        if (r.raysInFront)
            knotsOfRow<Lens, Rays, true>(c, rays, start, K, knots, kx, ky);
        else
            knotsOfRow<Lens, Rays, false>(c, rays, start, K, knots, kx, ky);
        const int32_t first = start > 0 ? start : 0, skip = first - start;
        const bool hits = !r.reachesFieldEdge && knotsWellInside(c, kx, ky, intervals + 1);
        if (hits && skip == 0 && end - start == intervals * K) {  // whole intervals, every sample a hit
            interpolateKnots<K>(kx, ky, intervals, X + first, Y + first);
            continue;
        }
        interpolateKnots<K>(kx, ky, intervals, px, py);
        if (r.reachesFieldEdge) {
            blankRow<true>(c, rays, first, end - first, px + skip, py + skip, X + first, Y + first);
        } else if (!hits) {
            blankRow<false>(c, rays, first, end - first, px + skip, py + skip, X + first, Y + first);
        } else {  // every sample a hit
            std::memcpy(X + first, px + skip, sizeof(float) * static_cast<size_t>(end - first));
            std::memcpy(Y + first, py + skip, sizeof(float) * static_cast<size_t>(end - first));
        }
    }
}

template <typename Lens, typename Rays, bool Narrow>
void rowOnKnots(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    switch (r.knotStep) {
        case 2: return interpolatedRow<Lens, Rays, 2>(g, r, count, X, Y);
        case 4: return interpolatedRow<Lens, Rays, 4>(g, r, count, X, Y);
        case 8: return interpolatedRow<Lens, Rays, 8>(g, r, count, X, Y);
        case 16: return interpolatedRow<Lens, Rays, 16>(g, r, count, X, Y);
        default: return everySampleRow<Lens, Rays, Narrow>(g, r, count, X, Y);
    }
}

// Models with a cheaper form for narrow fields take it when the field allows.
inline void rowOfGeometry(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    Views::with(g.view, [&](auto view) {
        using Rays = typename decltype(view)::Rays;
        Lenses::with(g.lens, [&](auto model) {
            using Lens = decltype(model);
            if constexpr (Lens::kNarrowForm) {
                if (g.narrowField) return rowOnKnots<Lens, Rays, true>(g, r, count, X, Y);
            }
            rowOnKnots<Lens, Rays, false>(g, r, count, X, Y);
        });
    });
}

// The ray of the sample `n` places past the first of a block's setup.
template <typename Rays>
WRP_LENS_INLINE void rayOfSample(const RowSetup& r, int32_t n, float& x, float& y, float& z) {
    const Rays rays(r);
    rays.at(static_cast<float>(n), x, y, z);
}

// The sample at n = 0 of a block planned on knots (K > 1), from the source
// positions kx, ky of its knots at n = -knotOffset and -knotOffset + K: what
// a row of one sample gives there.
template <typename Rays>
WRP_LENS_INLINE void sampleBetweenKnots(const LensConstants& c, const RowSetup& r, const float kx[2],
                                        const float ky[2], float& X, float& Y) {
    const float inverse = 1.0f / static_cast<float>(r.knotStep), t = static_cast<float>(r.knotOffset);
    const float px = kx[0] + t * ((kx[1] - kx[0]) * inverse), py = ky[0] + t * ((ky[1] - ky[0]) * inverse);
    const Rays rays(r);
    if (r.reachesFieldEdge) {
        blankRow<true>(c, rays, 0, 1, &px, &py, &X, &Y);
    } else if (!knotsWellInside(c, kx, ky, 2)) {
        blankRow<false>(c, rays, 0, 1, &px, &py, &X, &Y);
    } else {
        X = px;
        Y = py;
    }
}

// The sample at n = 0 of a block evaluated on every sample (K = 1).
template <typename Lens, typename Rays>
WRP_LENS_INLINE void sampleByFormula(const Geometry& g, const LensConstants& c, const RowSetup& r, float& X,
                                     float& Y) {
    float x, y, z;
    rayOfSample<Rays>(r, 0, x, y, z);
    if constexpr (Lens::kNarrowForm) {
        if (g.narrowField) return project<Lens, true>(c, x, y, z, X, Y);
    }
    project<Lens, false>(c, x, y, z, X, Y);
}

// Output points (centres: x, y pairs in output luma units), each as
// sourcePositionsOfRow() gives a row of one sample there, in runs of kRun:
// first every point's plan (they do not depend on one another, so the
// processor overlaps their chains of divisions and square roots), then the
// rays of their two knots, the lens formula on all of those in one loop of
// whole vectors (knots of blocks in front of the lens first, with the
// narrow form where the model has one), and last each point between its
// knots. Points of blocks evaluated on every sample take the formula alone.
template <typename Lens, typename Kind>
void pointsOfKind(const Geometry& g, const double* centres, int32_t count, float* X, float* Y) {
    using Rays = typename Kind::Rays;
    constexpr int32_t kRun = 32;
    const LensConstants c(g);
    RowSetup setups[kRun];
    float rx[2 * kRun + kKnotRun], ry[2 * kRun + kKnotRun], rz[2 * kRun + kKnotRun];
    float kx[2 * kRun + kKnotRun], ky[2 * kRun + kKnotRun];
    int32_t slot[kRun];
    for (float* a : {rx, ry, rz}) std::memset(a, 0, sizeof rx);  // the unused lanes of the last vectors
    for (int32_t first = 0; first < count; first += kRun) {
        const int32_t n = count - first < kRun ? count - first : kRun;
        for (int32_t i = 0; i < n; ++i) {
            const double centreX = centres[2 * (first + i)], centreY = centres[2 * (first + i) + 1];
            const typename Kind::RowPlan row = Kind::rowPlan(g, centreY * g.toV - 1.0, 1.0);
            setUpBlock<Kind>(g, row, centreX, 1.0, static_cast<long long>(std::floor(centreX / 1.0)), setups[i]);
        }
        // Knot rays: blocks in front of the lens from the start, the others from the end.
        int32_t front = 0, back = 2 * kRun;
        for (int32_t i = 0; i < n; ++i) {
            const RowSetup& r = setups[i];
            if (r.knotStep <= 1) continue;
            const int32_t s = r.raysInFront ? (front += 2) - 2 : (back -= 2);
            slot[i] = s;
            for (int32_t j = 0; j < 2; ++j)
                rayOfSample<Rays>(r, -r.knotOffset + j * r.knotStep, rx[s + j], ry[s + j], rz[s + j]);
        }
        const int32_t frontEnd = (front + kKnotRun - 1) / kKnotRun * kKnotRun;
        for (int32_t k = 0; k < frontEnd; ++k) Lens::template position<true>(c, rx[k], ry[k], rz[k], kx[k], ky[k]);
        for (int32_t k = back; k < 2 * kRun; ++k)
            Lens::template position<false>(c, rx[k], ry[k], rz[k], kx[k], ky[k]);
        for (int32_t i = 0; i < n; ++i) {
            if (setups[i].knotStep <= 1)
                sampleByFormula<Lens, Rays>(g, c, setups[i], X[first + i], Y[first + i]);
            else
                sampleBetweenKnots<Rays>(c, setups[i], kx + slot[i], ky + slot[i], X[first + i], Y[first + i]);
        }
    }
}

inline void pointsOfGeometry(const Geometry& g, const double* centres, int32_t count, float* X, float* Y) {
    Views::with(g.view, [&](auto view) {
        Lenses::with(g.lens, [&](auto model) {
            pointsOfKind<decltype(model), decltype(view)>(g, centres, count, X, Y);
        });
    });
}

}  // namespace
}  // namespace wrp::lens
