#include "kernels.h"

#include <cstdlib>
#include <cstring>

#if defined(WRP_CPU_X86_64)
#include <immintrin.h>
#endif

namespace wrp {

namespace {

// Eight gathered bytes leave in one 64-bit store, four pairs likewise: the
// loads are independent, so they overlap, and the store port sees an eighth
// of the traffic of byte stores. Bytes are assembled in memory order (the
// lowest address in the lowest byte) on little-endian machines; elsewhere
// they are stored one by one.
constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

constexpr int32_t kBlock = 8;  // samples per 64-bit store

inline void store64(uint8_t* out, uint64_t bytes) {
    if (kLittleEndian) {
        std::memcpy(out, &bytes, sizeof bytes);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bytes >> (8 * i));
    }
}

// Bytes in[e[0]] .. in[e[7]], the first in the lowest byte.
inline uint64_t gather8(const uint8_t* in, const int32_t* e) {
    return uint64_t{in[e[0]]} | uint64_t{in[e[1]]} << 8 | uint64_t{in[e[2]]} << 16 |
           uint64_t{in[e[3]]} << 24 | uint64_t{in[e[4]]} << 32 | uint64_t{in[e[5]]} << 40 |
           uint64_t{in[e[6]]} << 48 | uint64_t{in[e[7]]} << 56;
}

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

// Rows of a band, or a tile of it: `width` entries of each of `rows` rows,
// `entryStride` apart, written to rows `outStride` apart.
struct Tile {
    const int32_t* entries;
    std::ptrdiff_t entryStride;
    int32_t width, rows;
};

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

// Runs copyTile(tile, output row offset, output column) over the band: row
// after row, or, for rows that cross the source, in tiles of 32 rows by 128
// columns, whose source samples lie close together (a 7680 x 4320 panorama
// copies 2.8 times faster so; views, whose rows run along the source, lose
// 10-30% in tiles and keep the row order). Either order writes the same
// bytes.
template <typename CopyTile>
void traverse(const MapRows& map, std::ptrdiff_t outStride, CopyTile copyTile) {
    if (!rowsCrossTheSource(map)) {
        copyTile(Tile{map.entries, map.width, map.width, map.rows}, std::ptrdiff_t{0}, int32_t{0});
        return;
    }
    constexpr int32_t kTileRows = 32, kTileColumns = 128;
    for (int32_t y0 = 0; y0 < map.rows; y0 += kTileRows) {
        const int32_t rows = map.rows - y0 < kTileRows ? map.rows - y0 : kTileRows;
        for (int32_t x0 = 0; x0 < map.width; x0 += kTileColumns) {
            const int32_t width = map.width - x0 < kTileColumns ? map.width - x0 : kTileColumns;
            const int32_t* entries = map.entries + static_cast<std::ptrdiff_t>(y0) * map.width + x0;
            copyTile(Tile{entries, map.width, width, rows}, y0 * outStride, x0);
        }
    }
}

// The copies read every size and pointer into locals first: the stores may
// alias anything, and would otherwise force a reload per sample.

void copyPlaneTile(const Tile& t, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kBlock;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += t.entryStride) {
        int32_t x = 0;
        for (; x < blocked; x += kBlock) store64(out + x, gather8(in, entry + x));
        for (; x < width; ++x) out[x] = in[entry[x]];
    }
}

