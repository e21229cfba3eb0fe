// The YUV-only build: stands in for image_io.cpp when the tool is built
// without libpng, libjpeg and FreeType (gallery_absent.cpp for gallery.cpp).
// Every picture file is refused before any work, with one line.
#include "image_io.h"

namespace wrp_cli {

bool picturesBuiltIn() { return false; }

RgbImage decodePng(const std::vector<uint8_t>&, const std::string& name) {
    requirePictures("png input " + name);
    return {};
}

RgbImage decodeJpeg(const std::vector<uint8_t>&, const std::string& name) {
    requirePictures("jpeg input " + name);
    return {};
}

std::vector<uint8_t> encodePng(const RgbImage&) {
    requirePictures("png output");
    return {};
}

std::vector<uint8_t> encodeJpeg(const RgbImage&, int) {
    requirePictures("jpeg output");
    return {};
}

YuvFrame decodePicture(const std::vector<uint8_t>&, bool png, const std::string& name) {
    requirePictures(std::string(png ? "png" : "jpeg") + " input " + name);
    return {};
}

std::vector<uint8_t> encodePicture(const YuvFrame&, bool png, int) {
    requirePictures(png ? "png output" : "jpeg output");
    return {};
}

bool isPictureFormat(int32_t) { return false; }

}  // namespace wrp_cli
