// The forms of the copy kernels' rows in row order (kernels.cpp): the C form
// gathers, the SSE4.1 and NEON forms (kernels_simd.inl) copy 16 or 8 neighbouring
// entries from one window of their source row where they fit one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels.h"

namespace wrp {

// Rows of a band, or a tile of it: `width` entries of each of `rows` rows,
// `entryStride` apart, written to rows `outStride` apart.
struct MapTile {
    const int32_t* entries;
    std::ptrdiff_t entryStride;
    int32_t width, rows;
};

using CopyPlaneRows = void (*)(const MapTile& t, const SourceRows& source, const uint8_t* in, uint8_t* out,
                               std::ptrdiff_t outStride);
using CopyPlanePairRows = void (*)(const MapTile& t, const SourceRows& source, const uint8_t* inU,
                                   const uint8_t* inV, uint8_t* outU, uint8_t* outV,
                                   std::ptrdiff_t outStride);

void copyPlaneRows_SSE41(const MapTile& t, const SourceRows& source, const uint8_t* in, uint8_t* out,
                         std::ptrdiff_t outStride);
void copyPlaneRows_NEON(const MapTile& t, const SourceRows& source, const uint8_t* in, uint8_t* out,
                        std::ptrdiff_t outStride);
void copyPlanePairRows_SSE41(const MapTile& t, const SourceRows& source, const uint8_t* inU,
                             const uint8_t* inV, uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride);
void copyPlanePairRows_NEON(const MapTile& t, const SourceRows& source, const uint8_t* inU,
                            const uint8_t* inV, uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride);

}  // namespace wrp
