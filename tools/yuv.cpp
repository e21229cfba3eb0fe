/*
 * Converts frames between YUV and 8-bit RGB with integer BT.601 arithmetic, and from one pixel
 * format to another. rgbOf is the general way into RGB: it hands I420 and NV12 to yuvToRgb,
 * unpacks packed 4:2:2 first, and reads the other formats sample by sample. convertFrame copies or
 * rearranges where it can and otherwise goes through rgbOf and rgbToYuv. The range passed in picks
 * the matrix, so both directions must be given the same one.
 */
#include "yuv.h"

#include <algorithm>
#include <cstring>

#include "wrp_camera.h"

namespace wrp_cli {

namespace {

// BT.601 coefficients in 16.16 fixed point, both ways. Each chroma row sums
// to 0, which keeps gray's chroma at 128; the full-range luma row sums to
// 65536, which keeps gray exact.
struct Matrix {
    int64_t yr, yg, yb, ur, ug, ub, vr, vg, vb;  // RGB -> YUV
    // Already in 16.16, so it adds straight to the weighted sum: limited-range white is 1048576 +
    // 56284 * 255 = 15400996, which rounds to 235.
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

// The upper clamp matters even for valid input: full-range U of pure blue is 32768 * 255 + 128 *
// 65536 = 16744448, or 255.5, which rounds to 256 and must be held at 255.
uint8_t toByte(int64_t fixed) {  // 16.16 value, rounded, clamped to 0..255
    if (fixed < 0) return 0;
    return static_cast<uint8_t>(std::min<int64_t>((fixed + kHalf) >> 16, 255));
}

}  // namespace

// Luma is computed for each pixel, chroma once for each 2x2 block from the mean of its pixels.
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
            // Weighted sums stay unrounded until the mean is taken. Integer division truncates
            // toward zero, so a negative sum would round the other way; the 128 added for each
            // pixel prevents that, as the lowest full-range term, -32768 * 255 = -8355840, still
            // leaves 32768 after adding 8388608.
            int64_t u = 0, v = 0, count = 0;
            // With an odd width or height the last block is cut at the image edge, so it averages
            // two pixels or one, and count divides by what was really summed.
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

// Expects a 4:2:0 frame: each chroma sample is repeated over its 2x2 block, without interpolation.
RgbImage yuvToRgb(const YuvFrame& frame, Range range) {
    const Matrix& m = matrixFor(range);
    RgbImage image(frame.width, frame.height);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const int64_t sample = frame.planeY()[static_cast<size_t>(y) * frame.width + x];
            // Limited-range 235 becomes (235 - 16) * 76309 = 16711671, which rounds to 255.
            // Samples below 16 go negative here and are clamped by toByte once chroma has been
            // added.
            const int64_t luma = (sample - (m.lumaOffset >> 16)) * m.lumaGain;
            const int32_t u = frame.u(x / 2, y / 2) - 128, v = frame.v(x / 2, y / 2) - 128;
            uint8_t* p = image.at(x, y);
            p[0] = toByte(luma + m.rv * v);
            p[1] = toByte(luma + m.gu * u + m.gv * v);
            p[2] = toByte(luma + m.bu * u);
        }
    return image;
}

namespace {

// Sample `offset` of pixel (x, y) of plane `p`, `pixel` samples a pixel and
// `bytes` bytes a sample, as 8 bits (16-bit samples shifted down by `shift`).
int32_t byteSample(const YuvFrame& f, int32_t p, int32_t x, int32_t y, int32_t pixel, int32_t offset,
                   int32_t bytes, int32_t shift) {
    // For interleaved chroma, pixel is 2 and offset picks U or V: V of chroma column 3 with 2-byte
    // samples starts (3 * 2 + 1) * 2 = 14 bytes into the row.
    const uint8_t* at = f.plane(p) + static_cast<size_t>(y) * f.rowBytes(p) +
                        (static_cast<size_t>(x) * pixel + offset) * bytes;
    if (bytes == 1) return *at;
    uint16_t v;
    // memcpy avoids an unaligned 16-bit read; the bytes are taken in the host's order.
    std::memcpy(&v, at, 2);
    // A 10-bit 940 shifted by 2 gives 235. The limit catches samples with bits set above the
    // tenth, which would otherwise exceed a byte.
    return std::min<int32_t>(v >> shift, 255);
}

struct YuvLayout {
    int32_t shiftX, shiftY;  // chroma subsampling
    // The shift is 2 where the 10 bits sit at the bottom of the 16-bit word and 8 for P010, where
    // they sit at the top.
    int32_t bytes, toEightBits;
    bool pairs;              // U, V interleaved in plane 1
};

// Returns false and leaves l alone for grey and RGB, but also for YUY2 and UYVY, so rgbOf has to
// unpack those before asking.
bool yuvLayoutOf(int32_t format, YuvLayout& l) {
    switch (format) {
    // One entry serves both, so rgbOf reads plane 1 as U and plane 2 as V whichever order the
    // format stores them in.
    case WRPC_FORMAT_I420: case WRPC_FORMAT_YV12: l = {1, 1, 1, 0, false}; return true;
    case WRPC_FORMAT_NV12: l = {1, 1, 1, 0, true}; return true;
    case WRPC_FORMAT_NV16: l = {1, 0, 1, 0, true}; return true;
    case WRPC_FORMAT_I422: l = {1, 0, 1, 0, false}; return true;
    case WRPC_FORMAT_I444: l = {0, 0, 1, 0, false}; return true;
    case WRPC_FORMAT_I420_10: l = {1, 1, 2, 2, false}; return true;
    case WRPC_FORMAT_I422_10: l = {1, 0, 2, 2, false}; return true;
    case WRPC_FORMAT_I444_10: l = {0, 0, 2, 2, false}; return true;
    case WRPC_FORMAT_P010: l = {1, 1, 2, 8, true}; return true;
    default: return false;
    }
}

// YUY2 and UYVY as I422: the packed pairs taken apart.
YuvFrame planarOfPacked(const YuvFrame& frame) {
    YuvFrame planar(frame.width, frame.height, int32_t{WRPC_FORMAT_I422});
    // YUY2 stores Y U Y V and UYVY stores U Y V Y, so luma and chroma swap between even and odd
    // bytes.
    const int32_t luma = frame.format == WRPC_FORMAT_YUY2 ? 0 : 1, chroma = 1 - luma;
    // Rounded up, so an odd last column still gets its chroma: width 5 has 3 pairs, and a source
    // row must hold all 12 bytes.
    const int32_t cw = (frame.width + 1) / 2;
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.bytes.data() + static_cast<size_t>(y) * frame.rowBytes(0);
        for (int32_t x = 0; x < frame.width; ++x)
            planar.plane(0)[static_cast<size_t>(y) * frame.width + x] = row[2 * x + luma];
        for (int32_t i = 0; i < cw; ++i) {
            planar.plane(1)[static_cast<size_t>(y) * cw + i] = row[4 * i + chroma];
            planar.plane(2)[static_cast<size_t>(y) * cw + i] = row[4 * i + chroma + 2];
        }
    }
    return planar;
}

}  // namespace

