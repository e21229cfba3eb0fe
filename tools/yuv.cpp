#include "yuv.h"

#include <algorithm>

namespace wrp_cli {

namespace {

// BT.601 full-range coefficients in 16.16 fixed point. Each chroma row sums
// to 0 and the luma row to 65536, which keeps gray exact.
constexpr int64_t kYr = 19595, kYg = 38470, kYb = 7471;
constexpr int64_t kUr = -11059, kUg = -21709, kUb = 32768;
constexpr int64_t kVr = 32768, kVg = -27439, kVb = -5329;
constexpr int32_t kRv = 91881, kGu = -22554, kGv = -46802, kBu = 116130;
constexpr int64_t kOne = 65536, kHalf = 32768;

uint8_t toByte(int64_t fixed) {  // 16.16 value, rounded, clamped to 0..255
    if (fixed < 0) return 0;
    return static_cast<uint8_t>(std::min<int64_t>((fixed + kHalf) >> 16, 255));
}

}  // namespace

YuvFrame rgbToYuv(const RgbImage& image, Layout layout) {
    YuvFrame frame(image.width, image.height, layout);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            frame.planeY()[static_cast<size_t>(y) * image.width + x] =
                toByte(kYr * p[0] + kYg * p[1] + kYb * p[2]);
        }
    for (int32_t j = 0; j < frame.chromaHeight(); ++j)
        for (int32_t i = 0; i < frame.chromaWidth(); ++i) {
            int64_t u = 0, v = 0, count = 0;
            for (int32_t y = 2 * j; y < std::min(2 * j + 2, image.height); ++y)
                for (int32_t x = 2 * i; x < std::min(2 * i + 2, image.width); ++x) {
                    const uint8_t* p = image.at(x, y);
                    u += kUr * p[0] + kUg * p[1] + kUb * p[2];
                    v += kVr * p[0] + kVg * p[1] + kVb * p[2];
                    ++count;
                }
            // Both sums are made non-negative before the mean is taken.
            frame.setChroma(i, j, toByte((u + 128 * kOne * count) / count),
                            toByte((v + 128 * kOne * count) / count));
        }
    return frame;
}

RgbImage yuvToRgb(const YuvFrame& frame) {
    RgbImage image(frame.width, frame.height);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const int64_t luma = static_cast<int64_t>(frame.planeY()[static_cast<size_t>(y) * frame.width + x]) << 16;
            const int32_t u = frame.u(x / 2, y / 2) - 128, v = frame.v(x / 2, y / 2) - 128;
            uint8_t* p = image.at(x, y);
            p[0] = toByte(luma + kRv * v);
            p[1] = toByte(luma + kGu * u + kGv * v);
            p[2] = toByte(luma + kBu * u);
        }
    return image;
}

}  // namespace wrp_cli
