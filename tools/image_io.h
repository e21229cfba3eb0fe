// PNG and JPEG files in memory, through libpng and libjpeg. Decoding refuses
// pictures wider or taller than kMaxSide; every failure is a ToolError that
// names the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace wrp_cli {

RgbImage decodePng(const std::vector<uint8_t>& bytes, const std::string& name);
RgbImage decodeJpeg(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> encodePng(const RgbImage& image);
std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality);

}  // namespace wrp_cli
