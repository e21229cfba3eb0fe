// Dispatch: each block of a row set up and planned by its view kind's trait
// (views.h), then run through the row loops of the caller's instruction-set
// level (rows.cpp, rows_avx2.cpp).
#include <cmath>

#include "lens/geometry.h"
#include "lens/row_setup.h"
#include "lens/views.h"

namespace wrp::lens {

// The row loops at each level (rows.cpp, rows_avx2.cpp, rows_neon.cpp); SSE2
// and SSE4.1 run the C form, which x86-64 builds for SSE2 (aarch64 builds it
// without vectorisation).
void rowsOfGeometry_C(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
void rowsOfGeometry_AVX2(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
void rowsOfGeometry_NEON(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
using RowsOfGeometry = void (*)(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
constexpr KernelForms<RowsOfGeometry> kRowsOfGeometry = {
    rowsOfGeometry_C, rowsOfGeometry_C, rowsOfGeometry_C,
    WRP_AVX2_FORM(rowsOfGeometry_AVX2, rowsOfGeometry_C),
    WRP_NEON_FORM(rowsOfGeometry_NEON, rowsOfGeometry_C)};

void pointsOfGeometry_C(const Geometry& g, const double* centres, int32_t count, float* X, float* Y);
void pointsOfGeometry_AVX2(const Geometry& g, const double* centres, int32_t count, float* X, float* Y);
void pointsOfGeometry_NEON(const Geometry& g, const double* centres, int32_t count, float* X, float* Y);
using PointsOfGeometry = void (*)(const Geometry& g, const double* centres, int32_t count, float* X, float* Y);
constexpr KernelForms<PointsOfGeometry> kPointsOfGeometry = {
    pointsOfGeometry_C, pointsOfGeometry_C, pointsOfGeometry_C,
    WRP_AVX2_FORM(pointsOfGeometry_AVX2, pointsOfGeometry_C),
    WRP_NEON_FORM(pointsOfGeometry_NEON, pointsOfGeometry_C)};

void sourcePositionsOfRow(const Geometry& geometry, double centreY, double firstCentreX, double stepX,
                          int32_t count, float* X, float* Y, SimdLevel level) {
    if (count <= 0) return;
    const RowsOfGeometry rows = kernelForLevel(kRowsOfGeometry, level);
    // One block at a time, each planned on its own by the view's trait.
    // Sample i of the row is centred at (i + 0.5) stepX.
    const long long firstIndex = static_cast<long long>(std::floor(firstCentreX / stepX));
    const double v = centreY * geometry.toV - 1.0;
    Views::with(geometry.view, [&](auto kind) {
        using Kind = decltype(kind);
        const typename Kind::RowPlan row = Kind::rowPlan(geometry, v, stepX);
        for (int32_t done = 0; done < count;) {
            const long long index = firstIndex + done;
            const int32_t toBlockEnd = kBlock - static_cast<int32_t>(index & (kBlock - 1));
            const int32_t n = count - done < toBlockEnd ? count - done : toBlockEnd;
            RowSetup setup;
            setUpBlock<Kind>(geometry, row, firstCentreX + done * stepX, stepX, index, setup);
            rows(geometry, setup, n, X + done, Y + done);
            done += n;
        }
    });
}

void sourcePositionsOfPoints(const Geometry& geometry, const double* centres, int32_t count, float* X, float* Y,
                             SimdLevel level) {
    if (count > 0) kernelForLevel(kPointsOfGeometry, level)(geometry, centres, count, X, Y);
}

}  // namespace wrp::lens
