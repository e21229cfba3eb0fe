// The vector forms of the sample kernels' dense bilinear runs for 16-bit
// words holding 10 bits at their top (P010): each copies the whole vectors
// of a run of entries none of which is fill and returns how many pixels it
// copied; the C form copies the rest (kernels_samples.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_bilinear_simd.h"

namespace wrp {

// One word a 2-byte pixel (P010's luma), and two words a 4-byte pixel (its chroma pairs).
int32_t bilinearTopWordsVectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                      std::ptrdiff_t, uint8_t*);
int32_t bilinearTopWordPairsVectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                          std::ptrdiff_t, uint8_t*);
// Packed 8-bit pixels of 3 and 4 samples (the SSE2 forms' values, from byte shuffles).
int32_t bilinearTopWordsVectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                     uint8_t*);
int32_t bilinearTopWordPairsVectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                         std::ptrdiff_t, uint8_t*);
int32_t bilinearPixel3Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                    uint8_t*);
int32_t bilinearPixel4Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                    uint8_t*);
int32_t bilinearPixel3Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                   uint8_t*);
int32_t bilinearPixel4Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                                   uint8_t*);

// Full 16-bit words, one a 2-byte pixel (GRAY16, the planar 10- and 16-bit
// planes); 8-bit samples in every second byte of 4:2:2 pairs (YUY2, UYVY),
// the digit the byte of the first: the luma of a 2-byte pixel, the chroma
// of a 4-byte pair.
int32_t bilinearWordsVectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                   std::ptrdiff_t, uint8_t*);
int32_t bilinearPairLuma0Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                       std::ptrdiff_t, uint8_t*);
int32_t bilinearPairLuma1Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                       std::ptrdiff_t, uint8_t*);
int32_t bilinearPairChroma0Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                         std::ptrdiff_t, uint8_t*);
int32_t bilinearPairChroma1Vectors_SSE41(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                         std::ptrdiff_t, uint8_t*);
int32_t bilinearWordsVectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                  std::ptrdiff_t, uint8_t*);
int32_t bilinearPairLuma0Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                      std::ptrdiff_t, uint8_t*);
int32_t bilinearPairLuma1Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                      std::ptrdiff_t, uint8_t*);
int32_t bilinearPairChroma0Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                        std::ptrdiff_t, uint8_t*);
int32_t bilinearPairChroma1Vectors_AVX2(const int32_t*, const uint32_t*, int32_t, const uint8_t*,
                                        std::ptrdiff_t, uint8_t*);

// 4:2:2 pairs, nearest, whole rows from gathers (kernels_samples.cpp's
// copyPackedPairsNearest): `pairs` output pairs from 2 x pairs luma and
// `pairs` chroma entries, luma at byte lumaAt (0, 1) of a pixel; the source
// stride a multiple of 4. Returns the pairs copied.
int32_t packedPairsNearest_AVX2(const int32_t* lumaEntries, const int32_t* chromaEntries, int32_t pairs,
                                int32_t lumaAt, const uint8_t* in, uint8_t* out);

}  // namespace wrp
