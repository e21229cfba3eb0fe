// The footprint kernel's vector form for 8-bit planes of one sample a pixel
// (footprint.h), built by footprint_sse2.cpp and footprint_avx2.cpp. Per
// record: the 16 column weights from the box's edges (16-bit lanes), then
// each row of the box as 16 samples, weighed by its row's share and its
// columns' weights in 32-bit sums (below 2^27), added across the lanes and
// rounded as the C form rounds (footprintMean): the same bytes.
#include <immintrin.h>

#include "core/footprint_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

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

}  // namespace

void WRP_SIMD_FORM(footprintPlane)(const FootprintRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                   uint8_t* out, std::ptrdiff_t outStride) {
    const FootprintBox* boxes = map.boxes;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, boxes += map.width)
        for (int32_t x = 0; x < map.width; ++x) {
            const FootprintBox& box = boxes[x];
            if (isKernelFootprint(box)) continue;
            out[x] = static_cast<uint8_t>(footprintMean(boxSum(box, in, inStride), box));
        }
}

}  // namespace wrp
