// The footprint kernel's vector form for 8-bit planes of one sample a pixel
// (footprint.h), built by footprint_sse2.cpp and footprint_avx2.cpp. Per
// record: the 16 column weights from the box's edges (16-bit lanes), then
// each row of the box as 16 samples (AVX2: two rows a vector), weighed by
// its row's share and its columns' weights in 32-bit sums (below 2^27),
// added across the lanes and rounded as the C form rounds (footprintMean):
// the same bytes.
#include <immintrin.h>

#include "core/footprint_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

#if WRP_SIMD_LEVEL == 3
// Two rows a vector: the 16 column weights as bytes in both halves, each
// half's products summed in pairs (below 2^15), then weighed by its row's
// share (below 2^23 a pair of rows). Boxes of up to 8 rows (nearly all) take
// four pairs whatever their height, rows past the box read again at share 0,
// so that no branch depends on the box.
inline __m256i rowPair(const uint8_t* first, const uint8_t* second) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

__m256i boxSums(const FootprintBox& box, const uint8_t* in, std::ptrdiff_t inStride) {
    const __m256i starts = _mm256_setr_epi16(0, 64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 768, 832,
                                             896, 960);
    const __m256i unit = _mm256_set1_epi16(kFootprintUnit);
    const __m256i to = _mm256_min_epi16(_mm256_set1_epi16(static_cast<int16_t>(box.right)),
                                        _mm256_add_epi16(starts, unit));
    const __m256i from = _mm256_max_epi16(_mm256_set1_epi16(static_cast<int16_t>(box.left)), starts);
    const __m256i columns = _mm256_max_epi16(_mm256_sub_epi16(to, from), _mm256_setzero_si256());
    const __m256i weights = _mm256_broadcastsi128_si256(
        _mm_packus_epi16(_mm256_castsi256_si128(columns), _mm256_extracti128_si256(columns, 1)));
    // The shares of rows 0..15, the same way.
    const __m256i bottom = _mm256_min_epi16(_mm256_set1_epi16(static_cast<int16_t>(box.bottom)),
                                            _mm256_add_epi16(starts, unit));
    const __m256i top = _mm256_max_epi16(_mm256_set1_epi16(static_cast<int16_t>(box.top)), starts);
    const __m256i shares = _mm256_max_epi16(_mm256_sub_epi16(bottom, top), _mm256_setzero_si256());
    const uint8_t* row = in + box.entry;
    const int32_t rows = ((box.bottom - 1) >> kFootprintUnitBits) + 1;
    __m256i sum = _mm256_setzero_si256();
    if (rows <= 8) {
        // Rows 0..7 in both halves; pair p takes row 2p's share in its low half, 2p + 1's in its high one.
        const __m256i low = _mm256_broadcastsi128_si256(_mm256_castsi256_si128(shares));
        const std::ptrdiff_t last = (rows - 1) * inStride;
        const auto at = [&](int32_t r) { return row + (r < rows ? r * inStride : last); };
        const __m256i pairOf[4] = {
            _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3,
                             2, 3),
            _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7,
                             6, 7),
            _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11,
                             10, 11, 10, 11, 10, 11),
            _mm256_setr_epi8(12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15,
                             14, 15, 14, 15, 14, 15, 14, 15, 14, 15)};
        for (int32_t p = 0; p < 4; ++p) {
            const __m256i v = rowPair(at(2 * p), at(2 * p + 1));
            const __m256i share = _mm256_shuffle_epi8(low, pairOf[p]);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), share));
        }
    } else {
        alignas(32) uint16_t share[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(share), shares);
        for (int32_t r = 0; r < rows; r += 2, row += 2 * inStride) {
            // A box of an odd count of rows reads its last row twice, the second time weighed 0.
            const __m256i v = rowPair(row, r + 1 < rows ? row + inStride : row);
            const __m256i weighed = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_set1_epi16(static_cast<int16_t>(share[r]))),
                _mm_set1_epi16(static_cast<int16_t>(r + 1 < 16 ? share[r + 1] : 0)), 1);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), weighed));
        }
    }
    return sum;
}

uint32_t boxSum(const FootprintBox& box, const uint8_t* in, std::ptrdiff_t inStride) {
    const __m256i sum = boxSums(box, in, inStride);
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(half));
}

// The sums of eight boxes' lanes, box k in lane k.
inline __m256i totals(const __m256i (&sums)[8]) {
    const __m256i a = _mm256_hadd_epi32(_mm256_hadd_epi32(sums[0], sums[1]), _mm256_hadd_epi32(sums[2], sums[3]));
    const __m256i b = _mm256_hadd_epi32(_mm256_hadd_epi32(sums[4], sums[5]), _mm256_hadd_epi32(sums[6], sums[7]));
    return _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31));
}

