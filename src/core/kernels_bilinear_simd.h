// The vector forms of the bilinear kernels' dense runs
// (kernels_bilinear_simd.inl, and kernels_bilinear_neon.cpp). Each copies the whole vectors of a run of
// entries none of which is fill and returns how many samples it copied; the
// C form copies the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_bilinear.h"

namespace wrp {

using BilinearRunVectors = int32_t (*)(const int32_t* entry, const uint32_t* weights, int32_t count,
                                       const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out);

int32_t bilinearPlaneVectors_SSE2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                  uint8_t*);
int32_t bilinearPairsVectors_SSE2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                  uint8_t*);
// Packed 8-bit pixels of 3 and 4 samples, every byte a sample (kernels_samples.cpp).
int32_t bilinearPixel3Vectors_SSE2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                   uint8_t*);
int32_t bilinearPixel4Vectors_SSE2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                   uint8_t*);
int32_t bilinearPlaneVectors_NEON(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                  uint8_t*);
int32_t bilinearPairsVectors_NEON(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                  uint8_t*);

}  // namespace wrp
