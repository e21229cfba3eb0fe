// The row forms of the entry rule four (SSE2) or eight (AVX2) positions at a
// time: the range test as a mask (NaN fails it), the truncations, one 16-bit
// multiply-add for x * bytes + y * stride, the fill entry blended in where
// the mask is clear, the mask's bits tallied for the row's span and its
// lanes counted. The
// vector forms serve planes whose sample numbers and stride fit 16 bits; a
// test proves every level equal to the plain forms.
#include "core/sample_entry.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
// Without this macro the row functions at the end leave `done` at 0, and the plain loops take the
// whole run.
#define WRP_SAMPLE_ENTRY_VECTORS 1
#endif

namespace wrp {

namespace {

// Zero must not reach this: the builtin's result is undefined there and the fallback loop would
// never end. SpanTally::span returns early when no sample was tallied.
int32_t lowestBit(uint32_t bits) {  // bits != 0
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(bits);
#else
    int32_t n = 0;
    while (!(bits & 1u)) bits >>= 1, ++n;
    return n;
#endif
}

int32_t highestBit(uint32_t bits) {  // bits != 0
#if defined(__GNUC__) || defined(__clang__)
    return 31 - __builtin_clz(bits);
#else
    int32_t n = 31;
    while (!(bits & 0x80000000u)) bits <<= 1, --n;
    return n;
#endif
}

// The multiply-add reads sx, sy and the stride as signed 16-bit halves, so a sample number may
// reach 32766 and a negative stride must fit too. A plane beyond these limits goes wholly through
// the plain loops.
bool vectorsFit(const PlaneLayout& p) {
    return p.width <= 32767 && p.height <= 32767 && p.stride >= -32768 && p.stride <= 32767;
}

#ifdef WRP_SAMPLE_ENTRY_VECTORS

// The unsigned casts keep the shift of a negative stride well defined: -1920 leaves 0xF880 in the
// upper half, which the multiply-add reads back as -1920.
int32_t factorsOf(const PlaneLayout& p) {  // bytes | stride << 16, for the multiply-add
    return static_cast<int32_t>(static_cast<uint32_t>(p.bytesPerSample) |
                                (static_cast<uint32_t>(p.stride) << 16));
}

int32_t sum(__m128i lanes) {
    // The aligned store needs a 16-byte boundary.
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), lanes);
    return v[0] + v[1] + v[2] + v[3];
}

// Four lanes.
struct Sse2Plane {
    __m128 scale, width, height;
    __m128i factors, fill;

    Sse2Plane(const PlaneLayout& p, float s)
        : scale(_mm_set1_ps(s)),
          width(_mm_set1_ps(static_cast<float>(p.width))),
          height(_mm_set1_ps(static_cast<float>(p.height))),
          factors(_mm_set1_epi32(factorsOf(p))),
          fill(_mm_set1_epi32(kFillEntry)) {}

    // Scaled positions, zero off the plane, and the mask of those on it.
    __m128 inside(const float* X, const float* Y, __m128& x, __m128& y) const {
        x = _mm_mul_ps(_mm_loadu_ps(X), scale);
        y = _mm_mul_ps(_mm_loadu_ps(Y), scale);
        const __m128 zero = _mm_setzero_ps();
        // The comparisons are ordered, so a NaN in either coordinate clears its lane. The mask is
        // all ones or all zeros per lane, which the later and, or and subtract steps rely on.
        const __m128 mask = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, zero), _mm_cmplt_ps(x, width)),
                                       _mm_and_ps(_mm_cmpge_ps(y, zero), _mm_cmplt_ps(y, height)));
        // Clearing the misses makes their sample numbers, and so their offsets, 0. That lets
        // entries() simply OR the fill value in; a leftover offset would corrupt it.
        x = _mm_and_ps(x, mask);
        y = _mm_and_ps(y, mask);
        return mask;
    }
    // The offsets of samples (sx, sy), zero off the plane, or the fill entry there.
    __m128i entries(__m128i sx, __m128i sy, __m128 inside) const {
        // Each 32-bit lane holds sx in its low half and sy in its high half. Because sx is in
        // 0..32766, the OR cannot disturb sy. For 2 bytes per sample and a stride of 640, sample
        // (5, 3) gives 5 * 2 + 3 * 640 = 1930.
        const __m128i offset = _mm_madd_epi16(_mm_or_si128(sx, _mm_slli_epi32(sy, 16)), factors);
        return _mm_or_si128(offset, _mm_andnot_si128(_mm_castps_si128(inside), fill));
    }
};

