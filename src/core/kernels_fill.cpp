/*
 * Copies rows of planes or interleaved pairs through a map of source offsets, writing a fill value
 * where an entry shows no source pixel. spanOfRow reduces a row's entries to a span, which the
 * three NearestFill kernels read back from the map: they fill the left margin, copy the span, then
 * fill the right margin. A dense span goes to the plain kernels, any other to a loop that tests
 * each entry. The two SampleBySample functions use that loop on whole rows.
 */
#include "kernels_fill.h"

#include <cstring>

#include "kernels.h"

namespace wrp {

// Trims fill entries from both ends, then counts the samples left between. With F for fill, the
// row F F 5 F 7 F gives begin 2, end 5 and 2 samples in 3 entries, so it is not dense.
RowSpan spanOfRow(const int32_t* entries, int32_t width) {
    int32_t begin = 0, end = width;
    while (begin < end && entries[begin] == kFillEntry) ++begin;
    while (end > begin && entries[end - 1] == kFillEntry) --end;
    // A count rather than an early exit: the loop vectorises.
    int32_t samples = 0;
    for (int32_t x = begin; x < end; ++x) samples += entries[x] != kFillEntry;
    // A row of fill alone gives begin = end = width and counts as dense (0 == 0): the left margin
    // then covers the whole row, and the copy and right margin have zero width.
    return {begin, end, samples == end - begin ? 1 : 0};
}

namespace {

void fillBytes(uint8_t* out, int32_t count, uint8_t value) {
    // A negative count would turn into a huge size_t, so only positive ones reach memset.
    if (count > 0) std::memset(out, value, static_cast<std::size_t>(count));
}

void fillPairs(uint8_t* out, int32_t count, uint8_t fill0, uint8_t fill1) {
    for (int32_t x = 0; x < count; ++x) {
        out[2 * x] = fill0;
        out[2 * x + 1] = fill1;
    }
}

// The test must come before the read: kFillEntry used as an offset would address 2^31 bytes before
// `in`.
void planeRowWithTests(const int32_t* entry, int32_t count, const uint8_t* in, uint8_t* out, uint8_t fill) {
    for (int32_t x = 0; x < count; ++x) out[x] = entry[x] == kFillEntry ? fill : in[entry[x]];
}

void pairsRowWithTests(const int32_t* entry, int32_t count, const uint8_t* in, uint8_t* out, uint8_t fill0,
                       uint8_t fill1) {
    for (int32_t x = 0; x < count; ++x) {
        if (entry[x] == kFillEntry) {
            out[2 * x] = fill0;
            out[2 * x + 1] = fill1;
        } else {
            // Clearing the low bit starts the read at the pair's first byte: entry 7 reads bytes 6
            // and 7.
            const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(entry[x]) & ~std::ptrdiff_t{1});
            out[2 * x] = pair[0];
            out[2 * x + 1] = pair[1];
        }
    }
}

// One row of a map, the span alone.
MapRows spanRow(const int32_t* rowEntries, const RowSpan& span, const SourceRows& source) {
    // The row count is 1 because the callers step through the rows themselves; hence the output
    // stride of 0 they pass.
    return {rowEntries + span.begin, span.end - span.begin, 1, source};
}

}  // namespace

void copyPlaneNearestFill(const FillMapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                          uint8_t fill) {
    const int32_t width = map.width;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += width) {
        const RowSpan s = map.spans[y];
        fillBytes(out, s.begin, fill);
        if (s.dense)
            copyPlaneNearest(spanRow(entry, s, map.source), in, out + s.begin, 0, map.level);
        else
            planeRowWithTests(entry + s.begin, s.end - s.begin, in, out + s.begin, fill);
        fillBytes(out + s.end, width - s.end, fill);
    }
}

// One span serves both planes, since U and V share their entries; only the fill values differ.
void copyPlanePairNearestFill(const FillMapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                              uint8_t* outV, std::ptrdiff_t outStride, uint8_t fillU, uint8_t fillV) {
    const int32_t width = map.width;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < map.rows; ++y, outU += outStride, outV += outStride, entry += width) {
        const RowSpan s = map.spans[y];
        fillBytes(outU, s.begin, fillU);
        fillBytes(outV, s.begin, fillV);
        if (s.dense) {
            copyPlanePairNearest(spanRow(entry, s, map.source), inU, inV, outU + s.begin, outV + s.begin, 0,
                                 map.level);
        } else {
            planeRowWithTests(entry + s.begin, s.end - s.begin, inU, outU + s.begin, fillU);
            planeRowWithTests(entry + s.begin, s.end - s.begin, inV, outV + s.begin, fillV);
        }
        fillBytes(outU + s.end, width - s.end, fillU);
        fillBytes(outV + s.end, width - s.end, fillV);
    }
}

// Width and spans count pairs, while `out` counts bytes, hence the factor 2: a span beginning at 3
// is written from byte 6.
void copyPairsNearestFill(const FillMapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                          uint8_t fill0, uint8_t fill1) {
    const int32_t width = map.width;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += width) {
        const RowSpan s = map.spans[y];
        fillPairs(out, s.begin, fill0, fill1);
        if (s.dense)
            copyPairsNearest(spanRow(entry, s, map.source), in, out + 2 * s.begin, 0);
        else
            pairsRowWithTests(entry + s.begin, s.end - s.begin, in, out + 2 * s.begin, fill0, fill1);
        fillPairs(out + 2 * s.end, width - s.end, fill0, fill1);
    }
}

// Reads neither map.spans nor map.level, so its result does not depend on the spans being right.
// The cast widens y before the multiplication, which could overflow 32 bits on a large map.
void copyPlaneNearestFillSampleBySample(const FillMapRows& map, const uint8_t* in, uint8_t* out,
                                        std::ptrdiff_t outStride, uint8_t fill) {
    for (int32_t y = 0; y < map.rows; ++y)
        planeRowWithTests(map.entries + static_cast<std::ptrdiff_t>(y) * map.width, map.width, in,
                          out + y * outStride, fill);
}

void copyPairsNearestFillSampleBySample(const FillMapRows& map, const uint8_t* in, uint8_t* out,
                                        std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    for (int32_t y = 0; y < map.rows; ++y)
        pairsRowWithTests(map.entries + static_cast<std::ptrdiff_t>(y) * map.width, map.width, in,
                          out + y * outStride, fill0, fill1);
}

}  // namespace wrp
