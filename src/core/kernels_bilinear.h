// Bilinear copy kernels. An entry is the offset of the top-left sample of
// the 2x2 neighbourhood (kept inside the plane when the maps are built), or
// the fill entry; beside it sit the two fixed-point weights of the right
// column and the bottom row, in units of 1/1024. Rows carry spans as for the
// nearest fill kernels (kernels_fill.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels_fill.h"

namespace wrp {

// 10 bits: the weights' rounding moves a result by at most 255/1024 of a
// level, so every output stays within 1 of the exact bilinear value.
constexpr int32_t kBilinearWeightBits = 10;
constexpr uint32_t kBilinearWeightOne = 1u << kBilinearWeightBits;

// wx, wy in 0..kBilinearWeightOne.
inline uint32_t packBilinearWeights(uint32_t wx, uint32_t wy) { return wx | (wy << 16); }

// The blend of one neighbourhood in unsigned arithmetic, which holds 16-bit
// samples too: top and bottom stay below 2^22, the sum below 2^32. On 8-bit
// samples it gives the plane kernels' values.
inline uint32_t blendSamples(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t weights) {
    constexpr uint32_t one = kBilinearWeightOne;
    const uint32_t wx = weights & 0xFFFFu, wy = (weights >> 16) & 0x7FFFu;
    const uint32_t top = (p00 * (one - wx) + p01 * wx + 8) >> 4;
    const uint32_t bottom = (p10 * (one - wx) + p11 * wx + 8) >> 4;
    return (top * (one - wy) + bottom * wy + 32768) >> 16;
}

// The 8-bit planes' blend: the horizontal blends first, rounded to 1/64 of
// a level, then the vertical one: every product fits the 16 x 16 -> 32-bit
// multiply-adds of the vector forms, which give exactly these values.
inline uint8_t blendBytes(int32_t p00, int32_t p01, int32_t p10, int32_t p11, uint32_t weights) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const int32_t wx = static_cast<int32_t>(weights & 0xFFFFu);
    const int32_t wy = static_cast<int32_t>(weights >> 16);
    const int32_t top = (p00 * (one - wx) + p01 * wx + 8) >> 4;
    const int32_t bottom = (p10 * (one - wx) + p11 * wx + 8) >> 4;
    return static_cast<uint8_t>((top * (one - wy) + bottom * wy + 32768) >> 16);
}

struct BilinearMapRows {
    const int32_t* entries;
    const uint32_t* weights;  // one per entry
    const RowSpan* spans;
    int32_t width;
    int32_t rows;
    SimdLevel level;  // found once, when the maps were configured
};

// One plane; inStride is the distance to the neighbourhood's bottom row.
void copyPlaneBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                       std::ptrdiff_t outStride, uint8_t fill);

// Interleaved pairs: the neighbourhood's right pair is 2 bytes on.
void copyPairsBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                       std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1);

// The meaning of the two: a test per sample, no spans, no vectors; the
// kernels above give exactly what these give at every level.
void copyPlaneBilinearSampleBySample(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                     uint8_t* out, std::ptrdiff_t outStride, uint8_t fill);
void copyPairsBilinearSampleBySample(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                     uint8_t* out, std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1);

}  // namespace wrp
