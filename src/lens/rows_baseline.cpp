// The row loops for the baseline instruction set of the build.
#include "lens/rows.h"

namespace wrp::lens {

void rowsBaseline(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y) {
    rowOfGeometry(g, r, count, X, Y);
}

}  // namespace wrp::lens
