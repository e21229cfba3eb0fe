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

using CompactBilinearCopy = void (*)(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                     uint8_t* out, std::ptrdiff_t outStride, uint8_t fill);
void copyPlaneBilinearCompact_SSE41(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                    uint8_t* out, std::ptrdiff_t outStride, uint8_t fill);
void copyPlaneBilinearCompact_AVX2(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                   uint8_t* out, std::ptrdiff_t outStride, uint8_t fill);

namespace {

// A whole block of offsets: its head, offsets, weights and outputs, and
// `done`, set by the vectors when they blended it.
struct BilinearBlock {
    CompactBlock head;
    const uint8_t* source;  // in + head.base
    std::ptrdiff_t inStride;
    const uint16_t* offsets;
    const uint32_t* weights;
    uint8_t* out;
    mutable bool done;
};

inline uint8_t blendAt(const uint8_t* p, std::ptrdiff_t inStride, uint32_t weights) {
    return blendBytes(p[0], p[1], p[inStride], p[inStride + 1], weights);
}

// One row: `vectors` may take each whole block of offsets; what it leaves,
// the last shorter block, escapes (a test each) and fill go one by one.
template <typename Vectors>
void copyBilinearCompactRow(const CompactBlock* blocks, const uint16_t* offsets, const int32_t* entries,
                            const uint32_t* weights, int32_t width, const uint8_t* in, std::ptrdiff_t inStride,
                            uint8_t* out, uint8_t fill, const Vectors& vectors) {
    for (int32_t x = 0, b = 0; x < width; x += kBilinearBlock, ++b) {
        const CompactBlock k = blocks[b];
        const int32_t count = width - x < kBilinearBlock ? width - x : kBilinearBlock;
        if (k.base == kFillEntry && k.window[0] == kFillBlock) {
            std::memset(out + x, fill, static_cast<size_t>(count));
            continue;
        }
        if (k.base == kFillEntry) {
            for (int32_t i = x; i < x + count; ++i)
                out[i] = entries[i] == kFillEntry ? fill : blendAt(in + entries[i], inStride, weights[i]);
            continue;
        }
        const uint8_t* p = in + k.base;
        if (count == kBilinearBlock) {
            const BilinearBlock block{k, p, inStride, offsets + x, weights + x, out + x, false};
            vectors(block);
            if (block.done) continue;
        }
        for (int32_t i = x; i < x + count; ++i) out[i] = blendAt(p + offsets[i], inStride, weights[i]);
    }
}

}  // namespace
}  // namespace wrp
