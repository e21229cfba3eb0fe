// Dispatch: each block of a row set up and planned by its view kind's trait
// (views.h), then run through the row loops built for the chosen
// instruction set (rows_*.cpp).
#include <cmath>

#include "lens/geometry.h"
#include "lens/row_levels.h"
#include "lens/row_setup.h"
#include "lens/views.h"

namespace wrp::lens {

// Built once per instruction set (rows_*.cpp).
void rowsBaseline(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#if WRP_LENS_AVX2
void rowsAvx2(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#endif

bool rowLevelAvailable(RowLevel level) {
    switch (level) {
        case RowLevel::Baseline: return true;
        case RowLevel::Avx2:
#if WRP_LENS_AVX2
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

namespace {

void rowsAt(RowLevel level, const Geometry& g, const RowSetup& setup, int32_t count, float* X,
            float* Y) {
#if WRP_LENS_AVX2
    if (level == RowLevel::Avx2) return rowsAvx2(g, setup, count, X, Y);
#endif
    (void)level;
    rowsBaseline(g, setup, count, X, Y);
}

}  // namespace

void sourcePositionsOfRowAt(RowLevel level, const Geometry& geometry, double centreY,
                            double firstCentreX, double stepX, int32_t count, float* X, float* Y) {
    if (count <= 0) return;
    // One block at a time, each planned on its own by the view's trait.
    // Sample i of the row is centred at (i + 0.5) stepX.
    const long long firstIndex = static_cast<long long>(std::floor(firstCentreX / stepX));
    const double v = centreY * geometry.toV - 1.0;
    for (int32_t done = 0; done < count;) {
        const long long index = firstIndex + done;
        const int32_t toBlockEnd = kBlock - static_cast<int32_t>(index & (kBlock - 1));
        const int32_t n = count - done < toBlockEnd ? count - done : toBlockEnd;
        RowSetup setup{};
        setup.knotStep = 1;
        Views::with(geometry.view, [&](auto kind) {
            using Kind = decltype(kind);
            const double u0 = (firstCentreX + done * stepX) * geometry.toU - 1.0;
            Kind::rowSetup(geometry, u0, stepX * geometry.toU, v, setup);
            Kind::planKnots(geometry, v, stepX, index, setup);
        });
        rowsAt(level, geometry, setup, n, X + done, Y + done);
        done += n;
    }
}

void sourcePositionsOfRow(const Geometry& geometry, double centreY, double firstCentreX,
                          double stepX, int32_t count, float* X, float* Y) {
    const RowLevel best = rowLevelAvailable(RowLevel::Avx2) ? RowLevel::Avx2 : RowLevel::Baseline;
    sourcePositionsOfRowAt(best, geometry, centreY, firstCentreX, stepX, count, X, Y);
}

}  // namespace wrp::lens