void copyPlanePairTile(const Tile& t, const uint8_t* inU, const uint8_t* inV, uint8_t* outU, uint8_t* outV,
                       std::ptrdiff_t outStride) {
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

void copyPairsTile(const Tile& t, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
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

#if defined(WRP_CPU_X86_64)

// Views sample the source along their rows: 16 neighbouring entries often
// address bytes of one 16-byte window. Then one load of the window and one
// byte shuffle replace 16 loads. The window lies inside the source row of
// the entries (a row's padding, the gap before the next row, may be
// unmapped): it ends at the largest entry, or starts at the row's first
// byte when that entry lies nearer than a window to it.
constexpr int32_t kWindow = 16;

// Where windows may start in the rows of one plane. The row of an offset
// comes from a multiplication by the reciprocal of the stride, without a
// branch: a view's rows cross source rows every few windows, and a branch
// on the row changing would be mispredicted there.
class RowWindows {
public:
    explicit RowWindows(const SourceRows& rows)
        : pitch_(std::abs(int64_t{rows.stride})), rowBytes_(rows.rowBytes),
          // Offsets plus the bias are never negative; the quotient truncates.
          bias_(pitch_ > 0 ? (int64_t{1} << 31) / pitch_ * pitch_ + pitch_ : 0),
          reciprocal_(pitch_ > 0 ? 1.0 / static_cast<double>(pitch_) : 0.0) {}

    // The first offset of a window of one row that holds every entry in
    // [first, last]; false when none does.
    bool startOf(int64_t first, int64_t last, int32_t& start) const {
        // floor(x / pitch) exactly: x + 0.5 lies at least 0.5 / pitch from a
        // multiple of pitch, far beyond the rounding of x < 2^33.
        const int64_t x = last + bias_;
        const int64_t row = static_cast<int64_t>((static_cast<double>(x) + 0.5) * reciprocal_);
        const int64_t column = x - row * pitch_;
        // The window ends at the last entry, or starts at the row's first byte.
        const int64_t from = last - (column < kWindow - 1 ? column : kWindow - 1);
        start = static_cast<int32_t>(from);
        // The span test as well: a row start beyond the first entry.
        return (first >= from) & (column < rowBytes_);  // an entry in the padding: gathered
    }

private:
    int64_t pitch_;
    int64_t rowBytes_;
    int64_t bias_;
    double reciprocal_;
};

// Rows without padding between them are one run of bytes: a window needs
// only to start at or after the plane's first byte (row 0's, or the last
// row's when the stride is negative). That test costs no multiplication.
class PackedWindows {
public:
    explicit PackedWindows(const SourceRows& rows)
        : lowest_(rows.stride < 0 ? int64_t{rows.stride} * (rows.rows - 1) : 0) {}

    bool startOf(int64_t first, int64_t last, int32_t& start) const {
        const int64_t from = last - (kWindow - 1) < lowest_ ? lowest_ : last - (kWindow - 1);
        start = static_cast<int32_t>(from);
        return first >= from;
    }

private:
    int64_t lowest_;
};

// Windows need rows of at least a window's bytes that do not overlap.
bool windowsFit(const SourceRows& rows) {
    return rows.rowBytes >= kWindow && rows.rows > 0 && std::abs(int64_t{rows.stride}) >= rows.rowBytes;
}

bool rowsArePacked(const SourceRows& rows) { return std::abs(int64_t{rows.stride}) == rows.rowBytes; }

// The window of the entries whose smallest value is among the lanes of lo
// and whose largest among those of hi.
template <typename Windows>
WRP_TARGET_SSE41 inline bool windowStart(__m128i lo, __m128i hi, const Windows& rows, int32_t& start) {
    lo = _mm_min_epi32(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm_max_epi32(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    lo = _mm_min_epi32(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi32(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    return rows.startOf(_mm_cvtsi128_si32(lo), _mm_cvtsi128_si32(hi), start);
}

WRP_TARGET_SSE41 inline __m128i load4(const int32_t* e) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
}

// The window of 16 entries and each entry's index in it; false when they
// spread wider.
template <typename Windows>
WRP_TARGET_SSE41 inline bool windowOf(const int32_t* e, const Windows& rows, int32_t& start,
                                      __m128i& indices) {
    const __m128i e0 = load4(e), e1 = load4(e + 4), e2 = load4(e + 8), e3 = load4(e + 12);
    if (!windowStart(_mm_min_epi32(_mm_min_epi32(e0, e1), _mm_min_epi32(e2, e3)),
                     _mm_max_epi32(_mm_max_epi32(e0, e1), _mm_max_epi32(e2, e3)), rows, start))
        return false;
    const __m128i first = _mm_set1_epi32(start);
    indices = _mm_packus_epi16(_mm_packs_epi32(_mm_sub_epi32(e0, first), _mm_sub_epi32(e1, first)),
                               _mm_packs_epi32(_mm_sub_epi32(e2, first), _mm_sub_epi32(e3, first)));
    return true;
}

WRP_TARGET_SSE41 inline __m128i windowBytes(const uint8_t* in, int32_t start, __m128i indices) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + start)), indices);
}

// The same for 8 entries (their indices in the low 8 bytes).
template <typename Windows>
WRP_TARGET_SSE41 inline bool windowOf8(const int32_t* e, const Windows& rows, int32_t& start,
                                       __m128i& indices) {
    const __m128i e0 = load4(e), e1 = load4(e + 4);
    if (!windowStart(_mm_min_epi32(e0, e1), _mm_max_epi32(e0, e1), rows, start)) return false;
    const __m128i first = _mm_set1_epi32(start);
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(e0, first), _mm_sub_epi32(e1, first));
    indices = _mm_packus_epi16(words, words);
    return true;
}

