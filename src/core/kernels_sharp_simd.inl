// The vector forms of the sharper kernels' rows of 8-bit samples in 1- to
// 4-byte pixels (kernels_sharp_simd.h), built by kernels_sharp_sse41.cpp and
// kernels_sharp_avx2.cpp: one pixel a 128-bit vector at SSE4.1, two (one
// a 128-bit lane) at AVX2. The window's rows are read without a byte beyond
// them; each pair of rows is interleaved byte by byte, so that one 16-bit
// multiply-add (pmaddwd) weighs a column's two samples; the columns, rounded
// to 1/64 of a level, are packed to 16 bits (they hold them: see
// narrowSample in kernels_sharp.cpp) and weighed across by one more. The
// C form's arithmetic step by step, so the same bytes.
#include <immintrin.h>

#include <cstring>

#include "core/kernels_sharp_simd.h"
#include "core/simd_form.h"

// The pixel's body inlined into its row loop, so that its vectors stay in registers.
#if defined(_MSC_VER) && !defined(__clang__)
#  define WRP_SHARP_INLINE __forceinline
#else
#  define WRP_SHARP_INLINE inline __attribute__((always_inline))
#endif

namespace wrp {

namespace {

inline int32_t load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline int32_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Up to 16 bytes of a window's row, its RowBytes (2, 4, 6, 8, 12 or 16) in the low bytes.
template <int RowBytes>
inline __m128i loadRow(const uint8_t* p) {
    if (RowBytes == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (RowBytes == 2) return _mm_cvtsi32_si128(load16(p));
    if (RowBytes == 4) return _mm_cvtsi32_si128(load32(p));
    if (RowBytes == 6) return _mm_insert_epi16(_mm_cvtsi32_si128(load32(p)), load16(p + 4), 2);
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if (RowBytes == 8) return eight;
    return _mm_insert_epi32(eight, load32(p + 8), 2);
}

// The operations of the body on one pixel a vector.
struct OnePixel {
    using V = __m128i;
    static constexpr int pixels = 1;
    static V join(const __m128i* parts) { return parts[0]; }
    static V zero() { return _mm_setzero_si128(); }
    static V broadcast(int32_t v) { return _mm_set1_epi32(v); }
    static V interleaveLow(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V interleaveHigh(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V multiplyAdd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V add(V a, V b) { return _mm_add_epi32(a, b); }
    template <int Bits>
    static V shiftRight(V a) {
        return _mm_srai_epi32(a, Bits);
    }
    static V pack(V a, V b) { return _mm_packs_epi32(a, b); }
    static V packBytes(V a, V b) { return _mm_packus_epi16(a, b); }
    static V shuffleBytes(V a, __m128i order) { return _mm_shuffle_epi8(a, order); }
    template <int Order>
    static V shuffleLanes(V a) {
        return _mm_shuffle_epi32(a, Order);
    }
    static V highHalf(V a) { return _mm_unpackhi_epi64(a, a); }
    static __m128i part(V a, int) { return a; }
    static void store(int32_t* p, V a) { _mm_store_si128(reinterpret_cast<__m128i*>(p), a); }
};

#if WRP_SIMD_LEVEL >= 3
// Two pixels a vector, the first in the low 128 bits; every operation keeps to its lane.
struct TwoPixels {
    using V = __m256i;
    static constexpr int pixels = 2;
    static V join(const __m128i* parts) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(parts[0]), parts[1], 1);
    }
    static V zero() { return _mm256_setzero_si256(); }
    static V broadcast(int32_t v) { return _mm256_set1_epi32(v); }
    static V interleaveLow(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V interleaveHigh(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V multiplyAdd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V add(V a, V b) { return _mm256_add_epi32(a, b); }
    template <int Bits>
    static V shiftRight(V a) {
        return _mm256_srai_epi32(a, Bits);
    }
    static V pack(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V packBytes(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V shuffleBytes(V a, __m128i order) {
        return _mm256_shuffle_epi8(a, _mm256_broadcastsi128_si256(order));
    }
    template <int Order>
    static V shuffleLanes(V a) {
        return _mm256_shuffle_epi32(a, Order);
    }
    static V highHalf(V a) { return _mm256_unpackhi_epi64(a, a); }
    static void store(int32_t* p, V a) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), a); }
    static __m128i part(V a, int p) {
        return p == 0 ? _mm256_castsi256_si128(a) : _mm256_extracti128_si256(a, 1);
    }
};
#endif

// L::pixels pixels of `PixelBytes` bytes (1, 2 or 4), every byte weighed as
// a sample of its own (a layout keeps those it has), each pixel from its
// window's first byte and its packed weights: the clamped bytes of each
// pixel in the low bytes of its part.
template <typename L, int Radius, int PixelBytes>
WRP_SHARP_INLINE typename L::V sharpPixels(const uint8_t* const* first, const uint32_t* weights,
                                           const SharpKernel& kernel, std::ptrdiff_t inStride) {
    using V = typename L::V;
    constexpr int taps = 2 * Radius, rowBytes = taps * PixelBytes, P = L::pixels;
    constexpr int groups = (rowBytes + 3) / 4;  // of 4 byte columns in 32 bits: 1 to 6
    constexpr int columnShift = kSharpNarrowBits - kSharpColumnBits,
                  rowShift = kSharpNarrowBits + kSharpColumnBits;
    const V zero = L::zero();
    V columns[6] = {zero, zero, zero, zero, zero, zero};
    // Each pixel's vertical weights in one vector, (wy0, wy1), (wy2, wy3), (wy4, wy5) its 32-bit lanes.
    __m128i down[P];
    for (int p = 0; p < P; ++p)
        down[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(kernel.narrow[weights[p] >> 16]));
    const V wy = L::join(down);
    for (int j = 0; j < taps; j += 2) {
        const V w = j == 0   ? L::template shuffleLanes<0x00>(wy)
                    : j == 2 ? L::template shuffleLanes<0x55>(wy)
                             : L::template shuffleLanes<0xAA>(wy);
        for (int from = 0; from < rowBytes; from += 16) {  // an 18- or 24-byte row in two parts
            constexpr int firstPart = rowBytes < 16 ? rowBytes : 16,
                          secondPart = rowBytes > 16 ? rowBytes - 16 : 8;
            __m128i top[P], bottom[P];
            for (int p = 0; p < P; ++p) {
                const uint8_t* row = first[p] + j * inStride + from;
                top[p] = from == 0 ? loadRow<firstPart>(row) : loadRow<secondPart>(row);
                bottom[p] =
                    from == 0 ? loadRow<firstPart>(row + inStride) : loadRow<secondPart>(row + inStride);
            }
            const V a = L::join(top), b = L::join(bottom);
            const V low = L::interleaveLow(a, b), high = L::interleaveHigh(a, b);
            const V pairs[4] = {L::interleaveLow(low, zero), L::interleaveHigh(low, zero),
                                L::interleaveLow(high, zero), L::interleaveHigh(high, zero)};
            for (int g = 0; g < 4 && from / 4 + g < groups; ++g)
                columns[from / 4 + g] = L::add(columns[from / 4 + g], L::multiplyAdd(pairs[g], w));
        }
    }
    const V half = L::broadcast(1 << (columnShift - 1));
    V h[6];
    for (int g = 0; g < 6; ++g)
        h[g] = g < groups ? L::template shiftRight<columnShift>(L::add(columns[g], half)) : zero;
    __m128i across[P];
    for (int p = 0; p < P; ++p)
        across[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(kernel.narrow[weights[p] & 0xFFFFu]));
    const V wx = L::join(across);
    V sum;
    if (PixelBytes == 1) {
        sum = L::multiplyAdd(L::pack(h[0], h[1]), wx);
        sum = L::add(sum, L::highHalf(sum));
        sum = L::add(sum, L::template shuffleLanes<0x55>(sum));
    } else if (PixelBytes == 2) {
        // U0 V0 U1 V1 U2 V2 U3 V3 as U0 U1 V0 V1 U2 U3 V2 V3, against wx0 wx1 wx0 wx1 wx2 wx3 wx2 wx3.
        const __m128i order = _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
        sum = L::multiplyAdd(L::shuffleBytes(L::pack(h[0], h[1]), order), L::template shuffleLanes<0x50>(wx));
        if (Radius == 3)
            sum = L::add(sum, L::multiplyAdd(L::shuffleBytes(L::pack(h[2], zero), order),
                                             L::template shuffleLanes<0xFA>(wx)));
        sum = L::add(sum, L::highHalf(sum));  // U, V in lanes 0 and 1
    } else if (PixelBytes == 3) {
        // Across in scalars: a tap's three bytes straddle the groups of four columns.
        alignas(32) int32_t rounded[6][4 * P];
        for (int g = 0; g < groups; ++g) L::store(rounded[g], h[g]);
        __m128i parts[P];
        for (int p = 0; p < P; ++p) {
            const int16_t* w = kernel.narrow[weights[p] & 0xFFFFu];
            int32_t sums[3] = {0, 0, 0};
            for (int i = 0; i < taps; ++i)
                for (int c = 0; c < 3; ++c)
                    sums[c] += int32_t{w[i]} * rounded[(3 * i + c) / 4][4 * p + (3 * i + c) % 4];
            parts[p] = _mm_setr_epi32(sums[0], sums[1], sums[2], 0);
        }
        sum = L::join(parts);
    } else {
        // Two taps' four bytes a0 b0 c0 d0 a1 b1 c1 d1 as a0 a1 b0 b1 c0 c1 d0 d1, against their weights.
        const __m128i order = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
        sum = L::multiplyAdd(L::shuffleBytes(L::pack(h[0], h[1]), order), L::template shuffleLanes<0x00>(wx));
        sum = L::add(sum, L::multiplyAdd(L::shuffleBytes(L::pack(h[2], h[3]), order),
                                         L::template shuffleLanes<0x55>(wx)));
        if (Radius == 3)
            sum = L::add(sum, L::multiplyAdd(L::shuffleBytes(L::pack(h[4], h[5]), order),
                                             L::template shuffleLanes<0xAA>(wx)));
    }
    const V value = L::template shiftRight<rowShift>(L::add(sum, L::broadcast(1 << (rowShift - 1))));
    return L::packBytes(L::pack(value, value), zero);
}

// The layout's samples of a pixel from its bytes: all of them where every
// byte is a sample, else those at its offsets.
template <int PixelBytes>
inline void storePixel(uint8_t* pixel, __m128i bytes, const PixelSamples& layout) {
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    if (layout.count == PixelBytes) {
        std::memcpy(pixel, &v, PixelBytes);  // little-endian: the first byte lowest
        return;
    }
    for (int32_t c = 0; c < layout.count; ++c)
        pixel[layout.offsets[c]] = static_cast<uint8_t>(v >> (8 * layout.offsets[c]));
}

template <int Radius, int PixelBytes>
int32_t sharpRow(const int32_t* entries, const uint32_t* weights, int32_t count, const SharpKernel& kernel,
                 const PixelSamples& layout, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out) {
    const auto one = [&](const uint8_t* first, uint32_t w, uint8_t* pixel) {
        storePixel<PixelBytes>(pixel, sharpPixels<OnePixel, Radius, PixelBytes>(&first, &w, kernel, inStride),
                               layout);
    };
#if WRP_SIMD_LEVEL >= 3
    // Pixels two at a time: each sharp pixel with the next.
    const std::ptrdiff_t back = (Radius - 1) * (PixelBytes + inStride);
    const auto sharp = [&](int32_t x) {
        return entries[x] != kFillEntry && (weights[x] & kSharpBilinearMark) == 0;
    };
    int32_t written = 0;
    for (int32_t x = 0; x < count; ++x) {
        if (!sharp(x)) continue;
        int32_t next = x + 1;
        while (next < count && !sharp(next)) ++next;
        if (next == count) {
            one(in + entries[x] - back, weights[x], out + x * PixelBytes);
            return written + 1;
        }
        const uint8_t* first[2] = {in + entries[x] - back, in + entries[next] - back};
        const uint32_t w[2] = {weights[x], weights[next]};
        const __m256i bytes = sharpPixels<TwoPixels, Radius, PixelBytes>(first, w, kernel, inStride);
        storePixel<PixelBytes>(out + x * PixelBytes, TwoPixels::part(bytes, 0), layout);
        storePixel<PixelBytes>(out + next * PixelBytes, TwoPixels::part(bytes, 1), layout);
        written += 2;
        x = next;
    }
    return written;
#else
    return eachSharpPixel<Radius>(entries, weights, count, PixelBytes, inStride, in, out, one);
#endif
}

}  // namespace

#define WRP_SHARP_ROW_FORM(name, pixelBytes)                                                            \
  int32_t WRP_SIMD_FORM(name)(const int32_t* entries, const uint32_t* weights, int32_t count,           \
                              const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in, \
                              std::ptrdiff_t inStride, uint8_t* out) {                                  \
    if (kernel.radius == 2)                                                                             \
      return sharpRow<2, pixelBytes>(entries, weights, count, kernel, layout, in, inStride, out);       \
    return sharpRow<3, pixelBytes>(entries, weights, count, kernel, layout, in, inStride, out);         \
  }
WRP_SHARP_ROW_FORM(sharpPlaneRow, 1)
WRP_SHARP_ROW_FORM(sharpPairsRow, 2)
WRP_SHARP_ROW_FORM(sharpTriplesRow, 3)
WRP_SHARP_ROW_FORM(sharpQuadsRow, 4)
#undef WRP_SHARP_ROW_FORM

}  // namespace wrp
