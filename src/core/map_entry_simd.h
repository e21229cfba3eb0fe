// The vector forms of the map-entry rule, one per instruction set (see
// map_entry_simd.inl). Each stores the whole vectors of a run of positions
// and returns how many pixels it stored; map_entry.cpp stores the rest.
#pragma once

#include <cstdint>

#include "core/map_entry.h"

namespace wrp {

#define WRP_DECLARE_RUN_STORE(level)                                                                     \
    namespace level {                                                                                    \
    int32_t storePositionRunVectors(const MapWriter& m, ChromaLayout layout, int32_t y, int32_t x0,     \
                                    int32_t count, const float* X, const float* Y);                      \
    }
WRP_DECLARE_RUN_STORE(sse2)
WRP_DECLARE_RUN_STORE(sse41)
WRP_DECLARE_RUN_STORE(avx2)
#undef WRP_DECLARE_RUN_STORE

}  // namespace wrp
