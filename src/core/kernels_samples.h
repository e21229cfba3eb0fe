// Copy kernels for any pixel layout a format descriptor gives: each map
// entry addresses one pixel of a plane, and carries `count` samples of 8 or
// 16 bits at fixed byte offsets within it (a grey or planar sample, a chroma
// pair, the three or four samples of a packed RGB pixel, the Y or the U, V
// of a YUY2 pair). Source and output share the layout. Entries and spans are
// those of the fill kernels (kernels_fill.h); bilinear weights those of
// kernels_bilinear.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernels_bilinear.h"
#include "core/kernels_fill.h"

namespace wrp {

constexpr int32_t kMaxPixelSamples = 4;

struct PixelSamples {
    int32_t sampleBytes;                // 1 or 2 (native-endian 16-bit samples)
    int32_t pixelBytes;                 // from one pixel of a row to the next
    int32_t count;                      // samples each entry carries, 1..kMaxPixelSamples
    int32_t offsets[kMaxPixelSamples];  // bytes from the pixel's first byte
    uint16_t fill[kMaxPixelSamples];    // the value a fill entry writes, as stored
    int32_t valueShift;                 // bilinear blends sample >> shift (10 bits in the top of 16)
};

// out pixel x = in pixel at entry[x], or the fill values; nearest copies the
// stored samples unchanged.
void copySamplesNearest(const FillMapRows& map, const PixelSamples& layout, const uint8_t* in, uint8_t* out,
                        std::ptrdiff_t outStride);

// The 2x2 neighbourhood of each entry (right pixel pixelBytes on, bottom one
// inStride on), blended as kernels_bilinear.h's rule gives for 8 bits.
void copySamplesBilinear(const BilinearMapRows& map, const PixelSamples& layout, const uint8_t* in,
                         std::ptrdiff_t inStride, uint8_t* out, std::ptrdiff_t outStride);

// Packed 4:2:2 pairs (YUY2, UYVY), nearest: the luma pass (one sample a
// 2-byte pixel) and the chroma pass (two samples a 4-byte pair) of one
// plane, with maps of the same rows. Rows whose two spans are dense from
// edge to edge are swept once, each pair's four bytes in one store; the
// others go through copySamplesNearest pass by pass. The same bytes as the
// two passes.
void copyPackedPairsNearest(const FillMapRows& luma, const FillMapRows& chroma,
                            const PixelSamples& lumaLayout, const PixelSamples& chromaLayout,
                            const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride);

// The meaning of the two: a test per sample, no spans, no specialised layouts.
void copySamplesNearestSampleBySample(const FillMapRows& map, const PixelSamples& layout, const uint8_t* in,
                                      uint8_t* out, std::ptrdiff_t outStride);
void copySamplesBilinearSampleBySample(const BilinearMapRows& map, const PixelSamples& layout,
                                       const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                                       std::ptrdiff_t outStride);

}  // namespace wrp