RgbImage rgbOf(const YuvFrame& frame, Range range) {
    if (frame.format == WRPC_FORMAT_I420 || frame.format == WRPC_FORMAT_NV12) return yuvToRgb(frame, range);
    // Recurses only once, because the unpacked frame is I422 and takes the planar path below.
    if (frame.format == WRPC_FORMAT_YUY2 || frame.format == WRPC_FORMAT_UYVY) return rgbOf(planarOfPacked(frame), range);
    RgbImage image(frame.width, frame.height);
    YuvLayout l{};
    if (yuvLayoutOf(frame.format, l)) {
        const Matrix& m = matrixFor(range);
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x) {
                const int32_t cx = x >> l.shiftX, cy = y >> l.shiftY;
                const int64_t sample = byteSample(frame, 0, x, y, 1, 0, l.bytes, l.toEightBits);
                const int32_t u = (l.pairs ? byteSample(frame, 1, cx, cy, 2, 0, l.bytes, l.toEightBits)
                                           : byteSample(frame, 1, cx, cy, 1, 0, l.bytes, l.toEightBits)) - 128;
                const int32_t v = (l.pairs ? byteSample(frame, 1, cx, cy, 2, 1, l.bytes, l.toEightBits)
                                           : byteSample(frame, 2, cx, cy, 1, 0, l.bytes, l.toEightBits)) - 128;
                const int64_t luma = (sample - (m.lumaOffset >> 16)) * m.lumaGain;
                uint8_t* p = image.at(x, y);
                p[0] = toByte(luma + m.rv * v);
                p[1] = toByte(luma + m.gu * u + m.gv * v);
                p[2] = toByte(luma + m.bu * u);
            }
        return image;
    }
    // Grey and RGB: the samples themselves, R, G, B from their places in the pixel.
    int32_t samples = 3, bytes = 1;
    // Position of R, G and B within a pixel. Grey points all three at sample 0, and alpha is
    // skipped by never being listed. A format without a case is read as three bytes in R, G, B
    // order.
    int32_t order[3] = {0, 1, 2};
    switch (frame.format) {
    case WRPC_FORMAT_GRAY8: samples = 1, order[1] = order[2] = 0; break;
    case WRPC_FORMAT_GRAY16: samples = 1, bytes = 2, order[1] = order[2] = 0; break;
    case WRPC_FORMAT_RGB48: bytes = 2; break;
    case WRPC_FORMAT_RGBA64: samples = 4, bytes = 2; break;
    case WRPC_FORMAT_RGBA: samples = 4; break;
    case WRPC_FORMAT_BGR24: order[0] = 2, order[2] = 0; break;
    case WRPC_FORMAT_BGRA: samples = 4, order[0] = 2, order[2] = 0; break;
    case WRPC_FORMAT_ARGB: samples = 4, order[0] = 1, order[1] = 2, order[2] = 3; break;
    case WRPC_FORMAT_ABGR: samples = 4, order[0] = 3, order[1] = 2, order[2] = 1; break;
    default: break;
    }
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            uint8_t* p = image.at(x, y);
            // The shift of 8 takes effect only for 16-bit samples (65535 becomes 255); byteSample
            // returns single bytes unshifted.
            for (int32_t c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(byteSample(frame, 0, x, y, samples, order[c], bytes, 8));
        }
    return image;
}

// Returns false, with out untouched, when the formats differ and the target is neither I420 nor
// NV12.
bool convertFrame(const YuvFrame& frame, int32_t format, Range range, YuvFrame& out) {
    if (frame.format == format) {
        out = frame;
        return true;
    }
    if (format != WRPC_FORMAT_I420 && format != WRPC_FORMAT_NV12) return false;
    // Both sides are 8-bit 4:2:0 here, so the samples need no trip through RGB, which would add
    // rounding, and range plays no part.
    if (frame.format == WRPC_FORMAT_I420 || frame.format == WRPC_FORMAT_NV12)
        out = toLayout(frame, layoutOfFormat(format));
    else
        out = rgbToYuv(rgbOf(frame, range), layoutOfFormat(format), range);
    return true;
}

}  // namespace wrp_cli
