// The vectors of the bilinear dense runs (kernels_bilinear.cpp), in 128-bit
// lanes: the blends are 16 x 16 -> 32-bit multiply-adds over pairs of
// samples, which give exactly the C form's values (blend()). Built by
// kernels_bilinear_sse2.cpp; the wider levels run this form too.
#include <emmintrin.h>

#include <cstring>

#include "core/kernels_bilinear_lanes.h"
#include "core/kernels_bilinear_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Eight samples of one plane at a time, the rest as blend() does them.
}  // namespace

int32_t WRP_SIMD_FORM(bilinearPlaneVectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                            const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        uint16_t top[8], bottom[8];
        for (int i = 0; i < 8; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load16(p);
            bottom[i] = load16(p + inStride);
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x + 4));
        const __m128i low = blend4(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), w0);
        const __m128i high = blend4(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), w1);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    return x;
}

namespace {

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Four samples of interleaved pairs at a time: each neighbourhood row is the
// four bytes U0 V0 U1 V1, reordered to U0 U1 V0 V1 so that one multiply-add
// blends U and the next V, with the sample's weights in both lanes.
}  // namespace

int32_t WRP_SIMD_FORM(bilinearPairsVectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                            const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    constexpr int order = _MM_SHUFFLE(3, 1, 2, 0);
    const __m128i zero = _mm_setzero_si128();
    const auto byPlane = [](__m128i bytes) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes, order), order);
    };
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        uint32_t top[4], bottom[4];
        for (int i = 0; i < 4; ++i) {
            const uint8_t* p = in + entry[x + i];
            top[i] = load32(p);
            bottom[i] = load32(p + inStride);
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i first = blend4(byPlane(_mm_unpacklo_epi8(t, zero)), byPlane(_mm_unpacklo_epi8(b, zero)),
                                     _mm_unpacklo_epi32(w, w));
        const __m128i second = blend4(byPlane(_mm_unpackhi_epi8(t, zero)),
                                      byPlane(_mm_unpackhi_epi8(b, zero)), _mm_unpackhi_epi32(w, w));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * x), bytes);
    }
    return x;
}

namespace {

// The neighbourhood row of one packed pixel, its `Bytes` samples and those
// of the pixel on its right (loaded without a byte beyond them), as the
// pairs (s0, s0'), (s1, s1'), ... in 16-bit lanes: one blend4 gives the
// pixel's samples.
template <int Bytes>
inline __m128i pixelPairs(const uint8_t* p) {
    __m128i row;
    if (Bytes == 4) {
        row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        // Put together in registers (the 4 bytes at p and the 2 after): a
        // narrow store and a wide load of the same bytes would stall store
        // forwarding, and 8 bytes would read past the neighbourhood.
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 2);
        row = _mm_cvtsi64_si128(static_cast<long long>(low | uint64_t{high} << 32));
    }
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(row, _mm_srli_epi64(row, 8 * Bytes)), _mm_setzero_si128());
}

// Packed pixels of `Bytes` samples (RGB, RGBA and their orders), every byte
// a sample: one pixel per blend4, two pixels a store.
template <int Bytes>
int32_t pixelVectors(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                     std::ptrdiff_t inStride, uint8_t* out) {
    int32_t x = 0;
    for (; x + 2 <= count; x += 2) {
        const uint8_t* p = in + entry[x];
        const uint8_t* q = in + entry[x + 1];
        const __m128i first = blend4(pixelPairs<Bytes>(p), pixelPairs<Bytes>(p + inStride),
                                     _mm_set1_epi32(static_cast<int32_t>(weights[x])));
        const __m128i second = blend4(pixelPairs<Bytes>(q), pixelPairs<Bytes>(q + inStride),
                                      _mm_set1_epi32(static_cast<int32_t>(weights[x + 1])));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_setzero_si128());
        if (Bytes == 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), bytes);
        } else {
            const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
            const uint32_t one = static_cast<uint32_t>(both), two = static_cast<uint32_t>(both >> 32);
            std::memcpy(out + Bytes * x, &one, Bytes);
            std::memcpy(out + Bytes * (x + 1), &two, Bytes);
        }
    }
    return x;
}

}  // namespace

int32_t WRP_SIMD_FORM(bilinearPixel3Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                             const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return pixelVectors<3>(entry, weights, count, in, inStride, out);
}

int32_t WRP_SIMD_FORM(bilinearPixel4Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                             const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return pixelVectors<4>(entry, weights, count, in, inStride, out);
}

}  // namespace wrp
