// What the copy kernels' C forms (kernels.cpp) and their SSE4.1 body
// (kernels_simd.inl) share: the 64-bit gathers and the window's size. Internal
// linkage only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/kernels.h"

namespace wrp {
namespace {

// Eight gathered bytes leave in one 64-bit store, four pairs likewise: the
// loads are independent, so they overlap, and the store port sees an eighth
// of the traffic of byte stores. Bytes are assembled in memory order (the
// lowest address in the lowest byte) on little-endian machines; elsewhere
// they are stored one by one (kLittleEndian, core/byte_order.h).
constexpr int32_t kBlock = 8;  // samples per 64-bit store

inline void store64(uint8_t* out, uint64_t bytes) {
    if (kLittleEndian) {
        std::memcpy(out, &bytes, sizeof bytes);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bytes >> (8 * i));
    }
}

// Bytes in[e[0]] .. in[e[7]], the first in the lowest byte.
inline uint64_t gather8(const uint8_t* in, const int32_t* e) {
    return uint64_t{in[e[0]]} | uint64_t{in[e[1]]} << 8 | uint64_t{in[e[2]]} << 16 |
           uint64_t{in[e[3]]} << 24 | uint64_t{in[e[4]]} << 32 | uint64_t{in[e[5]]} << 40 |
           uint64_t{in[e[6]]} << 48 | uint64_t{in[e[7]]} << 56;
}

// Views sample the source along their rows: 16 neighbouring entries often
// address bytes of one 16-byte window. Then one load of the window and one
// byte shuffle replace 16 loads. The window lies inside the source row of
// the entries (a row's padding, the gap before the next row, may be
// unmapped): it ends at the largest entry, or starts at the row's first
// byte when that entry lies nearer than a window to it.
constexpr int32_t kWindow = 16;

// Windows need rows of at least a window's bytes that do not overlap.
inline bool windowsFit(const SourceRows& rows) {
    return rows.rowBytes >= kWindow && rows.rows > 0 && std::abs(int64_t{rows.stride}) >= rows.rowBytes;
}

}  // namespace
}  // namespace wrp
