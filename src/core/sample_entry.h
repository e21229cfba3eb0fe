// The map-entry rule of maps with a fill value: a real source position in a
// plane's own pixels becomes the offset of its nearest sample, or the offset
// of its bilinear neighbourhood and two weights; a position off the plane
// (or NaN) becomes the fill entry. floorToInt32 is the rule of map_entry.h.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/kernels_bilinear.h"
#include "core/map_entry.h"

namespace wrp {

// A source plane as the maps address it.
struct PlaneLayout {
    int32_t width, height;   // samples
    int32_t stride;          // bytes from one row to the next
    int32_t bytesPerSample;  // 1, or 2 for interleaved pairs
};

// Offset of the sample whose pixel holds (X, Y), or kFillEntry.
inline int32_t nearestEntry(const PlaneLayout& plane, float X, float Y) {
    const int32_t sx = floorToInt32(X);
    const int32_t sy = floorToInt32(Y);
    // INT32_MIN from a NaN fails the test too.
    if (sx < 0 || sx >= plane.width || sy < 0 || sy >= plane.height) return kFillEntry;
    return sx * plane.bytesPerSample + sy * plane.stride;
}

// nearestEntry over a run of positions scaled by `scale` (1, or 0.5 for
// chroma), in a form the compiler vectorises: a position that passes the
// range test is not negative, so its floor is its truncation. A test proves
// the entries equal nearestEntry's.
inline void nearestEntriesOfRowPlain(const PlaneLayout& plane, const float* X, const float* Y,
                                     float scale, int32_t count, int32_t* entries) {
    const float width = static_cast<float>(plane.width), height = static_cast<float>(plane.height);
    const int32_t bytes = plane.bytesPerSample, stride = plane.stride;
    for (int32_t n = 0; n < count; ++n) {
        const float x = X[n] * scale, y = Y[n] * scale;
        // NaN fails every comparison; & keeps the loop free of branches.
        const bool inside = (x >= 0.0f) & (x < width) & (y >= 0.0f) & (y < height);
        const int32_t sx = static_cast<int32_t>(inside ? x : 0.0f);
        const int32_t sy = static_cast<int32_t>(inside ? y : 0.0f);
        const int32_t offset = sx * bytes + sy * stride;
        entries[n] = inside ? offset : kFillEntry;
    }
}

#if defined(__SSE2__)
// A plane as the vector forms address it: four positions at a time, where
// sample numbers and the stride fit 16 bits so that one multiply-add gives
// x * bytes + y * stride.
struct PlaneVectors {
    __m128 scale, width, height;
    __m128i factors;  // bytes | stride << 16

    static bool fits(const PlaneLayout& p) {
        return p.width <= 32767 && p.height <= 32767 && p.stride >= -32768 && p.stride <= 32767;
    }
    PlaneVectors(const PlaneLayout& p, float s)
        : scale(_mm_set1_ps(s)),
          width(_mm_set1_ps(static_cast<float>(p.width))),
          height(_mm_set1_ps(static_cast<float>(p.height))),
          factors(_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(p.bytesPerSample) |
                                                      (static_cast<uint32_t>(p.stride) << 16)))) {}

    // Scaled positions and the mask of those on the plane (NaN fails).
    __m128 inside(const float* X, const float* Y, __m128& x, __m128& y) const {
        x = _mm_mul_ps(_mm_loadu_ps(X), scale);
        y = _mm_mul_ps(_mm_loadu_ps(Y), scale);
        const __m128 zero = _mm_setzero_ps();
        return _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, zero), _mm_cmplt_ps(x, width)),
                          _mm_and_ps(_mm_cmpge_ps(y, zero), _mm_cmplt_ps(y, height)));
    }
    // The offsets of samples (sx, sy), or the fill entry outside the mask.
    __m128i entries(__m128i sx, __m128i sy, __m128 inside) const {
        const __m128i offset = _mm_madd_epi16(_mm_or_si128(sx, _mm_slli_epi32(sy, 16)), factors);
        const __m128i mask = _mm_castps_si128(inside);
        return _mm_or_si128(_mm_and_si128(mask, offset),
                            _mm_andnot_si128(mask, _mm_set1_epi32(kFillEntry)));
    }
};
#endif

// The same four at a time with SSE2 where PlaneVectors fits.
inline void nearestEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y,
                                float scale, int32_t count, int32_t* entries) {
    int32_t done = 0;
#if defined(__SSE2__)
    if (PlaneVectors::fits(plane)) {
        const PlaneVectors v(plane, scale);
        for (; done + 4 <= count; done += 4) {
            __m128 x, y;
            const __m128 inside = v.inside(X + done, Y + done, x, y);
            const __m128i sx = _mm_cvttps_epi32(_mm_and_ps(x, inside));
            const __m128i sy = _mm_cvttps_epi32(_mm_and_ps(y, inside));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + done), v.entries(sx, sy, inside));
        }
    }
#endif
    nearestEntriesOfRowPlain(plane, X + done, Y + done, scale, count - done, entries + done);
}

