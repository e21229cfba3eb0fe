// The bilinear vectors of 16-bit words holding 10 bits at their top (P010)
// and of packed 8-bit pixels (byte shuffles), built by
// kernels_samples_sse41.cpp and kernels_samples_avx2.cpp (the packed
// pixels two a vector there, the words as at SSE4.1). The values
// (word >> 6) fit the 16 x 16 -> 32-bit multiply-adds of the horizontal
// blend; its results, up to 2^16, take 32-bit multiplies for the vertical
// one (SSE4.1's). The same rounding as the C form (blendSamples), so the
// same words.
#include <immintrin.h>

#include <cstring>

#include "core/kernels_samples_simd.h"
#include "core/simd_form.h"

namespace wrp {

namespace {

constexpr int kShift = 6;

// (1024 - wx, wx) as 16-bit pairs in each 32-bit lane, and wy in each lane.
inline __m128i horizontalWeights(__m128i packed) {
    const __m128i wx = _mm_and_si128(packed, _mm_set1_epi32(0xFFFF));
    return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(1024), wx), _mm_slli_epi32(wx, 16));
}

// Four results from the pairs (s00, s01) and (s10, s11) of words in 32-bit
// lanes, the packed weights of each lane; returned as words (value << 6).
inline __m128i blendWords(__m128i top, __m128i bottom, __m128i packed) {
    const __m128i wx = horizontalWeights(packed);
    const __m128i wy = _mm_srli_epi32(packed, 16);
    const __m128i eight = _mm_set1_epi32(8);
    const __m128i t =
        _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_srli_epi16(top, kShift), wx), eight), 4);
    const __m128i b =
        _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_srli_epi16(bottom, kShift), wx), eight), 4);
    const __m128i sum =
        _mm_add_epi32(_mm_mullo_epi32(t, _mm_sub_epi32(_mm_set1_epi32(1024), wy)), _mm_mullo_epi32(b, wy));
    return _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16), kShift);
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int32_t WRP_SIMD_FORM(bilinearTopWordsVectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                               const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const uint8_t* p[4] = {in + entry[x], in + entry[x + 1], in + entry[x + 2], in + entry[x + 3]};
        const __m128i top =
            _mm_set_epi32(static_cast<int32_t>(load32(p[3])), static_cast<int32_t>(load32(p[2])),
                          static_cast<int32_t>(load32(p[1])), static_cast<int32_t>(load32(p[0])));
        const __m128i bottom = _mm_set_epi32(
            static_cast<int32_t>(load32(p[3] + inStride)), static_cast<int32_t>(load32(p[2] + inStride)),
            static_cast<int32_t>(load32(p[1] + inStride)), static_cast<int32_t>(load32(p[0] + inStride)));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i words = _mm_packus_epi32(blendWords(top, bottom, w), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * x), words);
    }
    return x;
}

int32_t WRP_SIMD_FORM(bilinearTopWordPairsVectors)(const int32_t* entry, const uint32_t* weights,
                                                   int32_t count, const uint8_t* in, std::ptrdiff_t inStride,
                                                   uint8_t* out) {
    // A pair's row U0 V0 U1 V1 as (U0, U1), (V0, V1).
    constexpr int order = _MM_SHUFFLE(3, 1, 2, 0);
    const auto pairRow = [](const uint8_t* p) {
        return _mm_shufflelo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), order);
    };
    int32_t x = 0;
    for (; x + 2 <= count; x += 2) {
        const uint8_t* p = in + entry[x];
        const uint8_t* q = in + entry[x + 1];
        const __m128i top = _mm_unpacklo_epi64(pairRow(p), pairRow(q));
        const __m128i bottom = _mm_unpacklo_epi64(pairRow(p + inStride), pairRow(q + inStride));
        const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i words =
            _mm_packus_epi32(blendWords(top, bottom, _mm_unpacklo_epi32(w, w)), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), words);
    }
    return x;
}

