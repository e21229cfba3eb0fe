// The copy kernels: every output sample of a block of rows is one byte (or
// one chroma pair) read from the source plane at its map entry. Both
// libraries correct frames through these; a caller splits a frame into
// bands of rows by passing the band's first entry, first output row and its
// row count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu.h"

namespace wrp {

// The source rows a plane's entries address: row r of 0 .. rows - 1 holds
// the bytes [r * stride, r * stride + rowBytes) from the plane pointer (a
// negative stride puts row 0 at the highest address). The copy reads only
// bytes an entry names or bytes of the row an entry lies in, never the
// padding between rows; a zero record (a caller that does not say) reads
// only the bytes the entries name.
struct SourceRows {
    int32_t stride;
    int32_t rowBytes;
    int32_t rows;
};

// How the copy visits a band: row after row (tileRows 0), or tiles of
// tileRows x tileColumns outputs, row order inside each; and whether rows
// in row order may take 16-byte windows of the source (where the level has
// them) or gather every sample. Every plan writes the same bytes; only the
// caches and the branch predictor see the difference.
struct CopyPlan {
    int16_t tileRows, tileColumns;  // 16 bits: the plans sit in the four-function library's 136-byte record
    bool windows;
    // Named, so that no byte of the plan is left undefined in that record (the
    // refusal tests compare it byte for byte).
    uint8_t spare = 0;
};
static_assert(sizeof(CopyPlan) == 6, "a plan has no padding");
constexpr CopyPlan kRowOrder{0, 0, true};
// Decided per call by probing the band (the camera library's bands).
constexpr CopyPlan kProbedPlan{-1, -1, true};

// One map row of `width` entries per output row; entry rows are `width` apart.
struct MapRows {
    const int32_t* entries;
    int32_t width;
    int32_t rows;
    SourceRows source;
    CopyPlan plan = kProbedPlan;
};

// The plan for a whole plane's map, chosen once when the maps are built
// from what they address and from the data caches: tiles where rows cross
// the source and one row's source lines outgrow half the level-1 cache,
// tiles whose source lines fit there; windows where most blocks of
// neighbouring entries lie within one (nearly all, where the `frameBytes`
// one frame's copy reads and writes outgrow the last-level cache).
CopyPlan chooseCopyPlan(const MapRows& map, const CacheSizes& caches, int64_t frameBytes);

// out[x] = in[entry[x]] over every row, at an instruction-set level the
// caller found once (detectSimdLevel) when it built the maps; every level
// writes the same bytes.
void copyPlaneNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                      SimdLevel level);

// Two planes through the same entries (U and V of a three-plane frame).
void copyPlanePairNearest(const MapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                          uint8_t* outV, std::ptrdiff_t outStride, SimdLevel level);

// Interleaved chroma pairs: each entry, rounded down to an even offset, is
// the start of the two bytes copied to output bytes 2x and 2x+1.
void copyPairsNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride);

}  // namespace wrp
