// The lens table: every lens model's trait (src/lens/models/, see
// lens_trait.h), listed once, in the order of LensProjection. Adding a model
// is its trait file, its LensProjection value and its entry here.
#pragma once

#include "lens/models/double_sphere.h"
#include "lens/models/equidistant.h"
#include "lens/models/equisolid.h"
#include "lens/models/extended_unified.h"
#include "lens/models/fov.h"
#include "lens/models/kannala_brandt.h"
#include "lens/models/orthographic.h"
#include "lens/models/polynomial.h"
#include "lens/models/stereographic.h"
#include "lens/models/unified.h"
#include "lens/trait_table.h"

namespace wrp::lens {
namespace {

using Lenses = TraitTable<Equidistant, Equisolid, Orthographic, Stereographic, KannalaBrandt, DoubleSphere,
                          ExtendedUnified, Unified, Fov, Polynomial>;
static_assert(Lenses::inEnumOrder(), "the lens table lists every LensProjection once, in order");

}  // namespace
}  // namespace wrp::lens
