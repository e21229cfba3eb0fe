// The vector forms of the row forms of sample_entry.h (sample_entry_simd.inl),
// one per level. Each writes the entries of the whole vectors of a run,
// tallies them, and returns how many it wrote; the C form writes the rest.
#pragma once

#include <cstdint>

#include "core/sample_entry.h"

namespace wrp {

using NearestEntryVectors = int32_t (*)(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                                        int32_t count, int32_t* entries, SpanTally& tally);
using BilinearEntryVectors = int32_t (*)(const PlaneLayout& plane, const float* X, const float* Y,
                                         float scale, int32_t count, int32_t* entries, uint32_t* weights,
                                         SpanTally& tally);

#define WRP_DECLARE_ENTRY_VECTORS(level)                                                               \
  int32_t nearestEntryVectors_##level(const PlaneLayout&, const float*, const float*, float, int32_t,  \
                                      int32_t*, SpanTally&);                                           \
  int32_t bilinearEntryVectors_##level(const PlaneLayout&, const float*, const float*, float, int32_t, \
                                       int32_t*, uint32_t*, SpanTally&);
WRP_DECLARE_ENTRY_VECTORS(SSE2)
WRP_DECLARE_ENTRY_VECTORS(SSE41)
WRP_DECLARE_ENTRY_VECTORS(AVX2)
WRP_DECLARE_ENTRY_VECTORS(NEON)
#undef WRP_DECLARE_ENTRY_VECTORS

}  // namespace wrp