// bilinearCell of four positions (misses at 0).
__m128i bilinearCells(__m128 position, __m128i lastCell, __m128i& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    // Adding 0.5 before the truncation rounds to the nearest step, and the subtraction then moves
    // from pixel edges to sample centres. With 1024 steps, position 2.75 becomes 2816 - 512 =
    // 2304, which is cell 2 with weight 256.
    const __m128i fixed = _mm_sub_epi32(
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(position, _mm_set1_ps(static_cast<float>(one))),
                                    _mm_set1_ps(0.5f))),
        _mm_set1_epi32(one / 2));
    // The arithmetic shift spreads the sign bit, giving all ones for a negative lane, which the
    // and-not clears. This happens within half a pixel of the top or left edge, where the first
    // sample takes all the weight.
    const __m128i grid = _mm_andnot_si128(_mm_srai_epi32(fixed, 31), fixed);  // max(fixed, 0)
    const __m128i cell = _mm_srai_epi32(grid, kBilinearWeightBits);
    // With a width of 4, lastCell is 2. Position 3.9 gives grid 3482 and cell 3, so the result is
    // cell 2 with the full weight 1024 on its second sample, which stays on the plane.
    const __m128i last = _mm_cmpgt_epi32(cell, lastCell);
    const __m128i fraction = _mm_and_si128(grid, _mm_set1_epi32(one - 1));
    weight = _mm_or_si128(_mm_and_si128(last, _mm_set1_epi32(one)), _mm_andnot_si128(last, fraction));
    return _mm_or_si128(_mm_and_si128(last, lastCell), _mm_andnot_si128(last, cell));
}

// Stores whole groups of four and returns how many entries that covers, for a count of 10 it
// returns 8. The caller must finish the rest from that index.
int32_t nearestSse2(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                    int32_t count, int32_t* entries, SpanTally& tally) {
    const Sse2Plane v(plane, scale);
    SpanTally t = tally;  // in registers: the entries' stores cannot touch it
    __m128i samples = _mm_setzero_si128();
    int32_t done = 0;
    for (; done + 4 <= count; done += 4) {
        __m128 x, y;
        const __m128 inside = v.inside(X + done, Y + done, x, y);
        // Truncation equals floor here, since lanes on the plane are not negative and the others
        // were zeroed.
        const __m128i e = v.entries(_mm_cvttps_epi32(x), _mm_cvttps_epi32(y), inside);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + done), e);
        t.addGroup(static_cast<uint32_t>(_mm_movemask_ps(inside)), 4);
        // A set mask lane reads as the integer -1, so subtracting it adds one to that lane's
        // count.
        samples = _mm_sub_epi32(samples, _mm_castps_si128(inside));
    }
    // The copy comes first because `t` still carries the old sample count; addGroup never changes
    // it. Adding the new samples before the copy would lose them.
    tally = t;
    tally.samples += sum(samples);
    return done;
}

int32_t bilinearSse2(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                     int32_t count, int32_t* entries, uint32_t* weights, SpanTally& tally) {
    const Sse2Plane v(plane, scale);
    SpanTally t = tally;
    __m128i samples = _mm_setzero_si128();
    // The last cell starts at size - 2, so that its neighbour at size - 1 exists. The plane must
    // be at least 2x2, or this limit turns negative.
    const __m128i lastX = _mm_set1_epi32(plane.width - 2), lastY = _mm_set1_epi32(plane.height - 2);
    int32_t done = 0;
    for (; done + 4 <= count; done += 4) {
        __m128 x, y;
        const __m128 inside = v.inside(X + done, Y + done, x, y);
        __m128i wx, wy;
        const __m128i cx = bilinearCells(x, lastX, wx);
        const __m128i cy = bilinearCells(y, lastY, wy);
        // The x weight takes the low 16 bits and the y weight the high 16. A full weight of 1024
        // needs eleven bits, so neither half spills into the other.
        const __m128i packed =
            _mm_and_si128(_mm_castps_si128(inside), _mm_or_si128(wx, _mm_slli_epi32(wy, 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + done), v.entries(cx, cy, inside));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(weights + done), packed);
        t.addGroup(static_cast<uint32_t>(_mm_movemask_ps(inside)), 4);
        samples = _mm_sub_epi32(samples, _mm_castps_si128(inside));
    }
    tally = t;
    tally.samples += sum(samples);
    return done;
}