// Full 16-bit words, one a pixel (GRAY16, the planar 10- and 16-bit
// planes): the words taken as signed (word - 32768) for the multiply-adds,
// 32768 x 1024 added back; the vertical blend's sums stay below 2^32, so
// the 32-bit multiplies and logical shifts give the C form's words.
int32_t WRP_SIMD_FORM(bilinearWordsVectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                            const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i bias = _mm_set1_epi32(32768 * 1024 + 8);
    const auto rows = [&](const uint8_t* const* p, std::ptrdiff_t down) {
        return _mm_xor_si128(sign, _mm_set_epi32(static_cast<int32_t>(load32(p[3] + down)),
                                                 static_cast<int32_t>(load32(p[2] + down)),
                                                 static_cast<int32_t>(load32(p[1] + down)),
                                                 static_cast<int32_t>(load32(p[0] + down))));
    };
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const uint8_t* p[4] = {in + entry[x], in + entry[x + 1], in + entry[x + 2], in + entry[x + 3]};
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i wx = horizontalWeights(w);
        const __m128i wy = _mm_srli_epi32(w, 16);
        const __m128i t = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows(p, 0), wx), bias), 4);
        const __m128i b = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows(p, inStride), wx), bias), 4);
        const __m128i sum =
            _mm_add_epi32(_mm_mullo_epi32(t, _mm_sub_epi32(_mm_set1_epi32(1024), wy)), _mm_mullo_epi32(b, wy));
        const __m128i words = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * x), _mm_packus_epi32(words, _mm_setzero_si128()));
    }
    return x;
}

namespace {

// 8-bit samples in every second byte of a pixel of 2 x Samples bytes, the
// first at byte Offset: the luma (Samples 1) and the chroma pairs (2) of
// YUY2 (Offset 0, 1) and UYVY (1, 0). Four results a round (four pixels of
// one sample, two of two), each a 32-bit lane: a lane's (s, s') pair sits
// at its pixel's bytes Offset + 2c and Offset + 2c + pixel bytes, and its
// result goes to byte 2 x lane + Offset of the round's 8 output bytes,
// whose other bytes (the other pass's samples) are kept.
template <int Samples, int Offset>
int32_t alternateBytesVectors(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                              std::ptrdiff_t inStride, uint8_t* out) {
    constexpr int pixelBytes = 2 * Samples, pixels = 4 / Samples;
    alignas(16) int8_t pairs[16], spread[16], keep[16];
    for (int lane = 0; lane < 4; ++lane) {
        const int at = (Samples == 1 ? 4 * lane : 8 * (lane / 2) + 2 * (lane % 2)) + Offset;
        pairs[4 * lane + 0] = static_cast<int8_t>(at);
        pairs[4 * lane + 2] = static_cast<int8_t>(at + pixelBytes);
        pairs[4 * lane + 1] = pairs[4 * lane + 3] = -1;
    }
    for (int k = 0; k < 16; ++k) {
        const bool sample = k < 8 && k >= Offset && (k - Offset) % 2 == 0;
        spread[k] = static_cast<int8_t>(sample ? 4 * ((k - Offset) / 2) : -1);
        keep[k] = static_cast<int8_t>(sample ? -1 : 0);
    }
    const __m128i pairOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i spreadOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(spread));
    const __m128i ours = _mm_load_si128(reinterpret_cast<const __m128i*>(keep));
    const __m128i eight = _mm_set1_epi32(8);
    int32_t x = 0;
    for (; x + pixels <= count; x += pixels) {
        __m128i top, bottom, w;
        if (Samples == 1) {
            const uint8_t* p[4] = {in + entry[x], in + entry[x + 1], in + entry[x + 2], in + entry[x + 3]};
            const auto row = [&](std::ptrdiff_t down) {
                return _mm_set_epi32(static_cast<int32_t>(load32(p[3] + down)),
                                     static_cast<int32_t>(load32(p[2] + down)),
                                     static_cast<int32_t>(load32(p[1] + down)),
                                     static_cast<int32_t>(load32(p[0] + down)));
            };
            top = row(0);
            bottom = row(inStride);
            w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        } else {
            const uint8_t* p = in + entry[x];
            const uint8_t* q = in + entry[x + 1];
            const auto load64 = [](const uint8_t* a) {
                return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
            };
            top = _mm_unpacklo_epi64(load64(p), load64(q));
            bottom = _mm_unpacklo_epi64(load64(p + inStride), load64(q + inStride));
            w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + x));
            w = _mm_unpacklo_epi32(w, w);
        }
        // (1024 - wx, 1024 - wy) is ~w + 1025 in each 16-bit lane.
        const __m128i rest = _mm_add_epi16(_mm_xor_si128(w, _mm_set1_epi32(-1)), _mm_set1_epi16(1025));
        const __m128i wx = _mm_blend_epi16(rest, _mm_slli_epi32(w, 16), 0xAA);
        const __m128i wy = _mm_blend_epi16(_mm_srli_epi32(rest, 16), w, 0xAA);
        const __m128i t =
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(top, pairOrder), wx), eight), 4);
        const __m128i b =
            _mm_slli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(bottom, pairOrder), wx), eight), 12);
        const __m128i v =
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_blend_epi16(t, b, 0xAA), wy), _mm_set1_epi32(32768)),
                           16);
        uint8_t* o = out + pixelBytes * x;
        const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                         _mm_blendv_epi8(old, _mm_shuffle_epi8(v, spreadOrder), ours));
    }
    return x;
}

}  // namespace

