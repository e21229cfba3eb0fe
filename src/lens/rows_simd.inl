// The entry points of the row loops and of the points at the level of the stub that includes
// this (rows.cpp: C, rows_avx2.cpp: AVX2). See core/cpu.h.
#include "core/simd_form.h"
#include "lens/rows.h"

namespace wrp::lens {

void WRP_SIMD_FORM(rowsOfGeometry)(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    rowOfGeometry(g, r, count, X, Y);
}

void WRP_SIMD_FORM(pointsOfGeometry)(const Geometry& g, const double* centres, int32_t count, float* X,
                                     float* Y) {
    pointsOfGeometry(g, centres, count, X, Y);
}

}  // namespace wrp::lens
