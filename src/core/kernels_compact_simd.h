// The vector forms of the compact kernels (kernels_compact_simd.inl):
// 16-byte windows and byte shuffles where a block's head names them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_compact.h"

namespace wrp {

using CompactPlaneCopy = void (*)(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                                  std::ptrdiff_t outStride, uint8_t fill);
using CompactPlanePairCopy = void (*)(const CompactMapRows& map, const uint8_t* inU, const uint8_t* inV,
                                      uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU,
                                      uint8_t fillV);

// The build of a row's compact form (kernels_compact_build.h).
using CompactRowBuild = void (*)(const int32_t* entries, int32_t width, const SourceRows& source, bool bilinear,
                                 bool pairs, CompactBlock* blocks, uint16_t* offsets);
// Offsets are written in whole blocks, a short last one padded with zeros: a nearest row of 40
// entries needs room for 2 heads and 64 offsets.
void compactRows_SSE41(const int32_t*, int32_t, const SourceRows&, bool, bool, CompactBlock*, uint16_t*);
void compactRows_AVX2(const int32_t*, int32_t, const SourceRows&, bool, bool, CompactBlock*, uint16_t*);
// Narrowing here wraps where SSE4.1 saturates; both give the same offsets because a block that
// keeps them has every difference in 0..65535.
void compactRows_NEON(const int32_t*, int32_t, const SourceRows&, bool, bool, CompactBlock*, uint16_t*);

// Window starts and offsets both count from the block's base, so their difference is the byte's
// place in the window: window 4 and offset 9 pick byte 5.
void copyPlaneNearestCompact_SSE41(const CompactMapRows&, const uint8_t*, uint8_t*, std::ptrdiff_t, uint8_t);
void copyPlaneNearestCompact_AVX2(const CompactMapRows&, const uint8_t*, uint8_t*, std::ptrdiff_t, uint8_t);
void copyPlaneNearestCompact_NEON(const CompactMapRows&, const uint8_t*, uint8_t*, std::ptrdiff_t, uint8_t);
// One map serves U and V, so both planes must have the row layout its windows were built for.
void copyPlanePairNearestCompact_NEON(const CompactMapRows&, const uint8_t*, const uint8_t*, uint8_t*,
                                      uint8_t*, std::ptrdiff_t, uint8_t, uint8_t);
void copyPlanePairNearestCompact_SSE41(const CompactMapRows&, const uint8_t*, const uint8_t*, uint8_t*,
                                       uint8_t*, std::ptrdiff_t, uint8_t, uint8_t);
// Interleaved pairs have no form here, since their blocks take no windows.
void copyPlanePairNearestCompact_AVX2(const CompactMapRows&, const uint8_t*, const uint8_t*, uint8_t*,
                                      uint8_t*, std::ptrdiff_t, uint8_t, uint8_t);

}  // namespace wrp