int32_t WRP_SIMD_FORM(bilinearPairLuma0Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                                const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return alternateBytesVectors<1, 0>(entry, weights, count, in, inStride, out);
}
int32_t WRP_SIMD_FORM(bilinearPairLuma1Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                                const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return alternateBytesVectors<1, 1>(entry, weights, count, in, inStride, out);
}
int32_t WRP_SIMD_FORM(bilinearPairChroma0Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return alternateBytesVectors<2, 0>(entry, weights, count, in, inStride, out);
}
int32_t WRP_SIMD_FORM(bilinearPairChroma1Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                                  const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return alternateBytesVectors<2, 1>(entry, weights, count, in, inStride, out);
}

#if WRP_SIMD_LEVEL >= 3
// 4:2:2 pairs, nearest, eight output pairs a round from gathers: a luma
// sample's 4-byte read is its own source pair (the stride a multiple of 4,
// so an entry's bit 1 says which pixel of it), a chroma pair's read the
// pair itself: nothing outside the pairs the entries address is read. The
// caller checks the stride; returns the pairs copied.
int32_t WRP_SIMD_FORM(packedPairsNearest)(const int32_t* lumaEntries, const int32_t* chromaEntries,
                                          int32_t pairs, int32_t lumaAt, const uint8_t* in, uint8_t* out) {
    const int* source = reinterpret_cast<const int*>(in);
    const __m256i low2 = _mm256_set1_epi32(2), clearLow2 = _mm256_set1_epi32(~3);
    const __m256i byte = _mm256_set1_epi32(0xFF), at = _mm256_set1_epi32(8 * lumaAt);
    // The chroma bytes of a pair, where luma is not.
    const __m256i chromaBytes = _mm256_set1_epi32(lumaAt == 0 ? static_cast<int32_t>(0xFF00FF00u) : 0x00FF00FF);
    const auto luma = [&](const int32_t* e) {
        const __m256i entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(e));
        const __m256i words = _mm256_i32gather_epi32(source, _mm256_and_si256(entries, clearLow2), 1);
        const __m256i shift = _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(entries, low2), 3), at);
        return _mm256_and_si256(_mm256_srlv_epi32(words, shift), byte);
    };
    int32_t i = 0;
    for (; i + 8 <= pairs; i += 8) {
        // Pixels 0..7 and 8..15 as 16-bit pairs (y0, y1) of pairs 0, 1, 4, 5 | 2, 3, 6, 7, then in order.
        const __m256i y = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(luma(lumaEntries + 2 * i), luma(lumaEntries + 2 * i + 8)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i chroma = _mm256_i32gather_epi32(
            source, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chromaEntries + i)), 1);
        const __m256i words = _mm256_or_si256(_mm256_sll_epi32(y, _mm_cvtsi32_si128(8 * lumaAt)),
                                              _mm256_and_si256(chroma, chromaBytes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), words);
    }
    return i;
}
#endif

