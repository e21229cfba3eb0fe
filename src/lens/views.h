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

}  // namespace
}  // namespace wrp::lens
