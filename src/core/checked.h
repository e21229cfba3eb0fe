// Overflow-checked arithmetic for sizes, strides, offsets and byte counts:
// each gives false, and leaves `out` unspecified, when the exact result
// does not fit.
#pragma once

#include <cstdint>

namespace wrp {

inline bool addChecked(int64_t a, int64_t b, int64_t& out) { return !__builtin_add_overflow(a, b, &out); }
inline bool mulChecked(int64_t a, int64_t b, int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// Half of a count, rounded up, without the overflow of (n + 1) / 2 at INT32_MAX.
constexpr int32_t halfRoundedUp(int32_t n) { return n / 2 + n % 2; }

}  // namespace wrp
