// What the compact kernels' C form (kernels_compact.cpp) and their vector
// body (kernels_compact_simd.inl) share: the walk over a row's blocks and
// the gathers from 16-bit offsets. Internal linkage only.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "core/kernels_compact.h"
#include "core/kernels_fill.h"
#include "core/kernels_rows.h"

namespace wrp {
namespace {

// Bytes p[d[0]] .. p[d[7]], the first in the lowest byte.
inline uint64_t gather8(const uint8_t* p, const uint16_t* d) {
    return uint64_t{p[d[0]]} | uint64_t{p[d[1]]} << 8 | uint64_t{p[d[2]]} << 16 | uint64_t{p[d[3]]} << 24 |
           uint64_t{p[d[4]]} << 32 | uint64_t{p[d[5]]} << 40 | uint64_t{p[d[6]]} << 48 |
           uint64_t{p[d[7]]} << 56;
}

inline uint64_t pairAt(const uint8_t* p) {
    uint16_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return kLittleEndian ? bytes : uint64_t{p[0]} | uint64_t{p[1]} << 8;
}

// The outputs of one plane. Each sink copies a whole block from its offsets
// (`block`), one output of a last, shorter block (`one`), fill, and an
// escape from the int32 entries with a test each.
struct CompactPlane {
    const uint8_t* in;
    uint8_t* out;
    uint8_t fill;

    void block(int32_t x, const CompactBlock&, const uint8_t* p, const uint16_t* d) const {
        for (int32_t i = 0; i < kCompactBlock; i += kBlock) store64(out + x + i, gather8(p, d + i));
    }
    void one(int32_t x, int32_t base, uint16_t d) const { out[x] = in[static_cast<int64_t>(base) + d]; }
    void fillRun(int32_t x, int32_t count) const { std::memset(out + x, fill, static_cast<size_t>(count)); }
    void escape(int32_t x, const int32_t* e, int32_t count) const {
        for (int32_t i = 0; i < count; ++i) out[x + i] = e[i] == kFillEntry ? fill : in[e[i]];
    }
};

// U and V through the same offsets, one load of each offset for both.
struct CompactPlanePair {
    CompactPlane u, v;

    void block(int32_t x, const CompactBlock&, const uint8_t* pu, const uint8_t* pv,
               const uint16_t* d) const {
        for (int32_t i = 0; i < kCompactBlock; i += kBlock) {
            uint16_t copy[kBlock];
            std::memcpy(copy, d + i, sizeof copy);
            store64(u.out + x + i, gather8(pu, copy));
            store64(v.out + x + i, gather8(pv, copy));
        }
    }
    void block(int32_t x, const CompactBlock& k, const uint8_t*, const uint16_t* d) const {
        block(x, k, u.in + k.base, v.in + k.base, d);
    }
    void one(int32_t x, int32_t base, uint16_t d) const {
        u.one(x, base, d);
        v.one(x, base, d);
    }
    void fillRun(int32_t x, int32_t count) const {
        u.fillRun(x, count);
        v.fillRun(x, count);
    }
    void escape(int32_t x, const int32_t* e, int32_t count) const {
        u.escape(x, e, count);
        v.escape(x, e, count);
    }
};

// Interleaved pairs: offsets of even entries, two bytes each.
struct CompactPairs {
    const uint8_t* in;
    uint8_t* out;
    uint8_t fill0, fill1;

    void block(int32_t x, const CompactBlock&, const uint8_t* p, const uint16_t* d) const {
        for (int32_t i = 0; i < kCompactBlock; i += 4)
            store64(out + 2 * (x + i),
                    pairAt(p + d[i]) | pairAt(p + d[i + 1]) << 16 | pairAt(p + d[i + 2]) << 32 |
                        pairAt(p + d[i + 3]) << 48);
    }
    void one(int32_t x, int32_t base, uint16_t d) const {
        const uint8_t* pair = in + static_cast<int64_t>(base) + d;
        out[2 * x] = pair[0];
        out[2 * x + 1] = pair[1];
    }
    void fillRun(int32_t x, int32_t count) const {
        for (int32_t i = x; i < x + count; ++i) {
            out[2 * i] = fill0;
            out[2 * i + 1] = fill1;
        }
    }
    void escape(int32_t x, const int32_t* e, int32_t count) const {
        for (int32_t i = 0; i < count; ++i) {
            if (e[i] == kFillEntry) {
                fillRun(x + i, 1);
                continue;
            }
            const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(e[i]) & ~std::ptrdiff_t{1});
            out[2 * (x + i)] = pair[0];
            out[2 * (x + i) + 1] = pair[1];
        }
    }
};

// One row: blocks of offsets through the sink's `block`, fill and escapes
// as their heads say, the last, shorter block output by output.
template <typename Sink>
void copyCompactRow(const CompactBlock* blocks, const uint16_t* offsets, const int32_t* entries,
                    int32_t width, const uint8_t* in, const Sink& sink) {
    for (int32_t x = 0, b = 0; x < width; x += kCompactBlock, ++b) {
        const CompactBlock k = blocks[b];
        const int32_t count = width - x < kCompactBlock ? width - x : kCompactBlock;
        if (k.base == kFillEntry && k.window[0] == kFillBlock) {
            // A run of fill blocks at once (a view's rows begin and end in fill).
            int32_t end = b + 1;
            while (end * kCompactBlock < width && blocks[end].base == kFillEntry && blocks[end].window[0] == kFillBlock)
                ++end;
            const int32_t to = end * kCompactBlock < width ? end * kCompactBlock : width;
            sink.fillRun(x, to - x);
            x = (end - 1) * kCompactBlock;
            b = end - 1;
        } else if (k.base == kFillEntry) {
            sink.escape(x, entries + x, count);
        } else if (count == kCompactBlock) {
            sink.block(x, k, in + k.base, offsets + x);
        } else {
            for (int32_t i = 0; i < count; ++i) sink.one(x + i, k.base, offsets[x + i]);
        }
    }
}

// Every row of a map through the sink that `sinkOfRow(y)` gives.
template <typename SinkOfRow>
void copyCompactRows(const CompactMapRows& map, const uint8_t* in, SinkOfRow sinkOfRow) {
    const std::ptrdiff_t blocksPerRow = compactBlocksOf(map.width);
    for (int32_t y = 0; y < map.rows; ++y)
        copyCompactRow(map.blocks + y * blocksPerRow, map.offsets + y * blocksPerRow * kCompactBlock,
                       map.entries + static_cast<std::ptrdiff_t>(y) * map.width, map.width, in, sinkOfRow(y));
}

}  // namespace
}  // namespace wrp
