// The view table: every view kind's trait (src/lens/views/, see
// view_trait.h), listed once, in the order of ViewProjection. Adding a kind
// is its trait file, its ViewProjection value and its entry here.
#pragma once

#include "lens/trait_table.h"
#include "lens/views/cylindrical.h"
#include "lens/views/equirectangular.h"
#include "lens/views/flat.h"

namespace wrp::lens {
namespace {

using Views = TraitTable<Flat, Equirectangular, Cylindrical>;
static_assert(Views::inEnumOrder(), "the view table lists every ViewProjection once, in order");

// The setup and plan of the block holding sample `index` of a row planned
// as `row`, for a call whose first sample in the block is centred at
// output luma x = centreX: what the rows and the points both run on.
template <typename Kind>
WRP_LENS_INLINE void setUpBlock(const Geometry& g, const typename Kind::RowPlan& row, double centreX,
                                double stepX, long long index, RowSetup& setup) {
    setup = RowSetup{};
    setup.knotStep = 1;
    Kind::rowSetup(g, row, centreX * g.toU - 1.0, stepX * g.toU, setup);
    Kind::planKnots(g, row, index, setup);
}

}  // namespace
}  // namespace wrp::lens
