// Compact nearest maps: a second form of the fill maps (kernels_fill.h) that
// the copy streams instead of their int32 entries. A row is cut into blocks
// of 32 entries; each block keeps one int32 base and 32 uint16 offsets from
// it (2.25 bytes an entry with the block's 8-byte head, against 4). A block
// whose entries spread wider than 16 bits (a panorama's ring crossing many
// source rows) or that mixes fill with samples is an escape: the copy reads
// the int32 entries of those 32 outputs instead, which stay beside it. A
// block of fill alone is written as fill. The head also says, for each half
// of 16 entries, where a 16-byte window of the source row holds all of
// them, so that the vector forms copy it with one load and one shuffle and
// test nothing per block. Built row by row from the int32 entries, so every
// output byte is the one the fill kernels write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu.h"
#include "core/kernels.h"

namespace wrp {

constexpr int32_t kCompactBlock = 32;  // entries a block
constexpr int32_t kCompactHalf = 16;   // entries a window holds
constexpr uint16_t kNoWindow = 0xFFFF;

// base: the lowest byte any entry (or window) of the block addresses, or
// kFillEntry for a block without offsets, whose window[0] then says which:
// kEscapeBlock (the int32 entries hold it) or kFillBlock (fill alone).
// window[h]: the first byte of half h's window, from base, or kNoWindow.
struct CompactBlock {
    int32_t base;
    uint16_t window[2];
};
static_assert(sizeof(CompactBlock) == 8, "a block's head is 8 bytes");
constexpr uint16_t kEscapeBlock = 0, kFillBlock = 1;

inline int32_t compactBlocksOf(int32_t width) { return (width + kCompactBlock - 1) / kCompactBlock; }

// `rows` rows of `width` outputs: row y's heads at blocks + y * compactBlocksOf(width),
// its offsets kCompactBlock as many, and its int32 entries at entries + y * width.
struct CompactMapRows {
    const CompactBlock* blocks;
    const uint16_t* offsets;
    const int32_t* entries;
    int32_t width;
    int32_t rows;
    SimdLevel level;
};

// The compact form of one row of `width` int32 entries (fill entries
// kFillEntry) of a plane whose rows `source` describes (windows only inside
// one of them). `pairs`: entries of interleaved pairs, rounded down to even
// as the pair kernels read them; their blocks take no windows. `level`: the
// lanes of the build (the blocks are the same at every level).
void compactNearestRow(const int32_t* entries, int32_t width, const SourceRows& source, bool pairs,
                       CompactBlock* blocks, uint16_t* offsets, SimdLevel level);

// Bilinear maps of byte planes in the same form, in blocks of 16 entries
// (rows bilinearBlocksOf(width) heads and 16 as many offsets apart), a
// window for each 8 entries whose neighbourhoods' top rows fit one 16-byte
// window of the source row (their bottom rows a stride on), beside the
// int32 entries and their weights (kernels_bilinear.h), which stay the
// weights of the copy. Rows of a plane with padding or without alike.
constexpr int32_t kBilinearBlock = 16;
inline int32_t bilinearBlocksOf(int32_t width) { return (width + kBilinearBlock - 1) / kBilinearBlock; }
void compactBilinearRow(const int32_t* entries, int32_t width, const SourceRows& source, CompactBlock* blocks,
                        uint16_t* offsets, SimdLevel level);

// The `blockCount` heads of a row of fill alone (either form).
void compactFillRow(int32_t blockCount, CompactBlock* blocks);

struct CompactBilinearRows {
    const CompactBlock* blocks;
    const uint16_t* offsets;
    const int32_t* entries;
    const uint32_t* weights;
    int32_t width;
    int32_t rows;
    SimdLevel level;
};

// What copyPlaneBilinear writes, from the compact form and the weights.
void copyPlaneBilinearCompact(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                              uint8_t* out, std::ptrdiff_t outStride, uint8_t fill);

// U and V through the same maps (planes of one source stride and one output
// stride), the weights prepared once for both.
void copyPlanePairBilinearCompact(const CompactBilinearRows& map, const uint8_t* inU, const uint8_t* inV,
                                  std::ptrdiff_t inStride, uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride,
                                  uint8_t fillU, uint8_t fillV);

// What copyPlaneNearestFill, copyPlanePairNearestFill and copyPairsNearestFill
// write, from the compact form.
void copyPlaneNearestCompact(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                             std::ptrdiff_t outStride, uint8_t fill);
void copyPlanePairNearestCompact(const CompactMapRows& map, const uint8_t* inU, const uint8_t* inV,
                                 uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU,
                                 uint8_t fillV);
void copyPairsNearestCompact(const CompactMapRows& map, const uint8_t* in, uint8_t* out,
                             std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1);

}  // namespace wrp