// footprintMean of four boxes' totals: the same products in the same order.
inline __m128i means(__m128i total, const FootprintBox* const (&box)[8], int32_t first) {
    const auto& r = kFootprintReciprocals;
    const auto across = [&](int32_t k) { return r[box[first + k]->right - box[first + k]->left]; };
    const auto down = [&](int32_t k) { return r[box[first + k]->bottom - box[first + k]->top]; };
    __m256d mean = _mm256_mul_pd(_mm256_cvtepi32_pd(total), _mm256_setr_pd(across(0), across(1), across(2), across(3)));
    mean = _mm256_mul_pd(mean, _mm256_setr_pd(down(0), down(1), down(2), down(3)));
    return _mm256_cvttpd_epi32(_mm256_add_pd(mean, _mm256_set1_pd(0.5)));
}
#else
inline __m128i columnWeights(__m128i columnStarts, __m128i left, __m128i right) {
    const __m128i unit = _mm_set1_epi16(kFootprintUnit);
    const __m128i to = _mm_min_epi16(right, _mm_add_epi16(columnStarts, unit));
    const __m128i from = _mm_max_epi16(left, columnStarts);
    return _mm_max_epi16(_mm_sub_epi16(to, from), _mm_setzero_si128());
}

uint32_t boxSum(const FootprintBox& box, const uint8_t* in, std::ptrdiff_t inStride) {
    const __m128i startsLow = _mm_setr_epi16(0, 64, 128, 192, 256, 320, 384, 448);
    const __m128i startsHigh = _mm_add_epi16(startsLow, _mm_set1_epi16(512));
    const __m128i left = _mm_set1_epi16(static_cast<int16_t>(box.left));
    const __m128i right = _mm_set1_epi16(static_cast<int16_t>(box.right));
    const __m128i weightsLow = columnWeights(startsLow, left, right);
    const __m128i weightsHigh = columnWeights(startsHigh, left, right);
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* row = in + box.entry;
    const int32_t lastRow = (box.bottom - 1) >> kFootprintUnitBits;
    __m128i sum = zero;
    for (int32_t r = 0; r <= lastRow; ++r, row += inStride) {
        const __m128i share = _mm_set1_epi16(static_cast<int16_t>(footprintCoverage(box.top, box.bottom, r)));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        // Samples times the row's share stay below 2^14; pairs of their products below 2^22.
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), share), weightsLow));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), share), weightsHigh));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}
#endif

// A row's samples are read by a dozen boxes of one output row, then never
// again, and the rows of a window lie a stride apart, more streams than the
// processor's prefetchers follow: while a row is copied, the windows of the
// next are fetched (every fourth box: a cache line holds several).
inline void fetchNextRow(const FootprintRows& map, const FootprintBox* boxes, int32_t y, int32_t x,
                         const uint8_t* in, std::ptrdiff_t inStride) {
    if (y + 1 < map.rows && x % 4 == 0 && !isKernelFootprint(boxes[x + map.width])) {
        const char* p = reinterpret_cast<const char*>(in + boxes[x + map.width].entry);
        // Eight rows whatever the box's height (a prefetch past the plane is harmless).
        for (int32_t r = 0; r < 8; ++r, p += inStride) _mm_prefetch(p, _MM_HINT_T0);
    }
}

}  // namespace

void WRP_SIMD_FORM(footprintPlane)(const FootprintRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                   uint8_t* out, std::ptrdiff_t outStride) {
    const FootprintBox* boxes = map.boxes;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, boxes += map.width) {
        int32_t x = 0;
#if WRP_SIMD_LEVEL == 3
        // Eight boxes at a time: their sums added across lanes and rounded
        // together; the kernel's samples keep their bytes.
        for (; x + 8 <= map.width; x += 8) {
            __m256i sums[8];
            const FootprintBox* group[8];
            alignas(8) uint8_t keep[8];
            for (int32_t k = 0; k < 8; ++k) {
                fetchNextRow(map, boxes, y, x + k, in, inStride);
                group[k] = &boxes[x + k];
                const bool kernel = isKernelFootprint(*group[k]);
                keep[k] = kernel ? 0xFF : 0;
                // A kernel's record stands in as an empty box of one unit (its mean is not kept).
                static constexpr FootprintBox kUnit{0, 0, 1, 0, 1};
                if (kernel) group[k] = &kUnit;
                sums[k] = kernel ? _mm256_setzero_si256() : boxSums(*group[k], in, inStride);
            }
            const __m256i total = totals(sums);
            const __m128i low = means(_mm256_castsi256_si128(total), group, 0);
            const __m128i high = means(_mm256_extracti128_si256(total, 1), group, 4);
            const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(low, high), _mm_setzero_si128());
            const __m128i kept = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep));
            const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + x));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_blendv_epi8(bytes, old, kept));
        }
