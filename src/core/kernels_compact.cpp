#include "kernels_compact.h"

#include <algorithm>
#include <cstdlib>

#include "kernels_compact_rows.h"
#include "kernels_compact_simd.h"

namespace wrp {

namespace {

// Where a 16-byte window holding every entry in [lo, hi] starts inside one
// source row (the row's padding, the gap before the next row, may be
// unmapped): it ends at hi, or starts at the row's first byte when hi lies
// nearer than a window to it; rows without padding are one run of bytes
// from the plane's lowest one. -1 (never a window start of a row-relative
// form below) when none does.
class WindowRule {
public:
    // `anyRowBytes`: a window of rows without padding may cross from one row
    // into the next (not for bilinear windows, whose bottom rows are a stride on).
    WindowRule(const SourceRows& rows, bool anyRowBytes)
        : usable_(windowsFit(rows)),
          packed_(anyRowBytes && std::abs(int64_t{rows.stride}) == rows.rowBytes),
          pitch_(std::abs(int64_t{rows.stride})),
          rowBytes_(rows.rowBytes),
          lowest_(rows.stride < 0 ? int64_t{rows.stride} * (rows.rows - 1) : 0) {}

    bool startOf(int64_t lo, int64_t hi, int64_t& start) const {
        if (!usable_ || hi - lo >= kWindow) return false;
        if (packed_) {
            start = std::max(hi - (kWindow - 1), lowest_);
            return lo >= start;
        }
        // Rows start at multiples of the pitch (below 0 too, for a negative stride).
        const int64_t column = ((hi % pitch_) + pitch_) % pitch_;
        start = hi - std::min<int64_t>(column, kWindow - 1);
        return lo >= start && column < rowBytes_;
    }

private:
    bool usable_, packed_;
    int64_t pitch_, rowBytes_, lowest_;
};

constexpr int64_t kOffsetLimit = 0xFFFF;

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

namespace {

// The compact form of a row in blocks of `Block` entries, a window a half
// where every entry of it and the `reach` bytes after each fit one.
template <int32_t Block>
void compactRow(const int32_t* entries, int32_t width, const WindowRule& windows, int32_t reach, bool pairs,
                CompactBlock* blocks, uint16_t* offsets) {
    constexpr int32_t half = Block / 2;
    for (int32_t x = 0, b = 0; x < width; x += Block, ++b) {
        const int32_t count = std::min(width - x, Block);
        const int32_t* e = entries + x;
        uint16_t* d = offsets + x;
        std::fill_n(d, Block, uint16_t{0});
        int64_t at[Block];
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        int32_t fills = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (e[i] == kFillEntry) {
                ++fills;
                continue;
            }
            at[i] = pairs ? e[i] & ~int64_t{1} : e[i];
            lo = std::min(lo, at[i]);
            hi = std::max(hi, at[i]);
        }
        if (fills == count) {
            blocks[b] = {kFillEntry, {kFillBlock, 0}};
            continue;
        }
        if (fills > 0 || hi - lo > kOffsetLimit) {
            blocks[b] = {kFillEntry, {kEscapeBlock, 0}};
            continue;
        }
        // Each half's window, where one holds it and the offsets stay 16 bits.
        int64_t start[2] = {0, 0};
        bool windowed[2] = {false, false};
        int64_t base = lo;
        for (int32_t h = 0; h < 2 && count == Block && !pairs; ++h) {
            const int64_t* part = at + h * half;
            const int64_t partLo = *std::min_element(part, part + half);
            const int64_t partHi = *std::max_element(part, part + half);
            windowed[h] = windows.startOf(partLo, partHi + reach, start[h]);
        }
        for (int32_t h = 0; h < 2; ++h)
            if (windowed[h] && hi - std::min(base, start[h]) < kOffsetLimit) base = std::min(base, start[h]);
        CompactBlock& k = blocks[b];
        k.base = static_cast<int32_t>(base);
        for (int32_t h = 0; h < 2; ++h)
            k.window[h] = windowed[h] && start[h] >= base ? static_cast<uint16_t>(start[h] - base) : kNoWindow;
        for (int32_t i = 0; i < count; ++i) d[i] = static_cast<uint16_t>(at[i] - base);
    }
}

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
                       CompactBlock* blocks, uint16_t* offsets) {
    compactRow<kCompactBlock>(entries, width, WindowRule(source, true), 0, pairs, blocks, offsets);
    dropFewWindows(compactBlocksOf(width), blocks);
}

void compactBilinearRow(const int32_t* entries, int32_t width, const SourceRows& source, CompactBlock* blocks,
                        uint16_t* offsets) {
    compactRow<kBilinearBlock>(entries, width, WindowRule(source, false), 1, false, blocks, offsets);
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
