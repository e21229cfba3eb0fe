// The window copy (kernels.cpp's copyPlaneNearest and copyPlanePairNearest
// in row order), built by kernels_sse41.cpp (AVX2 runs this form too) and
// kernels_neon.cpp: 16-byte windows and byte shuffles (SSE4.1's pshufb,
// NEON's tbl). Each output byte is the byte its entry names, as in the C form.
#if WRP_SIMD_LEVEL == 4
#  include <arm_neon.h>
#else
#  include <immintrin.h>
#endif

#include "core/kernels_rows.h"
#include "core/kernels_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

// Four entries, a window's 16 byte indices, and what the copy does with them.
#if WRP_SIMD_LEVEL == 4
using Entries = int32x4_t;
using Indices = uint8x16_t;

inline Entries load4(const int32_t* e) { return vld1q_s32(e); }
inline Entries lowest(Entries a, Entries b) { return vminq_s32(a, b); }
inline Entries highest(Entries a, Entries b) { return vmaxq_s32(a, b); }
inline int32_t lowestLane(Entries v) { return vminvq_s32(v); }
inline int32_t highestLane(Entries v) { return vmaxvq_s32(v); }
// Eight entries' offsets from the window's first byte, as saturated bytes.
inline uint8x8_t offsets8(Entries e0, Entries e1, Entries first) {
    return vqmovun_s16(vcombine_s16(vqmovn_s32(vsubq_s32(e0, first)), vqmovn_s32(vsubq_s32(e1, first))));
}
inline Indices indicesOf(Entries e0, Entries e1, Entries e2, Entries e3, int32_t start) {
    const Entries first = vdupq_n_s32(start);
    return vcombine_u8(offsets8(e0, e1, first), offsets8(e2, e3, first));
}
inline Indices indicesOf(Entries e0, Entries e1, int32_t start) {
    const uint8x8_t low = offsets8(e0, e1, vdupq_n_s32(start));
    return vcombine_u8(low, low);
}
inline Indices windowBytes(const uint8_t* in, int32_t start, Indices indices) {
    return vqtbl1q_u8(vld1q_u8(in + start), indices);
}
inline void store16(uint8_t* out, Indices bytes) { vst1q_u8(out, bytes); }
inline void store8(uint8_t* out, Indices bytes) { vst1_u8(out, vget_low_u8(bytes)); }
#else
using Entries = __m128i;
using Indices = __m128i;

inline Entries load4(const int32_t* e) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(e)); }
inline Entries lowest(Entries a, Entries b) { return _mm_min_epi32(a, b); }
inline Entries highest(Entries a, Entries b) { return _mm_max_epi32(a, b); }
inline int32_t lowestLane(Entries v) {
    v = _mm_min_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_min_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
}
inline int32_t highestLane(Entries v) {
    v = _mm_max_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_max_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1))));
}
inline Indices indicesOf(Entries e0, Entries e1, Entries e2, Entries e3, int32_t start) {
    const __m128i first = _mm_set1_epi32(start);
    return _mm_packus_epi16(_mm_packs_epi32(_mm_sub_epi32(e0, first), _mm_sub_epi32(e1, first)),
                            _mm_packs_epi32(_mm_sub_epi32(e2, first), _mm_sub_epi32(e3, first)));
}
inline Indices indicesOf(Entries e0, Entries e1, int32_t start) {
    const __m128i first = _mm_set1_epi32(start);
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(e0, first), _mm_sub_epi32(e1, first));
    return _mm_packus_epi16(words, words);
}
inline Indices windowBytes(const uint8_t* in, int32_t start, Indices indices) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + start)), indices);
}
inline void store16(uint8_t* out, Indices bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes); }
inline void store8(uint8_t* out, Indices bytes) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes); }
#endif