#endif
        for (; x < map.width; ++x) {
            const FootprintBox& box = boxes[x];
            fetchNextRow(map, boxes, y, x, in, inStride);
            if (isKernelFootprint(box)) continue;
            out[x] = static_cast<uint8_t>(footprintMean(boxSum(box, in, inStride), box));
        }
    }
}

#if WRP_SIMD_LEVEL == 3
namespace {

// A rim's radius^2 of points (x, y): the C form's operations in its order.
struct RimVectors {
    __m256 centreX, centreY, inverseX, inverseY, inverseMin;
    explicit RimVectors(const FootprintRim& r)
        : centreX(_mm256_set1_ps(r.centreX)),
          centreY(_mm256_set1_ps(r.centreY)),
          inverseX(_mm256_set1_ps(r.inverseX)),
          inverseY(_mm256_set1_ps(r.inverseY)),
          inverseMin(_mm256_set1_ps(r.inverseMin)) {}
    __m256 radius2(__m256 x, __m256 y) const {
        const __m256 u = _mm256_mul_ps(_mm256_sub_ps(x, centreX), inverseX);
        const __m256 v = _mm256_mul_ps(_mm256_sub_ps(y, centreY), inverseY);
        return _mm256_add_ps(_mm256_mul_ps(u, u), _mm256_mul_ps(v, v));
    }
};

// One axis of eight boxes: the extent from the footprint's displacements
// (e^2 = a^2 + b^2, width sqrt(e^2 - 1) held to 1 .. 15), the edges in 1/64
// about the centre clipped to [0, size), truncated after + 0.5 as the C form
// converts.
struct Axis {
    __m256 shrinks, width;
    __m256i first, last;
};
inline Axis axisOf(__m256 centre, __m256 a, __m256 b, int32_t size) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 e2 = _mm256_add_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b));
    Axis axis;
    axis.shrinks = _mm256_cmp_ps(e2, one, _CMP_GT_OQ);
    const __m256 spread = _mm256_sqrt_ps(_mm256_and_ps(axis.shrinks, _mm256_sub_ps(e2, one)));
    axis.width = _mm256_min_ps(_mm256_max_ps(spread, one), _mm256_set1_ps(kFootprintMaxExtent));
    const __m256 half = _mm256_mul_ps(axis.width, _mm256_set1_ps(0.5f));
    const __m256 from = _mm256_max_ps(_mm256_sub_ps(centre, half), _mm256_setzero_ps());
    const __m256 to = _mm256_min_ps(_mm256_add_ps(centre, half), _mm256_set1_ps(static_cast<float>(size)));
    const __m256 unit = _mm256_set1_ps(kFootprintUnit), rounding = _mm256_set1_ps(0.5f);
    axis.first = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(from, unit), rounding));
    axis.last = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(to, unit), rounding));
    return axis;
}

inline __m256 centreOf(__m256i sample) { return _mm256_add_ps(_mm256_cvtepi32_ps(sample), _mm256_set1_ps(0.5f)); }

// Eight records of 8 bytes: each entry, then its edges' bits (as the record's fields lie).
inline void storeRecords(FootprintBox* boxes, __m256i entries, __m256i edges) {
    static_assert(sizeof(FootprintBox) == 8, "an entry and the edges' 32 bits");
    const __m256i low = _mm256_unpacklo_epi32(entries, edges), high = _mm256_unpackhi_epi32(entries, edges);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(boxes), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(boxes + 4), _mm256_permute2x128_si256(low, high, 0x31));
}

}  // namespace

