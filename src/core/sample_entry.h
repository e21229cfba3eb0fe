// The map-entry rule of maps with a fill value: a real source position in a
// plane's own pixels becomes the offset of its nearest sample, or the offset
// of its bilinear neighbourhood and two weights; a position off the plane
// (or NaN) becomes the fill entry. floorToInt32 is the rule of map_entry.h.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/kernels_bilinear.h"
#include "core/map_entry.h"

namespace wrp {

// A source plane as the maps address it.
struct PlaneLayout {
    int32_t width, height;   // samples
    int32_t stride;          // bytes from one row to the next
    int32_t bytesPerSample;  // 1, or 2 for interleaved pairs
};

// Offset of the sample whose pixel holds (X, Y), or kFillEntry.
inline int32_t nearestEntry(const PlaneLayout& plane, float X, float Y) {
    const int32_t sx = floorToInt32(X);
    const int32_t sy = floorToInt32(Y);
    // INT32_MIN from a NaN fails the test too.
    if (sx < 0 || sx >= plane.width || sy < 0 || sy >= plane.height) return kFillEntry;
    return sx * plane.bytesPerSample + sy * plane.stride;
}

// nearestEntry over a run of positions scaled by `scale` (1, or 0.5 for
// chroma), plainly: a position that passes the range test is not negative,
// so its floor is its truncation. A test proves the entries equal
// nearestEntry's, and the vector forms' equal these.
inline void nearestEntriesOfRow_C(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                                  int32_t count, int32_t* entries) {
    const float width = static_cast<float>(plane.width), height = static_cast<float>(plane.height);
    const int32_t bytes = plane.bytesPerSample, stride = plane.stride;
    for (int32_t n = 0; n < count; ++n) {
        const float x = X[n] * scale, y = Y[n] * scale;
        // NaN fails every comparison; & keeps the loop free of branches.
        const bool inside = (x >= 0.0f) & (x < width) & (y >= 0.0f) & (y < height);
        const int32_t sx = static_cast<int32_t>(inside ? x : 0.0f);
        const int32_t sy = static_cast<int32_t>(inside ? y : 0.0f);
        const int32_t offset = sx * bytes + sy * stride;
        entries[n] = inside ? offset : kFillEntry;
    }
}

// One axis of a bilinear neighbourhood: the position rounded to 1/1024 of
// a pixel, less half a pixel (the grid coordinate), split into a cell and
// the weight of its second sample; the cell is kept so that both of its
// samples lie in 0..size-1 (an edge sample then carries all the weight).
// Integer work after one conversion, so that the loops vectorise.
// 0 <= position < 2^21, or negative for a miss (any result); size >= 2.
inline int32_t bilinearCell(float position, int32_t size, int32_t& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const int32_t fixed = static_cast<int32_t>(position * static_cast<float>(one) + 0.5f) - one / 2;
    const int32_t grid = fixed > 0 ? fixed : 0;
    const int32_t cell = grid >> kBilinearWeightBits;
    const bool last = cell > size - 2;
    weight = last ? one : (grid & (one - 1));
    return last ? size - 2 : cell;
}

// The bilinear entries and weights of a run of positions scaled by `scale`:
// the offset of each neighbourhood's top-left sample, or kFillEntry (weights
// 0) for a position off the plane. The plane is at least 2x2. Two passes
// per block of 64, each of which the compiler vectorises: the range test
// marks a miss with a negative position, then the cells are worked out
// without a condition.
inline void bilinearEntriesOfRow_C(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                                   int32_t count, int32_t* entries, uint32_t* weights) {
    constexpr int32_t kBlock = 64;
    const float width = static_cast<float>(plane.width), height = static_cast<float>(plane.height);
    const int32_t columns = plane.width, rows = plane.height;
    const int32_t bytes = plane.bytesPerSample, stride = plane.stride;
    for (int32_t n0 = 0; n0 < count; n0 += kBlock) {
        const int32_t block = count - n0 < kBlock ? count - n0 : kBlock;
        float xs[kBlock], ys[kBlock];
        for (int32_t n = 0; n < block; ++n) {
            const float x = X[n0 + n] * scale, y = Y[n0 + n] * scale;
            const bool inside = (x >= 0.0f) & (x < width) & (y >= 0.0f) & (y < height);
            xs[n] = inside ? x : -1.0f;
            ys[n] = inside ? y : -1.0f;
        }
        for (int32_t n = 0; n < block; ++n) {
            int32_t wx, wy;
            const int32_t cx = bilinearCell(xs[n], columns, wx);
            const int32_t cy = bilinearCell(ys[n], rows, wy);
            const bool inside = xs[n] >= 0.0f;
            entries[n0 + n] = inside ? cx * bytes + cy * stride : kFillEntry;
            weights[n0 + n] = static_cast<uint32_t>(inside ? wx | (wy << 16) : 0);
        }
    }
}

// Where the samples of a row lie, tallied run by run as its entries are
// written, so that the span needs no second pass over the row: the first and
// the last group of entries holding a sample, and the count of samples.
struct SpanTally {
    int32_t next = 0;      // the row's column of the next entry
    int32_t firstAt = -1;  // column of the first group with a sample
    uint32_t firstBits = 0;
    int32_t lastAt = 0;  // column of the last group with a sample
    uint32_t lastBits = 0;
    int32_t samples = 0;

    // A group of `lanes` entries from `next` on, bit n set where entry n is
    // a sample; the caller counts the samples.
    void addGroup(uint32_t bits, int32_t lanes) {
        if (bits != 0) {
            if (firstAt < 0) firstAt = next, firstBits = bits;
            lastAt = next, lastBits = bits;
        }
        next += lanes;
    }
    // Entries already written, one group each.
    void addEntries(const int32_t* entries, int32_t count);
    // The span of a row of `width` entries: spanOfRow's.
    RowSpan span(int32_t width) const;
};

// The forms above at an instruction-set level, each entry equal to the C
// form's, with the tally of the run's samples.
void nearestEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale, int32_t count,
                         int32_t* entries, SpanTally& tally, SimdLevel level);
void bilinearEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                          int32_t count, int32_t* entries, uint32_t* weights, SpanTally& tally,
                          SimdLevel level);

}  // namespace wrp
