#include "kernels.h"

#include <cstdlib>
#include <cstring>

#include "kernels_rows.h"
#include "kernels_simd.h"

namespace wrp {

namespace {

// The pair an entry addresses, as one 16-bit value in memory order.
inline uint64_t pairAt(const uint8_t* in, int32_t entry) {
    const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(entry) & ~std::ptrdiff_t{1});
    if (kLittleEndian) {
        uint16_t bytes;
        std::memcpy(&bytes, pair, sizeof bytes);
        return bytes;
    }
    return uint64_t{pair[0]} | uint64_t{pair[1]} << 8;
}

inline uint64_t gather4Pairs(const uint8_t* in, const int32_t* e) {
    return pairAt(in, e[0]) | pairAt(in, e[1]) << 16 | pairAt(in, e[2]) << 32 | pairAt(in, e[3]) << 48;
}

// Whether the band's rows sweep across the source instead of along it (a
// panorama's rows are circles around the fisheye centre): then most steps
// between neighbouring entries of a row leave the cache line, and a row
// order would touch every source row once per output row. Probes the
// middle row at a few places.
bool rowsCrossTheSource(const MapRows& map) {
    constexpr int32_t kProbes = 32, kCacheLine = 64;
    if (map.width < 2 * kProbes || map.rows < 2) return false;
    const int32_t* row = map.entries + static_cast<std::ptrdiff_t>(map.rows / 2) * map.width;
    int32_t far = 0;
    for (int32_t i = 0; i < kProbes; ++i) {
        const int32_t x = i * (map.width - 2) / (kProbes - 1);
        const int64_t step = int64_t{row[x + 1]} - row[x];
        far += step > kCacheLine || step < -kCacheLine;
    }
    return 4 * far > kProbes;
}

// The plan of the camera library's bands, chosen per band there, where no
// plane-wide choice is kept: tiles of 32 x 128 when rows cross the source.
CopyPlan probedPlan(const MapRows& map) {
    return rowsCrossTheSource(map) ? CopyPlan{32, 128, true} : kRowOrder;
}

// Runs copyTile(tile, output row offset, output column) over the band in the
// order `plan` names. Either order writes the same bytes.
template <typename CopyTile>
void traverse(const MapRows& map, const CopyPlan& plan, std::ptrdiff_t outStride, CopyTile copyTile) {
    const int32_t tileRows = plan.tileRows, tileColumns = plan.tileColumns;
    if (tileRows <= 0 || tileColumns <= 0 || (tileRows >= map.rows && tileColumns >= map.width)) {
        copyTile(MapTile{map.entries, map.width, map.width, map.rows}, std::ptrdiff_t{0}, int32_t{0});
        return;
    }
    for (int32_t y0 = 0; y0 < map.rows; y0 += tileRows) {
        const int32_t rows = map.rows - y0 < tileRows ? map.rows - y0 : tileRows;
        for (int32_t x0 = 0; x0 < map.width; x0 += tileColumns) {
            const int32_t width = map.width - x0 < tileColumns ? map.width - x0 : tileColumns;
            const int32_t* entries = map.entries + static_cast<std::ptrdiff_t>(y0) * map.width + x0;
            copyTile(MapTile{entries, map.width, width, rows}, y0 * outStride, x0);
        }
    }
}

// The copies read every size and pointer into locals first: the stores may
// alias anything, and would otherwise force a reload per sample.

// The C forms of the rows: gathers only.
void copyPlaneRows_C(const MapTile& t, const SourceRows&, const uint8_t* in, uint8_t* out,
                     std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kBlock;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += t.entryStride) {
        int32_t x = 0;
        for (; x < blocked; x += kBlock) store64(out + x, gather8(in, entry + x));
        for (; x < width; ++x) out[x] = in[entry[x]];
    }
}

void copyPlanePairRows_C(const MapTile& t, const SourceRows&, const uint8_t* inU, const uint8_t* inV,
                         uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kBlock;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, outU += outStride, outV += outStride, entry += t.entryStride) {
        int32_t x = 0;
        for (; x < blocked; x += kBlock) {
            // One load of each entry serves both planes.
            int32_t e[kBlock];
            std::memcpy(e, entry + x, sizeof e);
            store64(outU + x, gather8(inU, e));
            store64(outV + x, gather8(inV, e));
        }
        for (; x < width; ++x) {
            const int32_t e = entry[x];
            outU[x] = inU[e];
            outV[x] = inV[e];
        }
    }
}

void copyPairRows(const MapTile& t, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    constexpr int32_t kPairs = 4;  // pairs per 64-bit store
    const int32_t blocked = width - width % kPairs;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += t.entryStride) {
        int32_t x = 0;
        for (; x < blocked; x += kPairs) store64(out + 2 * x, gather4Pairs(in, entry + x));
        for (; x < width; ++x) {
            const uint64_t pair = pairAt(in, entry[x]);
            out[2 * x] = static_cast<uint8_t>(pair);
            out[2 * x + 1] = static_cast<uint8_t>(pair >> 8);
        }
    }
}

