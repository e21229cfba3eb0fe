// RGB <-> 8-bit YUV 4:2:0 with the BT.601 matrix, in full range (the JFIF
// matrix of JPEG files) or limited range (video levels: Y 16-235, chroma
// 16-240), so that a PNG or JPEG picture reaches the library as the YUV frame
// a camera would deliver, and video comes back as ffmpeg shows it. In full
// range gray stays gray exactly (Y = R = G = B, U = V = 128); in both ranges
// gray gets U = V = 128. Chroma is the mean of each 2x2 block; on the way
// back every pixel of a block takes the block's chroma, the library's own
// sampling.
#pragma once

#include "frame.h"
#include "raster.h"

namespace wrp_cli {

YuvFrame rgbToYuv(const RgbImage& image, Layout layout, Range range);
RgbImage yuvToRgb(const YuvFrame& frame, Range range);

// A frame of any format as an 8-bit RGB picture: pictures by their samples
// (grey spread to R, G, B, the top byte of 16 bits, alpha dropped), YUV of
// any subsampling through the matrix (each pixel takes the chroma sample
// its site lies in; 10-bit samples at 8 bits).
RgbImage rgbOf(const YuvFrame& frame, Range range);

// `frame` in `format`: itself, I420 <-> NV12, or any frame as 8-bit I420 or
// NV12 (through rgbOf for what is not 8-bit 4:2:0). Other conversions
// return false.
bool convertFrame(const YuvFrame& frame, int32_t format, Range range, YuvFrame& out);

}  // namespace wrp_cli
