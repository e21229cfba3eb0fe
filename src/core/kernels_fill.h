// Copy kernels for maps whose entries may be the fill entry: a sample that
// shows no source pixel. Each map row carries a span built with its entries:
// every entry outside the span is fill, so the kernels write the fill value
// there and copy the span with the plain nearest kernels, with no test per
// sample. A span that holds fill entries itself (a view whose rows leave the
// image and come back) is not dense and is copied sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu.h"
#include "core/kernels.h"

namespace wrp {

// The entry of an output sample that shows the fill value. No source offset
// equals it: configuration refuses layouts where one could.
constexpr int32_t kFillEntry = INT32_MIN;

struct RowSpan {
    int32_t begin;  // first entry of the row that may be a sample
    int32_t end;    // one past the last one
    int32_t dense;  // 1: every entry in [begin, end) is a sample
};

// The span of one row of `width` entries.
RowSpan spanOfRow(const int32_t* entries, int32_t width);

// `rows` rows of `width` entries, rows `width` apart, one span each.
// `level` is the instruction-set level the spans are copied at, detected
// once when the maps are configured: detection per row would cost more
// than the copy where the CPU identification traps to a hypervisor.
struct FillMapRows {
    const int32_t* entries;
    const RowSpan* spans;
    int32_t width;
    int32_t rows;
    SimdLevel level;
    SourceRows source;
};

// out[x] = in[entry[x]], or `fill` for a fill entry.
void copyPlaneNearestFill(const FillMapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                          uint8_t fill);

// U and V through the same entries, into planes of one stride.
void copyPlanePairNearestFill(const FillMapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                              uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU, uint8_t fillV);

// Interleaved pairs: the two bytes at an (even) entry, or fill0, fill1.
void copyPairsNearestFill(const FillMapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                          uint8_t fill0, uint8_t fill1);

// The meaning of the kernels, a test per sample and no spans: the kernels
// above must give exactly what these give.
void copyPlaneNearestFillSampleBySample(const FillMapRows& map, const uint8_t* in, uint8_t* out,
                                        std::ptrdiff_t outStride, uint8_t fill);
void copyPairsNearestFillSampleBySample(const FillMapRows& map, const uint8_t* in, uint8_t* out,
                                        std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1);

}  // namespace wrp