// The window copy where SSE4.1 has it (AVX2 runs it too), and at NEON.
constexpr KernelForms<CopyPlaneRows> kCopyPlaneRows = {
    copyPlaneRows_C, copyPlaneRows_C, WRP_COPY_FORM(copyPlaneRows_SSE41, copyPlaneRows_C),
    WRP_COPY_FORM(copyPlaneRows_SSE41, copyPlaneRows_C), WRP_NEON_FORM(copyPlaneRows_NEON, copyPlaneRows_C)};
constexpr KernelForms<CopyPlanePairRows> kCopyPlanePairRows = {
    copyPlanePairRows_C, copyPlanePairRows_C, WRP_COPY_FORM(copyPlanePairRows_SSE41, copyPlanePairRows_C),
    WRP_COPY_FORM(copyPlanePairRows_SSE41, copyPlanePairRows_C),
    WRP_NEON_FORM(copyPlanePairRows_NEON, copyPlanePairRows_C)};

// Row order takes the level's form where the plan takes windows and the
// source's rows hold them; tiles (rows that cross the source, where windows
// would rarely fit) gather.
template <typename Rows>
Rows rowsForTile(const KernelForms<Rows>& forms, SimdLevel level, const MapTile& t, const MapRows& map,
                 const CopyPlan& plan) {
    return t.width == map.width && plan.windows && windowsFit(map.source) ? kernelForLevel(forms, level)
                                                                          : forms[0];
}

CopyPlan planOf(const MapRows& map) { return map.plan.tileRows < 0 ? probedPlan(map) : map.plan; }

}  // namespace

CopyPlan chooseCopyPlan(const MapRows& map, const CacheSizes& caches, int64_t frameBytes) {
    constexpr int64_t kCacheLine = 64;
    CopyPlan plan = kRowOrder;
    // Windows pay where most blocks of a row lie within one; elsewhere (a
    // view sampling a larger source every other byte) the test of each
    // block only costs mispredictions. Probes blocks of 8 rows across the
    // map (a view's middle row fits where its rows nearer the rim do not).
    if (map.width >= kWindow && map.rows > 0) {
        constexpr int32_t kProbeRows = 8, kProbes = 32;
        int32_t within = 0;
        for (int32_t r = 0; r < kProbeRows; ++r) {
            const int64_t y = (2 * r + 1) * int64_t{map.rows} / (2 * kProbeRows);
            const int32_t* row = map.entries + y * map.width;
            for (int32_t i = 0; i < kProbes; ++i) {
                const int32_t* block = row + static_cast<int64_t>(i) * (map.width - kWindow) / (kProbes - 1);
                const int64_t span = int64_t{block[kWindow - 1]} - block[0];
                within += span < kWindow && span > -kWindow;
            }
        }
        const int32_t probes = kProbeRows * kProbes;
        // Where the frame outgrows the last-level cache, every block waits for
        // source lines from memory: a gathering row keeps many of those loads
        // in flight, a mispredicted test throws them away. There a window
        // must fit nearly every block (7 in 8) to pay for the misses.
        const bool streamed = caches.lastLevelBytes > 0 && frameBytes > caches.lastLevelBytes;
        plan.windows = streamed ? 8 * within >= 7 * probes : 2 * within >= probes;
    }
    if (!rowsCrossTheSource(map)) return plan;
    // A row that crosses the source touches about one line per sample, at
    // most every line of the source (and a page nearly per sample: the
    // translation caches are small too); the next row reuses them only
    // while they stay. Where half the level-1 cache holds them, rows do.
    const int64_t sourceBytes = int64_t{map.source.rowBytes} * map.source.rows;
    const int64_t rowLineBytes = int64_t{map.width} * kCacheLine;
    if (2 * (rowLineBytes < sourceBytes ? rowLineBytes : sourceBytes) <= caches.level1Bytes) return plan;
    // Else tiles of as many columns as half the level-1 cache holds lines
    // for (a power of two from 64 to 1024), about 4096 samples: their rows
    // reuse the tile's lines, and few rows keep the map's streams few.
    int32_t columns = 64;
    while (columns < 1024 && 2 * columns * kCacheLine <= caches.level1Bytes / 2) columns *= 2;
    plan.tileRows = static_cast<int16_t>(4096 / columns);
    plan.tileColumns = static_cast<int16_t>(columns);
    return plan;
}

void copyPlaneNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                      SimdLevel level) {
    const CopyPlan plan = planOf(map);
    traverse(map, plan, outStride, [&](const MapTile& t, std::ptrdiff_t row, int32_t column) {
        rowsForTile(kCopyPlaneRows, level, t, map, plan)(t, map.source, in, out + row + column, outStride);
    });
}

void copyPlanePairNearest(const MapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                          uint8_t* outV, std::ptrdiff_t outStride, SimdLevel level) {
    const CopyPlan plan = planOf(map);
    traverse(map, plan, outStride, [&](const MapTile& t, std::ptrdiff_t row, int32_t column) {
        rowsForTile(kCopyPlanePairRows, level, t, map, plan)(t, map.source, inU, inV, outU + row + column,
                                                             outV + row + column, outStride);
    });
}

void copyPairsNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    traverse(map, planOf(map), outStride, [&](const MapTile& t, std::ptrdiff_t row, int32_t column) {
        copyPairRows(t, in, out + row + 2 * column, outStride);
    });
}

}  // namespace wrp