namespace {

// The 16 bytes of a packed pixel's neighbourhood, the top row's in the low
// half: its `Bytes` samples and those of the pixel on the right, read
// without a byte beyond them (3-byte pixels as the 4 bytes at p and the 4
// at p + 2).
template <int Bytes>
inline __m128i pixelNeighbourhood(const uint8_t* p, std::ptrdiff_t inStride) {
    if (Bytes == 4)
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + inStride)));
    __m128i v = _mm_cvtsi32_si128(static_cast<int32_t>(load32(p)));
    v = _mm_insert_epi32(v, static_cast<int32_t>(load32(p + 2)), 1);
    v = _mm_insert_epi32(v, static_cast<int32_t>(load32(p + inStride)), 2);
    return _mm_insert_epi32(v, static_cast<int32_t>(load32(p + inStride + 2)), 3);
}

// The shuffles of a neighbourhood's row (Row 0 top, 1 bottom) to the pairs
// (s, s') of each sample in 16-bit lanes (zero lanes past the samples).
template <int Bytes, int Row>
inline __m128i pairsOrder() {
    constexpr char z = -1, r = 8 * Row;
    if (Bytes == 4)
        return _mm_setr_epi8(r + 0, z, r + 4, z, r + 1, z, r + 5, z, r + 2, z, r + 6, z, r + 3, z, r + 7, z);
    return _mm_setr_epi8(r + 0, z, r + 5, z, r + 1, z, r + 6, z, r + 2, z, r + 7, z, z, z, z, z);
}

// One pixel's samples in 32-bit lanes from its neighbourhood and its
// weight pairs (1024 - wx, wx) and (1024 - wy, wy): blend() of
// kernels_bilinear.cpp, the bottom row's horizontal results put in the
// high halves of the top's by a shift and a word blend.
template <int Bytes>
inline __m128i blendPixel(__m128i around, __m128i wx, __m128i wy) {
    const __m128i eight = _mm_set1_epi32(8);
    const __m128i top = _mm_shuffle_epi8(around, pairsOrder<Bytes, 0>());
    const __m128i bottom = _mm_shuffle_epi8(around, pairsOrder<Bytes, 1>());
    const __m128i t = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(top, wx), eight), 4);
    const __m128i b = _mm_slli_epi32(_mm_add_epi32(_mm_madd_epi16(bottom, wx), eight), 12);
    const __m128i tb = _mm_blend_epi16(t, b, 0xAA);
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(tb, wy), _mm_set1_epi32(32768)), 16);
}

// Packed 8-bit pixels of `Bytes` samples, four at a time: the weight pairs
// of the four made at once, four pixels a store.
template <int Bytes>
int32_t pixelVectors(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                     std::ptrdiff_t inStride, uint8_t* out) {
    const __m128i compact = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        // (1024 - wx, 1024 - wy) is ~w + 1025 in each 16-bit lane.
        const __m128i rest = _mm_add_epi16(_mm_xor_si128(w, _mm_set1_epi32(-1)), _mm_set1_epi16(1025));
        const __m128i pairs01 = _mm_unpacklo_epi16(rest, w), pairs23 = _mm_unpackhi_epi16(rest, w);
        const auto pixel = [&](int i, __m128i pairs, int lane) {
            const int32_t at = entry[x + i];
            return blendPixel<Bytes>(
                pixelNeighbourhood<Bytes>(in + at, inStride),
                lane == 0 ? _mm_shuffle_epi32(pairs, 0x00) : _mm_shuffle_epi32(pairs, 0xAA),
                lane == 0 ? _mm_shuffle_epi32(pairs, 0x55) : _mm_shuffle_epi32(pairs, 0xFF));
        };
        const __m128i v0 = pixel(0, pairs01, 0), v1 = pixel(1, pairs01, 1);
        const __m128i v2 = pixel(2, pairs23, 0), v3 = pixel(3, pairs23, 1);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, v3));
        uint8_t* o = out + Bytes * x;
        if (Bytes == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
        } else {
            const __m128i packed = _mm_shuffle_epi8(bytes, compact);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
            const uint32_t last = static_cast<uint32_t>(_mm_extract_epi32(packed, 2));
            std::memcpy(o + 8, &last, 4);
        }
    }
    return x;
}

