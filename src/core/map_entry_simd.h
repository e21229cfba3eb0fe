// The vector forms of the map-entry rule (map_entry_simd.inl), one per
// level. Each stores the whole vectors of a run of positions and returns how
// many pixels it stored; storePositionRun stores the rest. The C form stores
// none.
#pragma once

#include <cstdint>

#include "core/map_entry.h"

namespace wrp {

using StorePositionVectors = int32_t (*)(const MapWriter& m, ChromaLayout layout, int32_t y, int32_t x0,
                                         int32_t count, const float* X, const float* Y);

int32_t storePositionVectors_SSE2(const MapWriter&, ChromaLayout, int32_t, int32_t, int32_t, const float*,
                                  const float*);
int32_t storePositionVectors_SSE41(const MapWriter&, ChromaLayout, int32_t, int32_t, int32_t, const float*,
                                   const float*);
int32_t storePositionVectors_AVX2(const MapWriter&, ChromaLayout, int32_t, int32_t, int32_t, const float*,
                                  const float*);
int32_t storePositionVectors_NEON(const MapWriter&, ChromaLayout, int32_t, int32_t, int32_t, const float*,
                                  const float*);

}  // namespace wrp