// Whether the first and the last of `count` entries lie less than a window
// apart: two loads that rule out most blocks whose bytes spread wider (the
// window, which holds every entry, can only be wider than these two).
inline bool endsWithinWindow(const int32_t* e, int32_t count) {
    const int64_t span = int64_t{e[count - 1]} - e[0];
    return span < kWindow && span > -kWindow;
}

// Where the window copy of one plane, or of two through the same entries,
// puts its bytes: 16 or 8 from a window, or 8 gathered.
struct PlaneWindows {
    const uint8_t* in;
    uint8_t* out;
    WRP_TARGET_SSE41 void window16(int32_t x, int32_t start, __m128i indices) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), windowBytes(in, start, indices));
    }
    WRP_TARGET_SSE41 void window8(int32_t x, int32_t start, __m128i indices) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), windowBytes(in, start, indices));
    }
    void gather(int32_t x, const int32_t* e) const { store64(out + x, gather8(in, e)); }
};

struct PlanePairWindows {
    PlaneWindows u, v;
    WRP_TARGET_SSE41 void window16(int32_t x, int32_t start, __m128i indices) const {
        u.window16(x, start, indices);
        v.window16(x, start, indices);
    }
    WRP_TARGET_SSE41 void window8(int32_t x, int32_t start, __m128i indices) const {
        u.window8(x, start, indices);
        v.window8(x, start, indices);
    }
    void gather(int32_t x, const int32_t* e) const {
        // One load of each entry serves both planes.
        int32_t copy[kBlock];
        std::memcpy(copy, e, sizeof copy);
        u.gather(x, copy);
        v.gather(x, copy);
    }
};

// Where a row steps through the source diagonally (a view pitched towards
// the rim), windows miss in stretches, and a miss costs its test, often a
// mispredicted branch, on top of the gathers. So after kMissRun gathered
// halves since the last whole window, the next entries are gathered
// untested: a stretch of kFirstGatherRun, doubled (up to kLastGatherRun)
// each time the block tried after a stretch misses again; a whole window
// starts over.
constexpr int32_t kMissRun = 2, kFirstGatherRun = 8 * kWindow, kLastGatherRun = 64 * kWindow;

// Entries [0, blocked) of one row, blocked a multiple of kWindow.
template <typename Windows, typename Copy>
WRP_TARGET_SSE41 void copyRowByWindows(const int32_t* entry, int32_t blocked, const Windows& rows,
                                        const Copy& copy) {
    int32_t misses = 0, gatherRun = kFirstGatherRun;
    for (int32_t x = 0; x < blocked;) {
        if (misses >= kMissRun) {
            const int32_t end = blocked - x < gatherRun ? blocked : x + gatherRun;
            for (; x < end; x += kBlock) copy.gather(x, entry + x);
            misses = kMissRun - 1;
            gatherRun = gatherRun < kLastGatherRun ? 2 * gatherRun : kLastGatherRun;
            continue;
        }
        int32_t start;
        __m128i indices;
        if (endsWithinWindow(entry + x, kWindow) && windowOf(entry + x, rows, start, indices)) {
            copy.window16(x, start, indices);
            misses = 0;
            gatherRun = kFirstGatherRun;
        } else {
            for (int32_t half = x; half < x + kWindow; half += kBlock) {
                if (endsWithinWindow(entry + half, kBlock) && windowOf8(entry + half, rows, start, indices)) {
                    copy.window8(half, start, indices);
                } else {
                    copy.gather(half, entry + half);
                    ++misses;
                }
            }
        }
        x += kWindow;
    }
}