#if WRP_SIMD_LEVEL >= 3
// AVX2: two pixels a vector (the first in the low 128 bits), eight pixels a
// round: pixel i beside pixel i + 4, so that the packs give the eight in order.
template <int Bytes>
inline __m256i blendPixels(const uint8_t* p, const uint8_t* q, std::ptrdiff_t inStride, __m256i wx,
                           __m256i wy) {
    const __m128i first = pixelNeighbourhood<Bytes>(p, inStride);
    const __m256i around =
        _mm256_inserti128_si256(_mm256_castsi128_si256(first), pixelNeighbourhood<Bytes>(q, inStride), 1);
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i top = _mm256_shuffle_epi8(around, _mm256_broadcastsi128_si256(pairsOrder<Bytes, 0>()));
    const __m256i bottom = _mm256_shuffle_epi8(around, _mm256_broadcastsi128_si256(pairsOrder<Bytes, 1>()));
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(top, wx), eight), 4);
    const __m256i b = _mm256_slli_epi32(_mm256_add_epi32(_mm256_madd_epi16(bottom, wx), eight), 12);
    const __m256i tb = _mm256_blend_epi16(t, b, 0xAA);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(tb, wy), _mm256_set1_epi32(32768)), 16);
}

template <int Bytes>
int32_t widePixelVectors(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                         std::ptrdiff_t inStride, uint8_t* out) {
    const __m256i compact =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x));
        const __m256i rest =
            _mm256_add_epi16(_mm256_xor_si256(w, _mm256_set1_epi32(-1)), _mm256_set1_epi16(1025));
        // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i pairsLow = _mm256_unpacklo_epi16(rest, w), pairsHigh = _mm256_unpackhi_epi16(rest, w);
        const auto pixels = [&](int i, __m256i pairs, int lane) {
            return blendPixels<Bytes>(
                in + entry[x + i], in + entry[x + i + 4], inStride,
                lane == 0 ? _mm256_shuffle_epi32(pairs, 0x00) : _mm256_shuffle_epi32(pairs, 0xAA),
                lane == 0 ? _mm256_shuffle_epi32(pairs, 0x55) : _mm256_shuffle_epi32(pairs, 0xFF));
        };
        const __m256i v04 = pixels(0, pairsLow, 0), v15 = pixels(1, pairsLow, 1);
        const __m256i v26 = pixels(2, pairsHigh, 0), v37 = pixels(3, pairsHigh, 1);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v04, v15), _mm256_packs_epi32(v26, v37));
        uint8_t* o = out + Bytes * x;
        if (Bytes == 4) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), bytes);
        } else {
            // 12 bytes a half: the low half's last four junk bytes are those the high half's store covers.
            const __m256i packed = _mm256_shuffle_epi8(bytes, compact);
            const __m128i high = _mm256_extracti128_si256(packed, 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), high);
            const uint32_t last = static_cast<uint32_t>(_mm_extract_epi32(high, 2));
            std::memcpy(o + 20, &last, 4);
        }
    }
    return x + pixelVectors<Bytes>(entry + x, weights + x, count - x, in, inStride, out + Bytes * x);
}
#endif

// The level's form of the packed pixels' vectors.
template <int Bytes>
int32_t levelPixelVectors(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                          std::ptrdiff_t inStride, uint8_t* out) {
#if WRP_SIMD_LEVEL >= 3
    return widePixelVectors<Bytes>(entry, weights, count, in, inStride, out);
#else
    return pixelVectors<Bytes>(entry, weights, count, in, inStride, out);
#endif
}

}  // namespace

int32_t WRP_SIMD_FORM(bilinearPixel3Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                             const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return levelPixelVectors<3>(entry, weights, count, in, inStride, out);
}

int32_t WRP_SIMD_FORM(bilinearPixel4Vectors)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                             const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    return levelPixelVectors<4>(entry, weights, count, in, inStride, out);
}

}  // namespace wrp
