#include "kernels_compact.h"

#include <algorithm>
#include <cstdlib>

#include "kernels_compact_build.h"
#include "kernels_compact_rows.h"
#include "kernels_compact_simd.h"

namespace wrp {

namespace {

// The C forms: gathers from the offsets, no windows.
void copyPlaneNearestCompact_C(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                               std::ptrdiff_t outStride, uint8_t fill) {
    copyCompactRows(map, in, [&](int32_t y) { return CompactPlane{in, out + y * outStride, fill}; });
}

void copyPlanePairNearestCompact_C(const CompactMapRows& map, const uint8_t* inU, const uint8_t* inV,
                                   uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU,
                                   uint8_t fillV) {
    copyCompactRows(map, inU, [&](int32_t y) {
        return CompactPlanePair{{inU, outU + y * outStride, fillU}, {inV, outV + y * outStride, fillV}};
    });
}

void compactRows_C(const int32_t* entries, int32_t width, const SourceRows& source, bool bilinear, bool pairs,
                   CompactBlock* blocks, uint16_t* offsets) {
    buildCompactRow(entries, width, source, bilinear, pairs, blocks, offsets);
}

// The build's reductions and narrowing in vector lanes from SSE4.1 (pminsd,
// packusdw) and at NEON; the same blocks at every level.
constexpr KernelForms<CompactRowBuild> kBuildForms = {
    compactRows_C, compactRows_C, WRP_COPY_FORM(compactRows_SSE41, compactRows_C),
    WRP_AVX2_FORM(compactRows_AVX2, WRP_COPY_FORM(compactRows_SSE41, compactRows_C)),
    WRP_NEON_FORM(compactRows_NEON, compactRows_C)};

// Windows where SSE4.1 and NEON have them, two halves in one shuffle at AVX2.
constexpr KernelForms<CompactPlaneCopy> kPlaneForms = {
    copyPlaneNearestCompact_C, copyPlaneNearestCompact_C,
    WRP_COPY_FORM(copyPlaneNearestCompact_SSE41, copyPlaneNearestCompact_C),
    WRP_AVX2_FORM(copyPlaneNearestCompact_AVX2,
                  WRP_COPY_FORM(copyPlaneNearestCompact_SSE41, copyPlaneNearestCompact_C)),
    WRP_NEON_FORM(copyPlaneNearestCompact_NEON, copyPlaneNearestCompact_C)};
constexpr KernelForms<CompactPlanePairCopy> kPlanePairForms = {
    copyPlanePairNearestCompact_C, copyPlanePairNearestCompact_C,
    WRP_COPY_FORM(copyPlanePairNearestCompact_SSE41, copyPlanePairNearestCompact_C),
    WRP_AVX2_FORM(copyPlanePairNearestCompact_AVX2,
                  WRP_COPY_FORM(copyPlanePairNearestCompact_SSE41, copyPlanePairNearestCompact_C)),
    WRP_NEON_FORM(copyPlanePairNearestCompact_NEON, copyPlanePairNearestCompact_C)};

}  // namespace

// A row where few halves fit a window keeps none: each of those few costs
// two mispredicted tests, into it and out of it, more than its shuffle
// saves (a panorama's rings, crossing the source, fit one only here and there).
void dropFewWindows(int32_t blockCount, CompactBlock* blocks) {
    int32_t halves = 0, windowed = 0;
    for (int32_t b = 0; b < blockCount; ++b) {
        if (blocks[b].base == kFillEntry) continue;
        halves += 2;
        windowed += (blocks[b].window[0] != kNoWindow) + (blocks[b].window[1] != kNoWindow);
    }
    if (4 * windowed >= halves) return;
    for (int32_t b = 0; b < blockCount; ++b)
        if (blocks[b].base != kFillEntry) blocks[b].window[0] = blocks[b].window[1] = kNoWindow;
}

void compactNearestRow(const int32_t* entries, int32_t width, const SourceRows& source, bool pairs,
                       CompactBlock* blocks, uint16_t* offsets, SimdLevel level) {
    kernelForLevel(kBuildForms, level)(entries, width, source, false, pairs, blocks, offsets);
    dropFewWindows(compactBlocksOf(width), blocks);
}

void compactBilinearRow(const int32_t* entries, int32_t width, const SourceRows& source, CompactBlock* blocks,
                        uint16_t* offsets, SimdLevel level) {
    kernelForLevel(kBuildForms, level)(entries, width, source, true, false, blocks, offsets);
}

void compactFillRow(int32_t blockCount, CompactBlock* blocks) {
    std::fill_n(blocks, blockCount, CompactBlock{kFillEntry, {kFillBlock, 0}});
}

void copyPlaneNearestCompact(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                             std::ptrdiff_t outStride, uint8_t fill) {
    kernelForLevel(kPlaneForms, map.level)(map, in, out, outStride, fill);
}

void copyPlanePairNearestCompact(const CompactMapRows& map, const uint8_t* inU, const uint8_t* inV,
                                 uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU,
                                 uint8_t fillV) {
    kernelForLevel(kPlanePairForms, map.level)(map, inU, inV, outU, outV, outStride, fillU, fillV);
}

void copyPairsNearestCompact(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                             std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    copyCompactRows(map, in, [&](int32_t y) { return CompactPairs{in, out + y * outStride, fill0, fill1}; });
}

}  // namespace wrp
