// The row loops built for AVX2 (this file only is compiled with -mavx2; it is
// called only when the processor has AVX2).
#include "lens/rows.h"

namespace wrp::lens {

void rowsAvx2(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    rowOfGeometry(g, r, count, X, Y);
}

}  // namespace wrp::lens
