// The camera library's pixel formats: each WRPC_FORMAT_ number names a row
// of the core's table (core/pixel_format.h), from which the door derives
// what it corrects by: the plane passes (the samples one map entry of one
// plane carries, on the luma or the subsampled chroma grid), the range and
// black of the samples. A format is a core row, a number in wrp_camera.h
// and its place in kFormatRows.
#pragma once

#include <cstdint>

#include "core/checked.h"
#include "core/kernels_samples.h"
#include "core/pixel_format.h"
#include "wrp_camera.h"

namespace wrp::camera {

// Which sample a byte offset of a pixel holds, for the fill colour.
enum Component : int32_t { kLumaOrRed = 0, kBlueDiffOrGreen = 1, kRedDiffOrBlue = 2, kAlpha = 3 };

// One plane read through one map.
struct PlanePass {
    int32_t plane;       // 0: planeY, 1: planeU, 2: planeV
    bool chromaGrid;     // addressed on the subsampled chroma grid, else on the luma grid
    int32_t pixelBytes;  // from one pixel of the plane's row to the next
    int32_t count;       // samples per pixel
    int32_t offsets[kMaxPixelSamples];
    Component components[kMaxPixelSamples];
};

struct FormatLayout {
    const PixelFormatDescriptor* descriptor;
    int32_t sampleBytes;   // 1 or 2
    int32_t maxValue;      // the largest sample value (fill range): 255, 1023 or 65535
    int32_t valueShift;    // bits below the value in a stored sample (P010: 6)
    int32_t chromaShiftX;  // the chroma grid's subsampling, log2 (a format without one: 0)
    int32_t chromaShiftY;
    ColorFamily family;  // the fill is Y, U, V or R, G, B (and an opaque alpha)
    bool modeViews;      // 8-bit 4:2:0: the correction modes' maps serve it
    int32_t passCount;
    PlanePass passes[kMaxPixelSamples];
};

// The layout of a WRPC_FORMAT_ number, or null for an unknown one.
const FormatLayout* formatLayout(int32_t format);
const PixelFormatDescriptor* describeFormat(int32_t format);

// Samples of the chroma grid along one side of `lumaSamples`.
inline int32_t chromaSamples(int32_t lumaSamples, int32_t shift) {
    return shift == 0 ? lumaSamples : halfRoundedUp(lumaSamples);
}

struct GridSize {
    int32_t width, height;
};
GridSize gridSize(const FormatLayout& f, bool chromaGrid, int32_t width, int32_t height);

bool hasChromaGrid(const FormatLayout& f);
int32_t planeCount(const FormatLayout& f);

// The stride of plane 0..2 of an image, and its first byte.
int32_t strideOf(const WRPCImage& image, int32_t plane);
uint8_t* planeOf(const WRPCImage& image, int32_t plane);

// Bytes one row of the plane holds (0 for a plane the format does not use).
int32_t planeRowBytes(const FormatLayout& f, int32_t plane, int32_t width);
int32_t planeRows(const FormatLayout& f, int32_t plane, int32_t height);

// The black of a format, in its own units (video-range black for YUV, since
// camera YUV is limited range; 0 for RGB and grey pictures, which are full
// range), as the three fill values of WRPCSampling.
void formatBlack(const FormatLayout& f, int32_t fill[3]);

// A pass's samples as the kernels take them, with its fill values stored
// as the plane stores samples (`fill`: by component, as WRPCSampling's
// three values and an opaque alpha).
PixelSamples pixelSamplesOf(const FormatLayout& f, const PlanePass& pass, const uint16_t fill[4]);

}  // namespace wrp::camera