// One axis of a bilinear neighbourhood: the position rounded to 1/1024 of
// a pixel, less half a pixel (the grid coordinate), split into a cell and
// the weight of its second sample; the cell is kept so that both of its
// samples lie in 0..size-1 (an edge sample then carries all the weight).
// Integer work after one conversion, so that the loops vectorise.
// 0 <= position < 2^21, or negative for a miss (any result); size >= 2.
inline int32_t bilinearCell(float position, int32_t size, int32_t& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const int32_t fixed = static_cast<int32_t>(position * static_cast<float>(one) + 0.5f) - one / 2;
    const int32_t grid = fixed > 0 ? fixed : 0;
    const int32_t cell = grid >> kBilinearWeightBits;
    const bool last = cell > size - 2;
    weight = last ? one : (grid & (one - 1));
    return last ? size - 2 : cell;
}

// The bilinear entries and weights of a run of positions scaled by `scale`:
// the offset of each neighbourhood's top-left sample, or kFillEntry (weights
// 0) for a position off the plane. The plane is at least 2x2. Two passes
// per block of 64, each of which the compiler vectorises: the range test
// marks a miss with a negative position, then the cells are worked out
// without a condition.
inline void bilinearEntriesOfRowPlain(const PlaneLayout& plane, const float* X, const float* Y,
                                 float scale, int32_t count, int32_t* entries, uint32_t* weights) {
    constexpr int32_t kBlock = 64;
    const float width = static_cast<float>(plane.width), height = static_cast<float>(plane.height);
    const int32_t columns = plane.width, rows = plane.height;
    const int32_t bytes = plane.bytesPerSample, stride = plane.stride;
    for (int32_t n0 = 0; n0 < count; n0 += kBlock) {
        const int32_t block = count - n0 < kBlock ? count - n0 : kBlock;
        float xs[kBlock], ys[kBlock];
        for (int32_t n = 0; n < block; ++n) {
            const float x = X[n0 + n] * scale, y = Y[n0 + n] * scale;
            const bool inside = (x >= 0.0f) & (x < width) & (y >= 0.0f) & (y < height);
            xs[n] = inside ? x : -1.0f;
            ys[n] = inside ? y : -1.0f;
        }
        for (int32_t n = 0; n < block; ++n) {
            int32_t wx, wy;
            const int32_t cx = bilinearCell(xs[n], columns, wx);
            const int32_t cy = bilinearCell(ys[n], rows, wy);
            const bool inside = xs[n] >= 0.0f;
            entries[n0 + n] = inside ? cx * bytes + cy * stride : kFillEntry;
            weights[n0 + n] = static_cast<uint32_t>(inside ? wx | (wy << 16) : 0);
        }
    }
}

#if defined(__SSE2__)
// bilinearCell of four positions at a time (misses masked to 0 first).
inline __m128i bilinearCells(__m128 position, __m128i lastCell, __m128i& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const __m128i fixed = _mm_sub_epi32(
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(position, _mm_set1_ps(static_cast<float>(one))),
                                    _mm_set1_ps(0.5f))),
        _mm_set1_epi32(one / 2));
    const __m128i grid = _mm_andnot_si128(_mm_srai_epi32(fixed, 31), fixed);  // max(fixed, 0)
    const __m128i cell = _mm_srai_epi32(grid, kBilinearWeightBits);
    const __m128i last = _mm_cmpgt_epi32(cell, lastCell);
    const __m128i fraction = _mm_and_si128(grid, _mm_set1_epi32(one - 1));
    weight = _mm_or_si128(_mm_and_si128(last, _mm_set1_epi32(one)), _mm_andnot_si128(last, fraction));
    return _mm_or_si128(_mm_and_si128(last, lastCell), _mm_andnot_si128(last, cell));
}
#endif

// The same four at a time with SSE2 where PlaneVectors fits; a test proves
// the entries and weights equal the plain form's.
inline void bilinearEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y,
                                 float scale, int32_t count, int32_t* entries, uint32_t* weights) {
    int32_t done = 0;
#if defined(__SSE2__)
    if (PlaneVectors::fits(plane)) {
        const PlaneVectors v(plane, scale);
        const __m128i lastX = _mm_set1_epi32(plane.width - 2), lastY = _mm_set1_epi32(plane.height - 2);
        for (; done + 4 <= count; done += 4) {
            __m128 x, y;
            const __m128 inside = v.inside(X + done, Y + done, x, y);
            __m128i wx, wy;
            const __m128i cx = bilinearCells(_mm_and_ps(x, inside), lastX, wx);
            const __m128i cy = bilinearCells(_mm_and_ps(y, inside), lastY, wy);
            const __m128i packed = _mm_and_si128(_mm_castps_si128(inside),
                                                 _mm_or_si128(wx, _mm_slli_epi32(wy, 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + done), v.entries(cx, cy, inside));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(weights + done), packed);
        }
    }
#endif
    bilinearEntriesOfRowPlain(plane, X + done, Y + done, scale, count - done, entries + done,
                              weights + done);
}

}  // namespace wrp
