// The build of the compact form from a row's int32 entries (kernels_compact.h),
// shared by the C form (kernels_compact.cpp) and the vector ones
// (kernels_compact_simd.inl, where WRP_SIMD_LEVEL names the level): each
// half's lowest and highest entry in int32 lanes, the row's column by a
// reciprocal, the offsets narrowed in lanes. Every level gives the same
// blocks. Internal linkage only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/kernels_compact.h"
#include "core/kernels_fill.h"
#include "core/kernels_rows.h"

#if defined(WRP_SIMD_LEVEL) && WRP_SIMD_LEVEL == 4
#  include <arm_neon.h>
#  define WRP_BUILD_LANES 4
#elif defined(WRP_SIMD_LEVEL) && WRP_SIMD_LEVEL >= 2
#  include <immintrin.h>
#  define WRP_BUILD_LANES 2
#else
#  define WRP_BUILD_LANES 0
#endif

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
          lowest_(rows.stride < 0 ? int64_t{rows.stride} * (rows.rows - 1) : 0),
          perPitch_(usable_ ? 1.0 / static_cast<double>(pitch_) : 0.0) {}

    bool startOf(int64_t lo, int64_t hi, int64_t& start) const {
        if (!usable_ || hi - lo >= kWindow) return false;
        if (packed_) {
            start = std::max(hi - (kWindow - 1), lowest_);
            return lo >= start;
        }
        const int64_t column = columnOf(hi);
        start = hi - std::min<int64_t>(column, kWindow - 1);
        return lo >= start && column < rowBytes_;
    }

private:
    // Where `at` lies in its row (rows start at multiples of the pitch, below
    // 0 too): the quotient from the reciprocal is the floored one or one
    // either side of it (|at| < 2^33, so the product is off by far less than
    // one), and one step puts the column back in [0, pitch). Two divisions
    // a half cost more than the rest of the block's build.
    int64_t columnOf(int64_t at) const {
        const int64_t row = static_cast<int64_t>(static_cast<double>(at) * perPitch_);
        const int64_t column = at - row * pitch_;
        return column < 0 ? column + pitch_ : column >= pitch_ ? column - pitch_ : column;
    }

    bool usable_, packed_;
    int64_t pitch_, rowBytes_, lowest_;
    double perPitch_;
};

constexpr int64_t kOffsetLimit = 0xFFFF;

// The lowest and highest of entries, rounded down to even by `mask` for
// pairs (after the reduction: rounding keeps the order), and whether any
// or all are fill (INT32_MIN, the lowest int32).
struct Extent {
    int32_t lo, hi;
    bool anyFill, allFill;
};
inline Extent extentOf(int32_t lowest, int32_t highest, int32_t mask) {
    return {lowest & mask, highest & mask, lowest == kFillEntry, highest == kFillEntry};
}
inline Extent extentOf(const int32_t* e, int32_t n, int32_t mask) {
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) lowest = std::min(lowest, e[i]), highest = std::max(highest, e[i]);
    return extentOf(lowest, highest, mask);
}

// `N` entries (a multiple of 4): the extent, and the offsets from `base`
// (each below 2^16 where the block keeps them, so the wrapped difference is the offset).
#if WRP_BUILD_LANES == 2
template <int32_t N>
Extent extentOf(const int32_t* e, int32_t mask) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e)), hi = lo;
    for (int32_t i = 4; i < N; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + i));
        lo = _mm_min_epi32(lo, v), hi = _mm_max_epi32(hi, v);
    }
    lo = _mm_min_epi32(lo, _mm_shuffle_epi32(lo, 0x4E)), hi = _mm_max_epi32(hi, _mm_shuffle_epi32(hi, 0x4E));
    lo = _mm_min_epi32(lo, _mm_shuffle_epi32(lo, 0xB1)), hi = _mm_max_epi32(hi, _mm_shuffle_epi32(hi, 0xB1));
    return extentOf(_mm_cvtsi128_si32(lo), _mm_cvtsi128_si32(hi), mask);
}
template <int32_t N>
void offsetsOf(const int32_t* e, int32_t mask, int32_t base, uint16_t* d) {
    const __m128i keep = _mm_set1_epi32(mask), from = _mm_set1_epi32(base);
    for (int32_t i = 0; i < N; i += 8) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + i)), keep);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + i + 4)), keep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_packus_epi32(_mm_sub_epi32(a, from), _mm_sub_epi32(b, from)));
    }
}
#elif WRP_BUILD_LANES == 4
template <int32_t N>
Extent extentOf(const int32_t* e, int32_t mask) {
    int32x4_t lo = vld1q_s32(e), hi = lo;
    for (int32_t i = 4; i < N; i += 4) {
        const int32x4_t v = vld1q_s32(e + i);
        lo = vminq_s32(lo, v), hi = vmaxq_s32(hi, v);
    }
    return extentOf(vminvq_s32(lo), vmaxvq_s32(hi), mask);
}
template <int32_t N>
void offsetsOf(const int32_t* e, int32_t mask, int32_t base, uint16_t* d) {
    const int32x4_t keep = vdupq_n_s32(mask), from = vdupq_n_s32(base);
    for (int32_t i = 0; i < N; i += 4)
        vst1_u16(d + i, vmovn_u32(vreinterpretq_u32_s32(vsubq_s32(vandq_s32(vld1q_s32(e + i), keep), from))));
}
#else
template <int32_t N>
Extent extentOf(const int32_t* e, int32_t mask) {
    return extentOf(e, N, mask);
}
template <int32_t N>
void offsetsOf(const int32_t* e, int32_t mask, int32_t base, uint16_t* d) {
    for (int32_t i = 0; i < N; ++i)
        d[i] = static_cast<uint16_t>(static_cast<uint32_t>(e[i] & mask) - static_cast<uint32_t>(base));
}
#endif

