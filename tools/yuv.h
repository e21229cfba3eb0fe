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

}  // namespace wrp_cli