template <typename Windows>
WRP_TARGET_SSE41 void copyPlaneRowsSse41(const Tile& t, const Windows& windows, const uint8_t* in,
                                         uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kWindow;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += t.entryStride) {
        copyRowByWindows(entry, blocked, windows, PlaneWindows{in, out});
        for (int32_t x = blocked; x < width; ++x) out[x] = in[entry[x]];
    }
}

template <typename Windows>
WRP_TARGET_SSE41 void copyPlanePairRowsSse41(const Tile& t, const Windows& windows, const uint8_t* inU,
                                             const uint8_t* inV, uint8_t* outU, uint8_t* outV,
                                             std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kWindow;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, outU += outStride, outV += outStride, entry += t.entryStride) {
        copyRowByWindows(entry, blocked, windows, PlanePairWindows{{inU, outU}, {inV, outV}});
        for (int32_t x = blocked; x < width; ++x) {
            const int32_t e = entry[x];
            outU[x] = inU[e];
            outV[x] = inV[e];
        }
    }
}

void copyPlaneByWindows(const Tile& t, const SourceRows& source, const uint8_t* in, uint8_t* out,
                        std::ptrdiff_t outStride) {
    if (rowsArePacked(source)) return copyPlaneRowsSse41(t, PackedWindows(source), in, out, outStride);
    copyPlaneRowsSse41(t, RowWindows(source), in, out, outStride);
}

void copyPlanePairByWindows(const Tile& t, const SourceRows& source, const uint8_t* inU, const uint8_t* inV,
                            uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride) {
    if (rowsArePacked(source))
        return copyPlanePairRowsSse41(t, PackedWindows(source), inU, inV, outU, outV, outStride);
    copyPlanePairRowsSse41(t, RowWindows(source), inU, inV, outU, outV, outStride);
}

#endif

// Row order with window shuffles where the level has them and the source's
// rows are known; tiles (rows that cross the source, where windows would
// rarely fit) with the plain gathers.
bool windowsPay(SimdLevel level, const Tile& t, const MapRows& map) {
#if defined(WRP_CPU_X86_64)
    return level >= SimdLevel::Sse41 && t.width == map.width && windowsFit(map.source);
#else
    (void)level, (void)t, (void)map;
    return false;
#endif
}

}  // namespace

void copyPlaneNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride,
                      SimdLevel level) {
    traverse(map, outStride, [&](const Tile& t, std::ptrdiff_t row, int32_t column) {
#if defined(WRP_CPU_X86_64)
        if (windowsPay(level, t, map))
            return copyPlaneByWindows(t, map.source, in, out + row + column, outStride);
#endif
        copyPlaneTile(t, in, out + row + column, outStride);
    });
}

void copyPlanePairNearest(const MapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                          uint8_t* outV, std::ptrdiff_t outStride, SimdLevel level) {
    traverse(map, outStride, [&](const Tile& t, std::ptrdiff_t row, int32_t column) {
#if defined(WRP_CPU_X86_64)
        if (windowsPay(level, t, map))
            return copyPlanePairByWindows(t, map.source, inU, inV, outU + row + column, outV + row + column,
                                          outStride);
#endif
        copyPlanePairTile(t, inU, inV, outU + row + column, outV + row + column, outStride);
    });
}

void copyPairsNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    traverse(map, outStride, [&](const Tile& t, std::ptrdiff_t row, int32_t column) {
        copyPairsTile(t, in, out + row + 2 * column, outStride);
    });
}

}  // namespace wrp