// The compact form of a row in blocks of `Block` entries, a window a half
// where every entry of it and the `reach` bytes after each fit one.
template <int32_t Block>
void compactRow(const int32_t* entries, int32_t width, const WindowRule& windows, int32_t reach, bool pairs,
                CompactBlock* blocks, uint16_t* offsets) {
    constexpr int32_t half = Block / 2;
    const int32_t mask = pairs ? ~1 : ~0;
    for (int32_t x = 0, b = 0; x < width; x += Block, ++b) {
        const int32_t count = std::min(width - x, Block);
        const int32_t* e = entries + x;
        uint16_t* d = offsets + x;
        // Whole blocks by halves in lanes, a last, shorter one at once.
        const bool whole = count == Block;
        Extent part[2] = {{INT32_MAX, INT32_MIN, false, true}, {INT32_MAX, INT32_MIN, false, true}};
        if (whole)
            part[0] = extentOf<half>(e, mask), part[1] = extentOf<half>(e + half, mask);
        else
            part[0] = extentOf(e, count, mask);
        const int64_t lo = std::min(part[0].lo, part[1].lo), hi = std::max(part[0].hi, part[1].hi);
        if (part[0].anyFill || part[1].anyFill || hi - lo > kOffsetLimit) {
            std::fill_n(d, Block, uint16_t{0});
            blocks[b] = {kFillEntry, {part[0].allFill && part[1].allFill ? kFillBlock : kEscapeBlock, 0}};
            continue;
        }
        // Each half's window, where one holds it and the offsets stay 16 bits.
        int64_t start[2] = {0, 0};
        bool windowed[2] = {false, false};
        int64_t base = lo;
        for (int32_t h = 0; h < 2 && whole && !pairs; ++h)
            windowed[h] = windows.startOf(part[h].lo, int64_t{part[h].hi} + reach, start[h]);
        for (int32_t h = 0; h < 2; ++h)
            if (windowed[h] && hi - std::min(base, start[h]) < kOffsetLimit) base = std::min(base, start[h]);
        CompactBlock& k = blocks[b];
        k.base = static_cast<int32_t>(base);
        for (int32_t h = 0; h < 2; ++h)
            k.window[h] = windowed[h] && start[h] >= base ? static_cast<uint16_t>(start[h] - base) : kNoWindow;
        if (whole) {
            offsetsOf<Block>(e, mask, k.base, d);
            continue;
        }
        for (int32_t i = 0; i < count; ++i)
            d[i] = static_cast<uint16_t>(static_cast<uint32_t>(e[i] & mask) - static_cast<uint32_t>(k.base));
        std::fill(d + count, d + Block, uint16_t{0});
    }
}

// A row of nearest (blocks of 32; windows may cross the rows of a plane
// without padding) or bilinear entries (blocks of 16, windows holding the
// byte after each entry too).
inline void buildCompactRow(const int32_t* entries, int32_t width, const SourceRows& source, bool bilinear,
                            bool pairs, CompactBlock* blocks, uint16_t* offsets) {
    if (bilinear)
        compactRow<kBilinearBlock>(entries, width, WindowRule(source, false), 1, false, blocks, offsets);
    else
        compactRow<kCompactBlock>(entries, width, WindowRule(source, true), 0, pairs, blocks, offsets);
}

}  // namespace
}  // namespace wrp
