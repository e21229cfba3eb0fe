#include "yuv.h"

#include <algorithm>

namespace wrp_cli {

namespace {

// BT.601 coefficients in 16.16 fixed point, both ways. Each chroma row sums
// to 0, which keeps gray's chroma at 128; the full-range luma row sums to
// 65536, which keeps gray exact.
struct Matrix {
    int64_t yr, yg, yb, ur, ug, ub, vr, vg, vb;  // RGB -> YUV
    int64_t lumaOffset;                          // 16 << 16 or 0
    int64_t lumaGain, rv, gu, gv, bu;            // YUV -> RGB
};

constexpr Matrix kFull{19595, 38470, 7471, -11059, -21709, 32768, 32768, -27439, -5329,
                       0, 65536, 91881, -22554, -46802, 116130};
// Luma scaled by 219/255, chroma by 224/255, luma lifted by 16.
constexpr Matrix kLimited{16829, 33039, 6416, -9714, -19070, 28784, 28784, -24103, -4681,
                          int64_t{16} << 16, 76309, 104597, -25675, -53279, 132201};
constexpr int64_t kOne = 65536, kHalf = 32768;

const Matrix& matrixFor(Range range) { return range == Range::Full ? kFull : kLimited; }

uint8_t toByte(int64_t fixed) {  // 16.16 value, rounded, clamped to 0..255
    if (fixed < 0) return 0;
    return static_cast<uint8_t>(std::min<int64_t>((fixed + kHalf) >> 16, 255));
}

}  // namespace

YuvFrame rgbToYuv(const RgbImage& image, Layout layout, Range range) {
    const Matrix& m = matrixFor(range);
    YuvFrame frame(image.width, image.height, layout);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            frame.planeY()[static_cast<size_t>(y) * image.width + x] =
                toByte(m.lumaOffset + m.yr * p[0] + m.yg * p[1] + m.yb * p[2]);
        }
    for (int32_t j = 0; j < frame.chromaHeight(); ++j)
        for (int32_t i = 0; i < frame.chromaWidth(); ++i) {
            int64_t u = 0, v = 0, count = 0;
            for (int32_t y = 2 * j; y < std::min(2 * j + 2, image.height); ++y)
                for (int32_t x = 2 * i; x < std::min(2 * i + 2, image.width); ++x) {
                    const uint8_t* p = image.at(x, y);
                    u += m.ur * p[0] + m.ug * p[1] + m.ub * p[2];
                    v += m.vr * p[0] + m.vg * p[1] + m.vb * p[2];
                    ++count;
                }
            // Both sums are made non-negative before the mean is taken.
            frame.setChroma(i, j, toByte((u + 128 * kOne * count) / count),
                            toByte((v + 128 * kOne * count) / count));
        }
    return frame;
}

RgbImage yuvToRgb(const YuvFrame& frame, Range range) {
    const Matrix& m = matrixFor(range);
    RgbImage image(frame.width, frame.height);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const int64_t sample = frame.planeY()[static_cast<size_t>(y) * frame.width + x];
            const int64_t luma = (sample - (m.lumaOffset >> 16)) * m.lumaGain;
            const int32_t u = frame.u(x / 2, y / 2) - 128, v = frame.v(x / 2, y / 2) - 128;
            uint8_t* p = image.at(x, y);
            p[0] = toByte(luma + m.rv * v);
            p[1] = toByte(luma + m.gu * u + m.gv * v);
            p[2] = toByte(luma + m.bu * u);
        }
    return image;
}

}  // namespace wrp_cli