// Where windows may start in the rows of one plane. The row of an offset
// comes from a multiplication by the reciprocal of the stride, without a
// branch: a view's rows cross source rows every few windows, and a branch
// on the row changing would be mispredicted there.
class RowWindows {
public:
    explicit RowWindows(const SourceRows& rows)
        : pitch_(std::abs(int64_t{rows.stride})),
          rowBytes_(rows.rowBytes),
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

bool rowsArePacked(const SourceRows& rows) { return std::abs(int64_t{rows.stride}) == rows.rowBytes; }

// The window of the entries whose smallest value is among the lanes of lo
// and whose largest among those of hi.
template <typename Windows>
inline bool windowStart(Entries lo, Entries hi, const Windows& rows, int32_t& start) {
    return rows.startOf(lowestLane(lo), highestLane(hi), start);
}

// The window of 16 entries and each entry's index in it; false when they
// spread wider.
template <typename Windows>
inline bool windowOf(const int32_t* e, const Windows& rows, int32_t& start, Indices& indices) {
    const Entries e0 = load4(e), e1 = load4(e + 4), e2 = load4(e + 8), e3 = load4(e + 12);
    if (!windowStart(lowest(lowest(e0, e1), lowest(e2, e3)), highest(highest(e0, e1), highest(e2, e3)), rows,
                     start))
        return false;
    indices = indicesOf(e0, e1, e2, e3, start);
    return true;
}

// The same for 8 entries (their indices in the low 8 bytes).
template <typename Windows>
inline bool windowOf8(const int32_t* e, const Windows& rows, int32_t& start, Indices& indices) {
    const Entries e0 = load4(e), e1 = load4(e + 4);
    if (!windowStart(lowest(e0, e1), highest(e0, e1), rows, start)) return false;
    indices = indicesOf(e0, e1, start);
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
    void window16(int32_t x, int32_t start, Indices indices) const {
        store16(out + x, windowBytes(in, start, indices));
    }
    void window8(int32_t x, int32_t start, Indices indices) const {
        store8(out + x, windowBytes(in, start, indices));
    }
    void gather(int32_t x, const int32_t* e) const { store64(out + x, gather8(in, e)); }
};

struct PlanePairWindows {
    PlaneWindows u, v;
    void window16(int32_t x, int32_t start, Indices indices) const {
        u.window16(x, start, indices);
        v.window16(x, start, indices);
    }
    void window8(int32_t x, int32_t start, Indices indices) const {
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
void copyRowByWindows(const int32_t* entry, int32_t blocked, const Windows& rows, const Copy& copy) {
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
        Indices indices;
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
void copyPlaneRowsByWindows(const MapTile& t, const Windows& windows, const uint8_t* in, uint8_t* out,
                            std::ptrdiff_t outStride) {
    const int32_t width = t.width, rows = t.rows;
    const int32_t blocked = width - width % kWindow;
    const int32_t* entry = t.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += t.entryStride) {
        copyRowByWindows(entry, blocked, windows, PlaneWindows{in, out});
        for (int32_t x = blocked; x < width; ++x) out[x] = in[entry[x]];
    }
}

template <typename Windows>
void copyPlanePairRowsByWindows(const MapTile& t, const Windows& windows, const uint8_t* inU,
                                const uint8_t* inV, uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride) {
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

}  // namespace

void WRP_SIMD_FORM(copyPlaneRows)(const MapTile& t, const SourceRows& source, const uint8_t* in, uint8_t* out,
                                  std::ptrdiff_t outStride) {
    if (rowsArePacked(source)) return copyPlaneRowsByWindows(t, PackedWindows(source), in, out, outStride);
    copyPlaneRowsByWindows(t, RowWindows(source), in, out, outStride);
}

void WRP_SIMD_FORM(copyPlanePairRows)(const MapTile& t, const SourceRows& source, const uint8_t* inU,
                                      const uint8_t* inV, uint8_t* outU, uint8_t* outV,
                                      std::ptrdiff_t outStride) {
    if (rowsArePacked(source))
        return copyPlanePairRowsByWindows(t, PackedWindows(source), inU, inV, outU, outV, outStride);
    copyPlanePairRowsByWindows(t, RowWindows(source), inU, inV, outU, outV, outStride);
}

}  // namespace wrp
