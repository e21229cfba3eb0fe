// RGB <-> 8-bit YUV 4:2:0 with one matrix: BT.601 full range, the JFIF
// matrix of JPEG files, so that a PNG or JPEG picture reaches the library as
// the YUV frame a camera would deliver. Gray stays gray exactly (Y = R = G = B,
// U = V = 128). Chroma is the mean of each 2x2 block; on the way back every
// pixel of a block takes the block's chroma, the library's own sampling.
#pragma once

#include "frame.h"
#include "raster.h"

namespace wrp_cli {

YuvFrame rgbToYuv(const RgbImage& image, Layout layout);
RgbImage yuvToRgb(const YuvFrame& frame);

}  // namespace wrp_cli