int32_t footprintBoxes_AVX2(const PlaneLayout& plane, const FootprintRim& rim, const float* X, const float* Y,
                            const float* cornersX, const float* cornersY, int32_t count, FootprintBox* boxes) {
    const __m256 two = _mm256_set1_ps(2.0f), one = _mm256_set1_ps(1.0f);
    const RimVectors circle(rim);
    const __m256i lastColumn = _mm256_set1_epi32(plane.width >= kFootprintWindow ? plane.width - kFootprintWindow
                                                                                  : INT32_MAX);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    int32_t kernels = 0;
    for (int32_t n = 0; n + 8 <= count; n += 8) {
        const __m256 x = _mm256_loadu_ps(X + n), y = _mm256_loadu_ps(Y + n);
        const __m256 leftX = _mm256_loadu_ps(cornersX + n), rightX = _mm256_loadu_ps(cornersX + n + 1);
        const __m256 leftY = _mm256_loadu_ps(cornersY + n), rightY = _mm256_loadu_ps(cornersY + n + 1);
        const __m256 ax = _mm256_sub_ps(rightX, leftX), ay = _mm256_sub_ps(rightY, leftY);
        const __m256 bx = _mm256_sub_ps(_mm256_add_ps(rightX, leftX), _mm256_mul_ps(two, x));
        const __m256 by = _mm256_sub_ps(_mm256_add_ps(rightY, leftY), _mm256_mul_ps(two, y));
        const Axis across = axisOf(x, ax, bx, plane.width), down = axisOf(y, ay, by, plane.height);
        // NaN centres fail the ordered comparisons: the kernel's.
        __m256 box = _mm256_and_ps(_mm256_or_ps(across.shrinks, down.shrinks),
                                   _mm256_and_ps(_mm256_cmp_ps(x, x, _CMP_EQ_OQ), _mm256_cmp_ps(y, y, _CMP_EQ_OQ)));
        const __m256i c0 = _mm256_srai_epi32(across.first, kFootprintUnitBits);
        const __m256i r0 = _mm256_srai_epi32(down.first, kFootprintUnitBits);
        const __m256i r1 = _mm256_srai_epi32(_mm256_add_epi32(down.last, minusOne), kFootprintUnitBits);
        if (rim.present) {
            const __m256 reach = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_add_ps(across.width, down.width)),
                                               _mm256_set1_ps(1.5f));
            const __m256 margin = _mm256_sub_ps(one, _mm256_mul_ps(reach, circle.inverseMin));
            const __m256 wellInside = _mm256_and_ps(
                _mm256_cmp_ps(margin, _mm256_setzero_ps(), _CMP_GT_OQ),
                _mm256_cmp_ps(circle.radius2(x, y), _mm256_mul_ps(margin, margin), _CMP_LE_OQ));
            // Most boxes lie well inside: the corners only where one may not.
            if (_mm256_movemask_ps(_mm256_andnot_ps(wellInside, box)) != 0) {
                const __m256i c1 = _mm256_srai_epi32(_mm256_add_epi32(across.last, minusOne), kFootprintUnitBits);
                const __m256 left = centreOf(c0), right = centreOf(c1), top = centreOf(r0), bottom = centreOf(r1);
                const auto inside = [&](__m256 px, __m256 py) {
                    return _mm256_cmp_ps(circle.radius2(px, py), one, _CMP_LE_OQ);
                };
                const __m256 corners = _mm256_and_ps(_mm256_and_ps(inside(left, top), inside(right, top)),
                                                     _mm256_and_ps(inside(left, bottom), inside(right, bottom)));
                box = _mm256_and_ps(box, _mm256_or_ps(wellInside, corners));
            }
        }
        // Boxes whose 16-sample window rows would pass their rows' end: the kernel's.
        const __m256i pastEnd = _mm256_cmpgt_epi32(c0, lastColumn);
        const __m256i keep = _mm256_andnot_si256(
            pastEnd, _mm256_and_si256(_mm256_castps_si256(box),
                                      _mm256_and_si256(_mm256_cmpgt_epi32(across.last, across.first),
                                                       _mm256_cmpgt_epi32(down.last, down.first))));
        const __m256i entry = _mm256_add_epi32(_mm256_mullo_epi32(c0, _mm256_set1_epi32(plane.bytesPerSample)),
                                               _mm256_mullo_epi32(r0, _mm256_set1_epi32(plane.stride)));
        const __m256i fraction = _mm256_set1_epi32(kFootprintUnit - 1), far = _mm256_set1_epi32(1023);
        const __m256i right = _mm256_min_epi32(_mm256_sub_epi32(across.last, _mm256_slli_epi32(c0, kFootprintUnitBits)), far);
        const __m256i bottom = _mm256_min_epi32(_mm256_sub_epi32(down.last, _mm256_slli_epi32(r0, kFootprintUnitBits)), far);
        // The fields' bits: left 0..5, right 6..15, top 16..21, bottom 22..31; a kernel's record:
        // kKernelFootprint and 0.
        const __m256i edges = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(across.first, fraction), _mm256_slli_epi32(right, 6)),
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(down.first, fraction), 16), _mm256_slli_epi32(bottom, 22)));
        storeRecords(boxes + n, _mm256_blendv_epi8(_mm256_set1_epi32(kKernelFootprint), entry, keep),
                     _mm256_and_si256(keep, edges));
        constexpr int8_t kLanes[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
        const int32_t boxLanes = _mm256_movemask_ps(_mm256_castsi256_ps(keep));
        kernels += 8 - kLanes[boxLanes & 15] - kLanes[boxLanes >> 4];
    }
    return kernels;
}
#endif

}  // namespace wrp
