// The forms of the sharper kernels' rows of 8-bit samples (kernels_sharp.h):
// each writes every pixel of a run whose entry is neither fill nor marked
// for the bilinear blend, leaves the others to the caller, and returns how
// many it wrote (all of them: the caller has no more to do in the run). Pixels
// of 1 byte (planes), 2 (interleaved chroma pairs, YUY2's luma), 3 (RGB24,
// BGR24) and 4 (RGBA and its orders, YUY2's chroma); the C
// forms are in kernels_sharp.cpp, the vector forms in kernels_sharp_simd.inl
// (SSE4.1, and AVX2 two pixels a vector) and kernels_sharp_neon.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_sharp.h"

namespace wrp {

namespace {

// A row form's walk over its run: the window's first sample of each pixel
// it writes (internal linkage: built with each form's instruction set).
// Returns how many it wrote.
template <int Radius, typename Pixel>
inline int32_t eachSharpPixel(const int32_t* entries, const uint32_t* weights, int32_t count,
                              std::ptrdiff_t pixelBytes, std::ptrdiff_t inStride, const uint8_t* in,
                              uint8_t* out, Pixel&& pixel) {
    const std::ptrdiff_t back = (Radius - 1) * (pixelBytes + inStride);
    int32_t written = 0;
    for (int32_t x = 0; x < count; ++x)
        if (entries[x] != kFillEntry && (weights[x] & kSharpBilinearMark) == 0) {
            pixel(in + entries[x] - back, weights[x], out + x * pixelBytes);
            ++written;
        }
    return written;
}

}  // namespace

// A layout of 8-bit samples in pixels of 1 to 4 bytes: every byte of the
// window weighed, the layout's samples stored.
using SharpRowForm = int32_t (*)(const int32_t* entries, const uint32_t* weights, int32_t count,
                                 const SharpKernel& kernel, const PixelSamples& layout, const uint8_t* in,
                                 std::ptrdiff_t inStride, uint8_t* out);

int32_t sharpPlaneRow_C(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                        const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPairsRow_C(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                        const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpTriplesRow_C(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                          const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpQuadsRow_C(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                        const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPlaneRow_SSE41(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                            const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPairsRow_SSE41(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                            const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpTriplesRow_SSE41(const int32_t*, const uint32_t*, int32_t, const SharpKernel&,
                              const PixelSamples&, const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpQuadsRow_SSE41(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                            const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPlaneRow_AVX2(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPairsRow_AVX2(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpTriplesRow_AVX2(const int32_t*, const uint32_t*, int32_t, const SharpKernel&,
                             const PixelSamples&, const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpQuadsRow_AVX2(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPlaneRow_NEON(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpPairsRow_NEON(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpTriplesRow_NEON(const int32_t*, const uint32_t*, int32_t, const SharpKernel&,
                             const PixelSamples&, const uint8_t*, std::ptrdiff_t, uint8_t*);
int32_t sharpQuadsRow_NEON(const int32_t*, const uint32_t*, int32_t, const SharpKernel&, const PixelSamples&,
                           const uint8_t*, std::ptrdiff_t, uint8_t*);

}  // namespace wrp