// Eight lanes, with the instructions AVX2 adds: blends, integer min and max.
// No fused multiply-add: the positions round as in the plain forms.
struct Avx2Plane {
    __m256 scale, width, height;
    __m256i factors, fill;

    WRP_TARGET_AVX2 WRP_ALWAYS_INLINE Avx2Plane(const PlaneLayout& p, float s)
        : scale(_mm256_set1_ps(s)),
          width(_mm256_set1_ps(static_cast<float>(p.width))),
          height(_mm256_set1_ps(static_cast<float>(p.height))),
          factors(_mm256_set1_epi32(factorsOf(p))),
          fill(_mm256_set1_epi32(kFillEntry)) {}

    WRP_TARGET_AVX2 WRP_ALWAYS_INLINE __m256 inside(const float* X, const float* Y, __m256& x,
                                                     __m256& y) const {
        x = _mm256_mul_ps(_mm256_loadu_ps(X), scale);
        y = _mm256_mul_ps(_mm256_loadu_ps(Y), scale);
        const __m256 zero = _mm256_setzero_ps();
        // Unlike the SSE2 form, this leaves x and y unmasked off the plane. Converting a NaN or a
        // huge value then yields a meaningless integer, so users of those lanes must apply the
        // mask.
        return _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(x, zero, _CMP_GE_OQ), _mm256_cmp_ps(x, width, _CMP_LT_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(y, zero, _CMP_GE_OQ), _mm256_cmp_ps(y, height, _CMP_LT_OQ)));
    }
    // Off the plane the lanes may hold anything: the blend puts the fill entry there.
    WRP_TARGET_AVX2 WRP_ALWAYS_INLINE __m256i entries(__m256i sx, __m256i sy, __m256 inside) const {
        const __m256i offset = _mm256_madd_epi16(_mm256_or_si256(sx, _mm256_slli_epi32(sy, 16)), factors);
        // The blend takes the offset where the mask lane's sign bit is set and the fill entry
        // elsewhere, so stray offsets never reach the output.
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(fill), _mm256_castsi256_ps(offset), inside));
    }
};

// bilinearCell of eight positions on the plane (lanes off it give anything).
WRP_TARGET_AVX2 WRP_ALWAYS_INLINE inline __m256i bilinearCells(__m256 position, __m256i lastCell,
                                                               __m256i& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const __m256i fixed = _mm256_sub_epi32(
        _mm256_cvttps_epi32(_mm256_add_ps(
            _mm256_mul_ps(position, _mm256_set1_ps(static_cast<float>(one))), _mm256_set1_ps(0.5f))),
        _mm256_set1_epi32(one / 2));
    const __m256i grid = _mm256_max_epi32(fixed, _mm256_setzero_si256());
    const __m256i cell = _mm256_srai_epi32(grid, kBilinearWeightBits);
    const __m256i last = _mm256_cmpgt_epi32(cell, lastCell);
    const __m256i fraction = _mm256_and_si256(grid, _mm256_set1_epi32(one - 1));
    // Where `last` is set the blend picks the full weight, otherwise the fraction. It must agree
    // with the minimum below, which clamps the cell in just those lanes.
    weight = _mm256_blendv_epi8(fraction, _mm256_set1_epi32(one), last);
    return _mm256_min_epi32(cell, lastCell);
}

WRP_TARGET_AVX2 int32_t nearestAvx2(const PlaneLayout& plane, const float* X, const float* Y,
                                    float scale, int32_t count, int32_t* entries, SpanTally& tally) {
    const Avx2Plane v(plane, scale);
    SpanTally t = tally;
    __m256i samples = _mm256_setzero_si256();
    int32_t done = 0;
    for (; done + 8 <= count; done += 8) {
        __m256 x, y;
        const __m256 inside = v.inside(X + done, Y + done, x, y);
        const __m256i e = v.entries(_mm256_cvttps_epi32(x), _mm256_cvttps_epi32(y), inside);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + done), e);
        t.addGroup(static_cast<uint32_t>(_mm256_movemask_ps(inside)), 8);
        samples = _mm256_sub_epi32(samples, _mm256_castps_si256(inside));
    }
    tally = t;
    // The upper four counters are folded onto the lower four so that the four-lane sum can finish
    // the total.
    tally.samples += sum(_mm_add_epi32(_mm256_castsi256_si128(samples),
                                       _mm256_extracti128_si256(samples, 1)));
    return done;
}

