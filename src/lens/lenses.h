// The lens table: every lens model's trait (src/lens/models/, see
// lens_trait.h), listed once, in the order of LensProjection. Adding a model
// is its trait file, its LensProjection value and its entry here.
#pragma once

#include <cstdint>
#include <type_traits>

#include "lens/models/equidistant.h"
#include "lens/models/equisolid.h"
#include "lens/models/kannala_brandt.h"
#include "lens/models/orthographic.h"
#include "lens/models/stereographic.h"

namespace wrp::lens {
namespace {

template <typename... Models>
struct LensList {
    static constexpr int32_t kCount = sizeof...(Models);
    static constexpr LensRow kRows[] = {Models::kRow...};

    // f(Model{}) for the model of `projection`; false if there is none.
    template <typename F>
    static bool with(LensProjection projection, F&& f) {
        bool found = false;
        ((projection == Models::kRow.projection ? (f(Models{}), found = true) : false), ...);
        return found;
    }
};

using Lenses = LensList<Equidistant, Equisolid, Orthographic, Stereographic, KannalaBrandt>;

constexpr bool rowsInEnumOrder() {
    for (int32_t i = 0; i < Lenses::kCount; ++i)
        if (static_cast<int32_t>(Lenses::kRows[i].projection) != i) return false;
    return true;
}
static_assert(rowsInEnumOrder(), "the lens table lists every LensProjection once, in order");

// The row of a projection, or null for a number outside the table.
inline const LensRow* lensRowOf(LensProjection projection) {
    const auto i = static_cast<int32_t>(projection);
    return i >= 0 && i < Lenses::kCount ? &Lenses::kRows[i] : nullptr;
}

}  // namespace
}  // namespace wrp::lens
