// A table of traits (the lens models of lenses.h, the view kinds of views.h):
// their rows, in order, and the call of a generic function with the trait of
// a value. Each trait has a constexpr kRow whose first field, `projection`,
// is its value of the enum the table serves.
#pragma once

#include <cstdint>
#include <type_traits>

namespace wrp::lens {
namespace {

template <typename... Traits>
struct TraitTable {
    using Row = std::common_type_t<std::remove_cv_t<decltype(Traits::kRow)>...>;
    using Value = decltype(Row::projection);
    static constexpr int32_t kCount = sizeof...(Traits);
    static constexpr Row kRows[kCount] = {Traits::kRow...};  // the bound for clang's constant evaluation

    // Whether row i holds value i, for every row: the order of the enum.
    static constexpr bool inEnumOrder() {
        for (int32_t i = 0; i < kCount; ++i)
            if (static_cast<int32_t>(kRows[i].projection) != i) return false;
        return true;
    }

    // The row of a value, or null for a value outside the table.
    static const Row* rowOf(Value value) {
        const auto i = static_cast<int32_t>(value);
        return i >= 0 && i < kCount ? &kRows[i] : nullptr;
    }

    // f(Trait{}) for the trait of `value`; false if there is none.
    template <typename F>
    static bool with(Value value, F&& f) {
        bool found = false;
        ((value == Traits::kRow.projection ? (f(Traits{}), found = true) : false), ...);
        return found;
    }
};

}  // namespace
}  // namespace wrp::lens
