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
#include "frame.h"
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

// Pictures in the format they hold, for correction without a YUV round
// trip: a PNG as grey, RGB or RGBA (palettes, low bit depths and
// transparency expanded; grey with alpha as RGBA), 8 or 16 bits a sample
// as stored (GRAY8, GRAY16, RGB24, RGB48, RGBA, RGBA64); a JPEG as RGB24.
// Writing takes those formats: a JPEG holds 8 bits and no alpha, so
// 16-bit samples keep their top byte there and alpha is dropped.
YuvFrame decodePicture(const std::vector<uint8_t>& bytes, bool png, const std::string& name);
std::vector<uint8_t> encodePicture(const YuvFrame& picture, bool png, int quality);
// Whether a format is one of those.
bool isPictureFormat(int32_t format);

}  // namespace wrp_cli
