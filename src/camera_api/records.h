// Defaults of the records and of the output size, status texts, the band split.
#pragma once

#include <cstdint>

#include "wrp_camera.h"

namespace wrp::camera {

const char* statusName(int32_t status);
const char* statusMessage(int32_t status);
WRPCLens defaultLens(int32_t srcWidth, int32_t srcHeight);
WRPCView defaultView();
WRPCView defaultModeView(int32_t mode, int32_t srcWidth, int32_t srcHeight);
WRPCSampling defaultSampling();
int32_t defaultOutputSize(const WRPCView& view, int32_t srcWidth, int32_t srcHeight, int32_t& dstWidth,
                          int32_t& dstHeight);
int32_t bandRows(int32_t height, int32_t bandCount, int32_t band, int32_t& firstRow, int32_t& rowCount);

}  // namespace wrp::camera
