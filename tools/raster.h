// 8-bit RGB pictures, the form PNG and JPEG files and the contact sheet take,
// with the few drawing operations the gallery needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wrp_cli {

struct Rgb {
    uint8_t r, g, b;
};

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // r, g, b per pixel, rows top to bottom, no padding

    RgbImage() = default;
    RgbImage(int32_t w, int32_t h, Rgb fill = {0, 0, 0});
    uint8_t* at(int32_t x, int32_t y) {
        return pixels.data() + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    }
    const uint8_t* at(int32_t x, int32_t y) const {
        return pixels.data() + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    }
};

// The rectangle (x, y, w, h) clipped to the image, filled with one colour.
void fillRect(RgbImage& image, int32_t x, int32_t y, int32_t w, int32_t h, Rgb colour);
// `source` copied with its top-left corner at (x, y), clipped to `target`.
void blit(RgbImage& target, const RgbImage& source, int32_t x, int32_t y);
// Area-averaged resampling to w x h (each output pixel is the mean of the
// source area it covers), for downscaled panels.
RgbImage resizeArea(const RgbImage& source, int32_t w, int32_t h);

}  // namespace wrp_cli