WRP_TARGET_AVX2 int32_t bilinearAvx2(const PlaneLayout& plane, const float* X, const float* Y,
                                     float scale, int32_t count, int32_t* entries, uint32_t* weights,
                                     SpanTally& tally) {
    const Avx2Plane v(plane, scale);
    SpanTally t = tally;
    __m256i samples = _mm256_setzero_si256();
    const __m256i lastX = _mm256_set1_epi32(plane.width - 2);
    const __m256i lastY = _mm256_set1_epi32(plane.height - 2);
    int32_t done = 0;
    for (; done + 8 <= count; done += 8) {
        __m256 x, y;
        const __m256 inside = v.inside(X + done, Y + done, x, y);
        __m256i wx, wy;
        const __m256i cx = bilinearCells(x, lastX, wx);
        const __m256i cy = bilinearCells(y, lastY, wy);
        // The mask is essential here: lanes off the plane hold arbitrary weights, while the plain
        // form stores 0 for a miss.
        const __m256i packed = _mm256_and_si256(_mm256_castps_si256(inside),
                                                _mm256_or_si256(wx, _mm256_slli_epi32(wy, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + done), v.entries(cx, cy, inside));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + done), packed);
        t.addGroup(static_cast<uint32_t>(_mm256_movemask_ps(inside)), 8);
        samples = _mm256_sub_epi32(samples, _mm256_castps_si256(inside));
    }
    tally = t;
    tally.samples += sum(_mm_add_epi32(_mm256_castsi256_si128(samples),
                                       _mm256_extracti128_si256(samples, 1)));
    return done;
}

#endif  // WRP_SAMPLE_ENTRY_VECTORS

}  // namespace

// Each entry is a group of one lane, so its column is `next` itself and bit 0 is the sole bit.
// This lets tail entries follow vector groups in the same tally. Entries must be written before
// they are tallied.
void SpanTally::addEntries(const int32_t* entries, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        const bool sample = entries[n] != kFillEntry;
        addGroup(sample ? 1u : 0u, 1);
        samples += sample;
    }
}

RowSpan SpanTally::span(int32_t width) const {
    // A row without samples gets an empty span at its right end, and the bit searches below never
    // see zero.
    if (samples == 0) return {width, width, 1};
    // Suppose the first group starts at column 4 with bits 1100 and the last at column 8 with bits
    // 0011. Then begin is 4 + 2 = 6 and end is 8 + 1 + 1 = 10. Four samples fill that span
    // exactly, so the third value is 1; a fill entry inside it would make it 0.
    const int32_t begin = firstAt + lowestBit(firstBits), end = lastAt + highestBit(lastBits) + 1;
    return {begin, end, samples == end - begin ? 1 : 0};
}

void nearestEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                         int32_t count, int32_t* entries, SpanTally& tally, SimdLevel level) {
    // `done` counts the entries the vector form has stored and tallied. It stays 0 for the scalar
    // level or a plane that does not fit.
    int32_t done = 0;
#ifdef WRP_SAMPLE_ENTRY_VECTORS
    if (level != SimdLevel::Scalar && vectorsFit(plane))
        done = level == SimdLevel::Avx2 ? nearestAvx2(plane, X, Y, scale, count, entries, tally)
                                        : nearestSse2(plane, X, Y, scale, count, entries, tally);
#endif
    (void)level;
    nearestEntriesOfRowPlain(plane, X + done, Y + done, scale, count - done, entries + done);
    // The tally's `next` already stands past the vector groups, so the tail must be added after
    // them. Runs of one row must likewise arrive in column order.
    tally.addEntries(entries + done, count - done);
}

void bilinearEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                          int32_t count, int32_t* entries, uint32_t* weights, SpanTally& tally,
                          SimdLevel level) {
    int32_t done = 0;
#ifdef WRP_SAMPLE_ENTRY_VECTORS
    if (level != SimdLevel::Scalar && vectorsFit(plane))
        done = level == SimdLevel::Avx2
                   ? bilinearAvx2(plane, X, Y, scale, count, entries, weights, tally)
                   : bilinearSse2(plane, X, Y, scale, count, entries, weights, tally);
#endif
    (void)level;
    // The pointers all advance by the same `done`, keeping each weight beside its entry. For a
    // count of 21 at the AVX2 level, the vectors cover 16 and this covers 5.
    bilinearEntriesOfRowPlain(plane, X + done, Y + done, scale, count - done, entries + done,
                              weights + done);
    tally.addEntries(entries + done, count - done);
}

}  // namespace wrp
