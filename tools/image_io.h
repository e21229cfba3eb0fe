// PNG and JPEG files in memory, through libpng and libjpeg. Decoding refuses
// pictures wider or taller than kMaxSide; every failure is a ToolError that
// names the file.
//
// A build without the picture libraries (CMake option WRP_TOOL_PICTURES off,
// as on Windows) links pictures_absent.cpp instead of image_io.cpp and
// gallery.cpp: it reads and writes YUV only, and each of these functions, and
// the gallery, refuse with one line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"
#include "raster.h"

namespace wrp_cli {

bool picturesBuiltIn();

// Does nothing when the picture libraries are built in; else refuses `what`
// ("png input in.png", "the gallery").
inline void requirePictures(const std::string& what) {
    if (!picturesBuiltIn())
        failInput("this build of wrp reads and writes YUV only: " + what +
                  " needs libpng/libjpeg/FreeType, which it was built without");
}

RgbImage decodePng(const std::vector<uint8_t>& bytes, const std::string& name);
RgbImage decodeJpeg(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> encodePng(const RgbImage& image);
std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality);

}  // namespace wrp_cli
