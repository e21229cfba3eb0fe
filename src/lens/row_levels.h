// The instruction sets the row loops are built for, and the row function at a
// given one (the tests force each; sourcePositionsOfRow() takes the best the
// processor has). Every level gives the same bits: the same float operations
// in the same order, no fused multiply-add.
#pragma once

#include <cstdint>

#include "lens/geometry.h"

namespace wrp::lens {

enum class RowLevel : int32_t { Baseline, Avx2 };

bool rowLevelAvailable(RowLevel level);

void sourcePositionsOfRowAt(RowLevel level, const Geometry& geometry, double centreY,
                            double firstCentreX, double stepX, int32_t count, float* X, float* Y);

}  // namespace wrp::lens
