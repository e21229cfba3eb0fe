// The view table: every view kind's trait (src/lens/views/, see
// view_trait.h), listed once, in the order of ViewProjection. Adding a kind
// is its trait file, its ViewProjection value and its entry here.
#pragma once

#include <cstdint>

#include "lens/views/cylindrical.h"
#include "lens/views/equirectangular.h"
#include "lens/views/flat.h"

namespace wrp::lens {
namespace {

template <typename... Kinds>
struct ViewList {
    static constexpr int32_t kCount = sizeof...(Kinds);
    static constexpr ViewRow kRows[] = {Kinds::kRow...};

    // f(Kind{}) for the kind of `projection`; false if there is none.
    template <typename F>
    static bool with(ViewProjection projection, F&& f) {
        bool found = false;
        ((projection == Kinds::kRow.projection ? (f(Kinds{}), found = true) : false), ...);
        return found;
    }
};

using Views = ViewList<Flat, Equirectangular, Cylindrical>;

constexpr bool viewRowsInEnumOrder() {
    for (int32_t i = 0; i < Views::kCount; ++i)
        if (static_cast<int32_t>(Views::kRows[i].projection) != i) return false;
    return true;
}
static_assert(viewRowsInEnumOrder(), "the view table lists every ViewProjection once, in order");

// The row of a view kind, or null for a value outside the table.
inline const ViewRow* viewRowOf(ViewProjection projection) {
    const auto i = static_cast<int32_t>(projection);
    return i >= 0 && i < Views::kCount ? &Views::kRows[i] : nullptr;
}

}  // namespace
}  // namespace wrp::lens
