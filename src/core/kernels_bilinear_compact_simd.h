// What the compact bilinear kernel's C form (kernels_bilinear_compact.cpp)
// and its vector body (kernels_bilinear_compact_simd.inl) share: the walk
// over a row's blocks, with fill, escapes and the samples the vectors leave
// blended one by one. Internal linkage apart from the forms' names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/kernels_bilinear.h"
#include "core/kernels_compact.h"

namespace wrp {


// The planes one pass copies through the same maps: one, or U and V.
struct BilinearPlanes {
    int32_t count;
    const uint8_t* in[2];
    uint8_t* out[2];
    uint8_t fill[2];
};

using CompactBilinearPlanesCopy = void (*)(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                           std::ptrdiff_t inStride, std::ptrdiff_t outStride);
void copyPlanesBilinearCompact_SSE41(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                     std::ptrdiff_t inStride, std::ptrdiff_t outStride);
void copyPlanesBilinearCompact_AVX2(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                    std::ptrdiff_t inStride, std::ptrdiff_t outStride);
void copyPlanesBilinearCompact_NEON(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                    std::ptrdiff_t inStride, std::ptrdiff_t outStride);

namespace {

// A whole block of offsets: its head, offsets, weights, each plane's
// neighbourhoods (from in + head.base) and outputs, and `done`, set by the
// vectors when they blended it.
struct BilinearBlock {
    CompactBlock head;
    int32_t planes;
    const uint8_t* source[2];
    uint8_t* out[2];
    std::ptrdiff_t inStride;
    const uint16_t* offsets;
    const uint32_t* weights;
    mutable bool done;
};

inline uint8_t blendAt(const uint8_t* p, std::ptrdiff_t inStride, uint32_t weights) {
    return blendBytes(p[0], p[1], p[inStride], p[inStride + 1], weights);
}

// One row of each plane: `vectors` may take each whole block of offsets;
// what it leaves, the last shorter block, escapes (a test each) and fill go
// one by one. `out` are the planes' row starts.
template <typename Vectors>
void copyBilinearCompactRow(const CompactBlock* blocks, const uint16_t* offsets, const int32_t* entries,
                            const uint32_t* weights, int32_t width, const BilinearPlanes& planes,
                            uint8_t* const out[2], std::ptrdiff_t inStride, const Vectors& vectors) {
    for (int32_t x = 0, b = 0; x < width; x += kBilinearBlock, ++b) {
        const CompactBlock k = blocks[b];
        const int32_t count = width - x < kBilinearBlock ? width - x : kBilinearBlock;
        if (k.base == kFillEntry && k.window[0] == kFillBlock) {
            // A run of fill blocks at once (a view's rows begin and end in fill).
            int32_t end = b + 1;
            while (end * kBilinearBlock < width && blocks[end].base == kFillEntry &&
                   blocks[end].window[0] == kFillBlock)
                ++end;
            const int32_t to = end * kBilinearBlock < width ? end * kBilinearBlock : width;
            for (int32_t p = 0; p < planes.count; ++p)
                std::memset(out[p] + x, planes.fill[p], static_cast<size_t>(to - x));
            x = (end - 1) * kBilinearBlock;
            b = end - 1;
            continue;
        }
        if (k.base == kFillEntry) {
            for (int32_t p = 0; p < planes.count; ++p) {
                const uint8_t* in = planes.in[p];
                const uint8_t fill = planes.fill[p];
                for (int32_t i = x; i < x + count; ++i)
                    out[p][i] = entries[i] == kFillEntry ? fill : blendAt(in + entries[i], inStride, weights[i]);
            }
            continue;
        }
        if (count == kBilinearBlock) {
            const bool two = planes.count > 1;  // (no offset is applied to a plane not given)
            const BilinearBlock block{k,
                                      planes.count,
                                      {planes.in[0] + k.base, two ? planes.in[1] + k.base : nullptr},
                                      {out[0] + x, two ? out[1] + x : nullptr},
                                      inStride,
                                      offsets + x,
                                      weights + x,
                                      false};
            vectors(block);
            if (block.done) continue;
        }
        for (int32_t p = 0; p < planes.count; ++p) {
            const uint8_t* source = planes.in[p] + k.base;
            for (int32_t i = x; i < x + count; ++i) out[p][i] = blendAt(source + offsets[i], inStride, weights[i]);
        }
    }
}

// Every row of the map through `vectors`.
template <typename Vectors>
void copyBilinearCompactRows(const CompactBilinearRows& map, const BilinearPlanes& planes, std::ptrdiff_t inStride,
                             std::ptrdiff_t outStride, const Vectors& vectors) {
    const std::ptrdiff_t blocksPerRow = bilinearBlocksOf(map.width);
    for (int32_t y = 0; y < map.rows; ++y) {
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
        uint8_t* const out[2] = {planes.out[0] + y * outStride,
                                 planes.count > 1 ? planes.out[1] + y * outStride : nullptr};
        copyBilinearCompactRow(map.blocks + y * blocksPerRow, map.offsets + y * blocksPerRow * kBilinearBlock,
                               map.entries + first, map.weights + first, map.width, planes, out, inStride, vectors);
    }
}

}  // namespace
}  // namespace wrp
