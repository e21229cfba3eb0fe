// Every pixel format against a double-precision reference written from the
// formats' own descriptions: where each sample of a pixel lies, at which
// chroma site it is computed, what a miss shows. Then the properties that
// tie formats together (the channels of a packed pixel are independent
// grey planes, 16-bit nearest is 8-bit nearest in the top byte), every
// instruction-set level, and the format refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "camera_support.h"
#include "core/kernels_samples.h"
#include "core/kernels_sharp.h"
#include "lens/geometry.h"
#include "simd_levels.h"

namespace {

using camera_test::Frame;
using camera_test::half;
using camera_test::Request;

// One sample of a pixel: its plane, the subsampling of its grid, the bytes
// from one pixel of its row to the next, its byte within the pixel, and
// which fill value it shows (0..2: fillY, fillU, fillV; 3: opaque alpha).
struct Channel {
    int32_t plane, subX, subY, pixelBytes, offset, fill;
};

struct FormatCase {
    int32_t format;
    const char* name;
    int32_t sampleBytes;
    int32_t shift;     // bits below the value (P010's 10 bits sit in the top of 16)
    int32_t maxValue;  // of the value
    std::vector<Channel> channels;
};

const std::vector<FormatCase>& formatCases() {
    static const std::vector<FormatCase> cases = {
        {WRPC_FORMAT_I420, "I420", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 1}, {2, 1, 1, 1, 0, 2}}},
        {WRPC_FORMAT_YV12, "YV12", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 1}, {2, 1, 1, 1, 0, 2}}},
        {WRPC_FORMAT_NV12, "NV12", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 1, 2, 0, 1}, {1, 1, 1, 2, 1, 2}}},
        {WRPC_FORMAT_NV21, "NV21", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 1, 2, 0, 2}, {1, 1, 1, 2, 1, 1}}},
        {WRPC_FORMAT_NV16, "NV16", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 0, 2, 0, 1}, {1, 1, 0, 2, 1, 2}}},
        {WRPC_FORMAT_I422, "I422", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 1}, {2, 1, 0, 1, 0, 2}}},
        {WRPC_FORMAT_I444, "I444", 1, 0, 255, {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 1}, {2, 0, 0, 1, 0, 2}}},
        {WRPC_FORMAT_YUY2, "YUY2", 1, 0, 255, {{0, 0, 0, 2, 0, 0}, {0, 1, 0, 4, 1, 1}, {0, 1, 0, 4, 3, 2}}},
        {WRPC_FORMAT_UYVY, "UYVY", 1, 0, 255, {{0, 0, 0, 2, 1, 0}, {0, 1, 0, 4, 0, 1}, {0, 1, 0, 4, 2, 2}}},
        {WRPC_FORMAT_GRAY8, "GRAY8", 1, 0, 255, {{0, 0, 0, 1, 0, 0}}},
        {WRPC_FORMAT_RGB24, "RGB24", 1, 0, 255, {{0, 0, 0, 3, 0, 0}, {0, 0, 0, 3, 1, 1}, {0, 0, 0, 3, 2, 2}}},
        {WRPC_FORMAT_BGR24, "BGR24", 1, 0, 255, {{0, 0, 0, 3, 0, 2}, {0, 0, 0, 3, 1, 1}, {0, 0, 0, 3, 2, 0}}},
        {WRPC_FORMAT_RGBA,
         "RGBA",
         1,
         0,
         255,
         {{0, 0, 0, 4, 0, 0}, {0, 0, 0, 4, 1, 1}, {0, 0, 0, 4, 2, 2}, {0, 0, 0, 4, 3, 3}}},
        {WRPC_FORMAT_BGRA,
         "BGRA",
         1,
         0,
         255,
         {{0, 0, 0, 4, 0, 2}, {0, 0, 0, 4, 1, 1}, {0, 0, 0, 4, 2, 0}, {0, 0, 0, 4, 3, 3}}},
        {WRPC_FORMAT_ARGB,
         "ARGB",
         1,
         0,
         255,
         {{0, 0, 0, 4, 0, 3}, {0, 0, 0, 4, 1, 0}, {0, 0, 0, 4, 2, 1}, {0, 0, 0, 4, 3, 2}}},
        {WRPC_FORMAT_ABGR,
         "ABGR",
         1,
         0,
         255,
         {{0, 0, 0, 4, 0, 3}, {0, 0, 0, 4, 1, 2}, {0, 0, 0, 4, 2, 1}, {0, 0, 0, 4, 3, 0}}},
        {WRPC_FORMAT_P010, "P010", 2, 6, 1023, {{0, 0, 0, 2, 0, 0}, {1, 1, 1, 4, 0, 1}, {1, 1, 1, 4, 2, 2}}},
        {WRPC_FORMAT_I420_10,
         "I420_10",
         2,
         0,
         1023,
         {{0, 0, 0, 2, 0, 0}, {1, 1, 1, 2, 0, 1}, {2, 1, 1, 2, 0, 2}}},
        {WRPC_FORMAT_I422_10,
         "I422_10",
         2,
         0,
         1023,
         {{0, 0, 0, 2, 0, 0}, {1, 1, 0, 2, 0, 1}, {2, 1, 0, 2, 0, 2}}},
        {WRPC_FORMAT_I444_10,
         "I444_10",
         2,
         0,
         1023,
         {{0, 0, 0, 2, 0, 0}, {1, 0, 0, 2, 0, 1}, {2, 0, 0, 2, 0, 2}}},
        {WRPC_FORMAT_GRAY16, "GRAY16", 2, 0, 65535, {{0, 0, 0, 2, 0, 0}}},
        {WRPC_FORMAT_RGB48,
         "RGB48",
         2,
         0,
         65535,
         {{0, 0, 0, 6, 0, 0}, {0, 0, 0, 6, 2, 1}, {0, 0, 0, 6, 4, 2}}},
        {WRPC_FORMAT_RGBA64,
         "RGBA64",
         2,
         0,
         65535,
         {{0, 0, 0, 8, 0, 0}, {0, 0, 0, 8, 2, 1}, {0, 0, 0, 8, 4, 2}, {0, 0, 0, 8, 6, 3}}},
    };
    return cases;
}

uint32_t sampleAt(const uint8_t* p, int32_t bytes) {
    if (bytes == 1) return *p;
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Every sample of the frame a valid value of its format (16-bit samples
// masked to their 10 bits), the rest random.
void randomiseValues(Frame& frame, const FormatCase& f, uint32_t seed) {
    frame.randomise(seed);
    if (f.sampleBytes != 2 || f.maxValue == 65535) return;
    const uint16_t mask = static_cast<uint16_t>(f.maxValue << f.shift);
    for (int32_t p = 0; p < 3; ++p) {
        auto& plane = frame.plane(p);
        for (size_t i = 0; i + 1 < plane.size(); i += 2) {
            uint16_t v;
            std::memcpy(&v, &plane[i], 2);
            v &= mask;
            std::memcpy(&plane[i], &v, 2);
        }
    }
}

// The sharper kernels' reference: Keys's cubic or Lanczos-3 in double
// precision over the window about the position (rounded to the maps' 1/1024
// of a pixel), Lanczos's weights normalised, the result clamped to the
// format's range; within 1 of it. False where the window reaches past the
// plane or the image circle, where the bilinear reference applies.
template <typename Source>
bool checkSharp(const WRPCHandle& h, const FormatCase& f, const Channel& c, float px, float py, int32_t srcW,
                int32_t srcH, const Source& source, uint32_t got) {
    const auto& s = h.setup;
    const int32_t r = s.sharp.radius;
    const double gx = std::floor(px * 1024.0 + 0.5) / 1024.0 - 0.5;
    const double gy = std::floor(py * 1024.0 + 0.5) / 1024.0 - 0.5;
    const int32_t cx = int32_t(std::floor(gx)), cy = int32_t(std::floor(gy));
    const int32_t x0 = cx - r + 1, y0 = cy - r + 1, x1 = cx + r, y1 = cy + r;
    if (gx < 0 || gy < 0 || x0 < 0 || y0 < 0 || x1 >= srcW || y1 >= srcH) return false;
    const int32_t corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& k : corners) {
        const double sx = c.subX ? 0.5 : 1.0, sy = c.subY ? 0.5 : 1.0;
        const uint32_t inside = camera_test::samplesInsideCircle(h, sx, c.subX ? 0.25 : 0.0, sy, k[0], k[1]);
        if ((inside & 1u) == 0) return false;
    }
    const auto weight = [r](double d) {
        const double x = std::abs(d), pi = 3.14159265358979323846;
        if (r == 2)  // Keys, a = -0.5
            return x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1 : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0.0;
        return x < 1e-9 ? 1.0 : x < 3 ? 3 * std::sin(pi * x) * std::sin(pi * x / 3) / (pi * pi * x * x) : 0.0;
    };
    double wx[6], wy[6], sumX = 0, sumY = 0;
    for (int32_t i = 0; i < 2 * r; ++i) {
        sumX += wx[i] = weight(gx - (x0 + i));
        sumY += wy[i] = weight(gy - (y0 + i));
    }
    double want = 0;
    for (int32_t j = 0; j < 2 * r; ++j)
        for (int32_t i = 0; i < 2 * r; ++i)
            want += wx[i] / sumX * wy[j] / sumY * double(source(x0 + i, y0 + j) >> f.shift);
    want = std::min(std::max(want, 0.0), double(f.maxValue));
    EXPECT_LE(std::abs(double(got >> f.shift) - want), 1.0) << "sharp at " << px << "," << py;
    return true;
}

// The reference of one channel of a configured request: for each output
// sample the source position at its site, in the channel's plane; fill on a
// miss; the nearest sample exactly; or, bilinear, within 1 of the value in
// double precision with the position at the rule's 1/1024 of a pixel.
// Counts the samples compared in `compared`.
void checkChannel(const WRPCHandle& h, const Request& r, const FormatCase& f, const Channel& c,
                  int64_t& compared) {
    const auto& s = h.setup;
    const WRPCImage& in = r.src.image();
    const WRPCImage& out = r.dst.image();
    const int32_t width = c.subX ? half(s.dstWidth) : s.dstWidth;
    const int32_t rows = c.subY ? half(s.dstHeight) : s.dstHeight;
    const int32_t srcW = c.subX ? half(in.width) : in.width;
    const int32_t srcH = c.subY ? half(in.height) : in.height;
    const uint8_t* inPlane = camera_test::planeOf(in, c.plane) + c.offset;
    const uint8_t* outPlane = camera_test::planeOf(out, c.plane) + c.offset;
    const int32_t inStride = camera_test::strideOf(in, c.plane);
    const int32_t outStride = camera_test::strideOf(out, c.plane);
    const int32_t fills[] = {r.sampling.fillY, r.sampling.fillU, r.sampling.fillV, f.maxValue};
    const auto source = [&](int32_t x, int32_t y) {
        return sampleAt(inPlane + std::ptrdiff_t(y) * inStride + std::ptrdiff_t(x) * c.pixelBytes,
                        f.sampleBytes);
    };
    std::vector<float> X(width), Y(width);
    for (int32_t j = 0; j < rows; ++j) {
        // 4:2:x chroma on the left luma column of its pair; 4:2:0 chroma midway between its rows.
        const double centreY = c.subY ? 2.0 * j + 1.0 : j + 0.5;
        wrp::lens::sourcePositionsOfRow(s.geometry, centreY, 0.5, c.subX ? 2.0 : 1.0, width, X.data(),
                                        Y.data(), s.simd);
        for (int32_t i = 0; i < width; ++i) {
            const float px = c.subX ? X[i] * 0.5f + 0.25f : X[i];
            const float py = c.subY ? Y[i] * 0.5f : Y[i];
            const uint32_t got = sampleAt(
                outPlane + std::ptrdiff_t(j) * outStride + std::ptrdiff_t(i) * c.pixelBytes, f.sampleBytes);
            ++compared;
            if (!(px >= 0.0f && px < srcW && py >= 0.0f && py < srcH)) {
                ASSERT_EQ(got, uint32_t(fills[c.fill]) << f.shift) << "miss at " << i << "," << j;
                continue;
            }
            if (!s.bilinear) {
                ASSERT_EQ(got, source(int32_t(std::floor(px)), int32_t(std::floor(py)))) << i << "," << j;
                continue;
            }
            if (s.sharp.radius > 0) {
                if (checkSharp(h, f, c, px, py, srcW, srcH, source, got)) continue;
            }
            // The grid coordinate at 1/1024, the cell kept inside the plane.
            const auto axis = [](double position, int32_t size, int32_t& cell) {
                const double grid = std::max(std::floor(position * 1024.0 + 0.5) / 1024.0 - 0.5, 0.0);
                cell = std::min(int32_t(grid), size - 2);
                return std::min(grid - cell, 1.0);
            };
            int32_t cx, cy;
            const double fx = axis(px, srcW, cx), fy = axis(py, srcH, cy);
            const auto v = [&](int32_t x, int32_t y) { return double(source(x, y) >> f.shift); };
            const uint32_t inside = camera_test::samplesInsideCircle(
                h, c.subX ? 0.5 : 1.0, c.subX ? 0.25 : 0.0, c.subY ? 0.5 : 1.0, cx, cy);
            if (inside != 0xF) {
                // At the rim: a blend of the samples inside the circle (of all four when none is).
                double least = 1e9, most = -1e9;
                for (int32_t t = 0; t < 4; ++t)
                    if (inside == 0 || (inside >> t & 1) != 0) {
                        least = std::min(least, v(cx + (t & 1), cy + (t >> 1)));
                        most = std::max(most, v(cx + (t & 1), cy + (t >> 1)));
                    }
                ASSERT_GE(double(got >> f.shift), least - 1.0) << "rim " << i << "," << j;
                ASSERT_LE(double(got >> f.shift), most + 1.0) << "rim " << i << "," << j;
                continue;
            }
            const double want = (1 - fy) * ((1 - fx) * v(cx, cy) + fx * v(cx + 1, cy)) +
                                fy * ((1 - fx) * v(cx, cy + 1) + fx * v(cx + 1, cy + 1));
            ASSERT_LE(std::abs(double(got >> f.shift) - want), 1.0) << i << "," << j;
            if (f.shift != 0) {
                ASSERT_EQ(got & ((1u << f.shift) - 1), 0u);
            }
        }
    }
}

struct Scene {
    int32_t view;
    int32_t srcW, srcH, dstW, dstH;
    double fov;
};

// Odd and even sizes, every view kind, misses at the sides.
constexpr Scene kScenes[] = {
    {WRPC_VIEW_FLAT, 161, 99, 71, 41, 150},
    {WRPC_VIEW_EQUIRECT, 120, 90, 64, 31, 300},
    {WRPC_VIEW_CYLINDRICAL, 77, 77, 40, 40, 200},
};

}  // namespace

TEST(CameraFormats, EveryFormatMatchesItsReference) {
    for (const FormatCase& f : formatCases())
        for (int32_t interpolation :
             {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3})
            for (const Scene& scene : kScenes) {
                SCOPED_TRACE(testing::Message() << f.name << ", interp " << interpolation << ", view "
                                                << scene.view << ", " << scene.dstW << "x" << scene.dstH);
                Request r(f.format, scene.srcW, scene.srcH, scene.dstW, scene.dstH);
                randomiseValues(r.src, f, uint32_t(f.format));
                r.view.kind = scene.view;
                r.view.hfovDegrees = scene.fov;
                r.view.yawDegrees = 20;
                r.view.pitchDegrees = -10;
                r.lens.fovDegrees = 200;  // rays beyond 90 degrees see the picture too
                // Fill values apart from each other and from the samples' likely values.
                r.sampling = {interpolation, f.maxValue / 7, f.maxValue / 5, f.maxValue / 3, WRPC_ANTIALIAS_OFF};
                camera_test::Handle h(128, 128);
                ASSERT_EQ(r.configure(h.get()), WRPC_OK);
                ASSERT_EQ(r.correct(h.get()), WRPC_OK);
                for (const Channel& c : f.channels) {
                    SCOPED_TRACE(testing::Message() << "plane " << c.plane << " byte " << c.offset);
                    int64_t compared = 0;
                    checkChannel(*h, r, f, c, compared);
                    EXPECT_GT(compared, 0);
                    if (testing::Test::HasFatalFailure()) return;
                }
            }
}

namespace {

// One channel of a one-plane frame as a GRAY8 frame.
Frame channelAsGrey(const Frame& frame, int32_t pixelBytes, int32_t offset) {
    const WRPCImage& in = frame.image();
    Frame grey(WRPC_FORMAT_GRAY8, in.width, in.height);
    for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x)
            grey.y()[size_t(y) * grey.image().strideY + x] =
                frame.y()[size_t(y) * in.strideY + size_t(x) * pixelBytes + offset];
    return grey;
}

}  // namespace

// Each channel of a packed pixel is corrected as if it were a grey plane of
// its own: no channel leaks into another, nearest and bilinear, and the
// fill of each channel is its own.
TEST(CameraFormats, PackedChannelsAreIndependentGreyPlanes) {
    for (const int32_t format : {WRPC_FORMAT_BGR24, WRPC_FORMAT_RGBA, WRPC_FORMAT_ARGB})
        for (int32_t interpolation :
             {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3}) {
            const int32_t pixelBytes = format == WRPC_FORMAT_BGR24 ? 3 : 4;
            SCOPED_TRACE(testing::Message() << "format " << format << ", interp " << interpolation);
            Request r(format, 203, 151, 97, 63);
            r.view.hfovDegrees = 170;
            r.view.rollDegrees = 17;
            r.sampling = {interpolation, 10, 20, 30, WRPC_ANTIALIAS_OFF};
            camera_test::Handle h(128, 128);
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            ASSERT_EQ(r.correct(h.get()), WRPC_OK);
            for (int32_t offset = 0; offset < pixelBytes; ++offset) {
                Request g(WRPC_FORMAT_GRAY8, 203, 151, 97, 63);
                Frame grey = channelAsGrey(r.src, pixelBytes, offset);
                std::copy(grey.y().begin(), grey.y().end(), g.src.y().begin());
                g.lens = r.lens;
                g.view = r.view;
                // The fill this byte shows: R, G, B are fillY, fillU, fillV; alpha is opaque.
                const bool alpha =
                    format != WRPC_FORMAT_BGR24 && offset == (format == WRPC_FORMAT_ARGB ? 0 : 3);
                const int32_t rgbIndex = format == WRPC_FORMAT_BGR24  ? 2 - offset
                                         : format == WRPC_FORMAT_RGBA ? offset
                                                                      : offset - 1;
                const int32_t fills[] = {10, 20, 30};
                g.sampling = {interpolation, alpha ? 255 : fills[rgbIndex], 128, 128, WRPC_ANTIALIAS_OFF};
                camera_test::Handle gh(128, 128);
                ASSERT_EQ(g.configure(gh.get()), WRPC_OK);
                ASSERT_EQ(g.correct(gh.get()), WRPC_OK);
                const Frame out = channelAsGrey(r.dst, pixelBytes, offset);
                EXPECT_TRUE(out.y() == g.dst.y()) << "byte " << offset;
            }
        }
}

// 16-bit samples holding 8-bit values in their top byte come out, nearest,
// as the 8-bit format's samples in the top byte: grey and P010 against NV12.
TEST(CameraFormats, SixteenBitNearestIsEightBitInTheTopByte) {
    struct Pair {
        int32_t wide, narrow;
    };
    for (const Pair pair :
         {Pair{WRPC_FORMAT_GRAY16, WRPC_FORMAT_GRAY8}, Pair{WRPC_FORMAT_P010, WRPC_FORMAT_NV12}}) {
        SCOPED_TRACE(testing::Message() << "format " << pair.wide);
        Request narrow(pair.narrow, 151, 101, 77, 53);
        Request wide(pair.wide, 151, 101, 77, 53);
        narrow.view.hfovDegrees = wide.view.hfovDegrees = 160;
        narrow.sampling = {WRPC_INTERP_NEAREST, 16, 128, 128, WRPC_ANTIALIAS_OFF};
        // Fill in the wide format's units that puts the same byte on top.
        wide.sampling = pair.wide == WRPC_FORMAT_P010 ? WRPCSampling{WRPC_INTERP_NEAREST, 64, 512, 512, WRPC_ANTIALIAS_OFF}
                                                      : WRPCSampling{WRPC_INTERP_NEAREST, 16 << 8, 0, 0, WRPC_ANTIALIAS_OFF};
        for (int32_t p = 0; p < 2; ++p) {
            auto& from = narrow.src.plane(p);
            auto& to = wide.src.plane(p);
            ASSERT_EQ(to.size() == 0, from.size() == 0);
            const int32_t fromStride = camera_test::strideOf(narrow.src.image(), p);
            const int32_t toStride = camera_test::strideOf(wide.src.image(), p);
            for (size_t row = 0; from.size() != 0 && row * fromStride < from.size(); ++row)
                for (int32_t x = 0; x < fromStride && row * fromStride + x < from.size(); ++x) {
                    const uint16_t v = uint16_t(from[row * fromStride + x] << 8);
                    std::memcpy(&to[row * toStride + 2 * x], &v, 2);
                }
        }
        camera_test::Handle hn(128, 128), hw(128, 128);
        ASSERT_EQ(narrow.configure(hn.get()), WRPC_OK);
        ASSERT_EQ(wide.configure(hw.get()), WRPC_OK);
        ASSERT_EQ(narrow.correct(hn.get()), WRPC_OK);
        ASSERT_EQ(wide.correct(hw.get()), WRPC_OK);
        for (int32_t p = 0; p < 2; ++p) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&narrow.dst.image(), p, &rowBytes, &rows);
            const int32_t ns = camera_test::strideOf(narrow.dst.image(), p);
            const int32_t ws = camera_test::strideOf(wide.dst.image(), p);
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < rowBytes; ++x) {
                    uint16_t v;
                    std::memcpy(&v, &wide.dst.plane(p)[size_t(y) * ws + 2 * x], 2);
                    ASSERT_EQ(v, narrow.dst.plane(p)[size_t(y) * ns + x] << 8) << p << ": " << x << "," << y;
                }
        }
    }
}

// The maps built and the frames corrected at every level the machine has
// give the bytes of the plain level, for every format.
TEST(CameraFormats, EveryLevelGivesTheSameFrame) {
    for (const FormatCase& f : formatCases())
        for (int32_t interpolation :
             {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3}) {
            SCOPED_TRACE(testing::Message() << f.name << ", interp " << interpolation);
            Request r(f.format, 250, 170, 123, 77);
            randomiseValues(r.src, f, 3);
            r.view.hfovDegrees = 120;
            r.view.yawDegrees = 35;
            r.sampling.interpolation = interpolation;
            camera_test::Handle h(128, 128);
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            std::vector<Frame> outputs;
            for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                h.get()->setup.simd = level;
                ASSERT_EQ(WRPC_BuildRows(h.get(), 0, 77), WRPC_OK);
                ASSERT_EQ(r.correct(h.get()), WRPC_OK);
                outputs.push_back(r.dst);
            }
            for (size_t l = 1; l < outputs.size(); ++l)
                EXPECT_TRUE(outputs[l] == outputs[0])
                    << "level " << wrp_test::nameOf(wrp_test::levelsHere()[l]);
        }
}

// Defaults in each format's units; fills beyond the range, mode views of
// formats the modes do not serve and 4:4:4 sources of unequal strides are
// refused.
TEST(CameraFormats, RangesDefaultsAndRefusals) {
    struct Black {
        int32_t format, y, u, v;
    };
    for (const Black b : {Black{WRPC_FORMAT_I420, 16, 128, 128}, Black{WRPC_FORMAT_P010, 64, 512, 512},
                          Black{WRPC_FORMAT_I444_10, 64, 512, 512}, Black{WRPC_FORMAT_BGR24, 0, 0, 0},
                          Black{WRPC_FORMAT_GRAY16, 0, 0, 0}}) {
        WRPCSampling s{};
        ASSERT_EQ(WRPC_DefaultFormatSampling(&s, b.format), WRPC_OK);
        EXPECT_EQ(s.interpolation, WRPC_INTERP_NEAREST);
        EXPECT_EQ(s.fillY, b.y) << b.format;
        EXPECT_EQ(s.fillU, b.u) << b.format;
        EXPECT_EQ(s.fillV, b.v) << b.format;
    }
    WRPCSampling s{};
    EXPECT_EQ(WRPC_DefaultFormatSampling(&s, WRPC_FORMAT_COUNT), WRPC_ERR_FORMAT);
    EXPECT_EQ(WRPC_DefaultFormatSampling(nullptr, WRPC_FORMAT_I420), WRPC_ERR_NULL);

    struct Fill {
        int32_t format, value, status;
    };
    for (const Fill c :
         {Fill{WRPC_FORMAT_RGBA, 255, WRPC_OK}, Fill{WRPC_FORMAT_RGBA, 256, WRPC_ERR_SAMPLING},
          Fill{WRPC_FORMAT_P010, 1023, WRPC_OK}, Fill{WRPC_FORMAT_P010, 1024, WRPC_ERR_SAMPLING},
          Fill{WRPC_FORMAT_I420_10, 1024, WRPC_ERR_SAMPLING}, Fill{WRPC_FORMAT_GRAY16, 65535, WRPC_OK},
          Fill{WRPC_FORMAT_GRAY16, 65536, WRPC_ERR_SAMPLING}}) {
        Request r(c.format, 64, 48, 32, 32);
        r.sampling.fillV = c.value;
        camera_test::Handle h(64, 64);
        EXPECT_EQ(r.configure(h.get()), c.status) << c.format << " fill " << c.value;
    }

    for (int32_t format = 1; format < WRPC_FORMAT_COUNT; ++format) {
        Request r(format, 64, 48, 32, 32);
        ASSERT_EQ(WRPC_DefaultModeView(&r.view, 0, 64, 48), WRPC_OK);
        camera_test::Handle h(64, 64);
        const bool fourTwoZero = format <= WRPC_FORMAT_NV21;
        EXPECT_EQ(r.configure(h.get()), fourTwoZero ? WRPC_OK : WRPC_ERR_FORMAT) << format;
    }

    for (const int32_t format : {WRPC_FORMAT_I444, WRPC_FORMAT_I444_10}) {
        Request r(format, 64, 48, 32, 32);
        camera_test::Handle h(64, 64);
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        r.src.image().strideU = r.src.image().strideV = r.src.image().strideY + 2;
        EXPECT_EQ(r.configure(h.get()), WRPC_ERR_STRIDE) << format;
    }

    // Row bytes of the packed and 16-bit formats: odd widths round up to whole pairs.
    struct Row {
        int32_t format, width, plane, rowBytes, rows;
    };
    for (const Row c : {Row{WRPC_FORMAT_YUY2, 7, 0, 16, 5}, Row{WRPC_FORMAT_UYVY, 8, 1, 0, 0},
                        Row{WRPC_FORMAT_RGB24, 7, 0, 21, 5}, Row{WRPC_FORMAT_ABGR, 7, 0, 28, 5},
                        Row{WRPC_FORMAT_NV16, 7, 1, 8, 5}, Row{WRPC_FORMAT_I420_10, 7, 2, 8, 3},
                        Row{WRPC_FORMAT_P010, 7, 1, 16, 3}, Row{WRPC_FORMAT_I444_10, 7, 1, 14, 5}}) {
        WRPCImage image{};
        ASSERT_EQ(WRPC_DefaultImage(&image, c.format, c.width, 5), WRPC_OK);
        int32_t rowBytes = -1, rows = -1;
        ASSERT_EQ(WRPC_PlaneSize(&image, c.plane, &rowBytes, &rows), WRPC_OK);
        EXPECT_EQ(rowBytes, c.rowBytes) << c.format;
        EXPECT_EQ(rows, c.rows) << c.format;
        // A source stride a byte short of the row is refused.
        if (c.plane == 0) {
            Request r(c.format, c.width, 5, 4, 4);
            r.src.image().strideY = c.rowBytes - 1;
            camera_test::Handle h(8, 8);
            EXPECT_EQ(r.configure(h.get()), WRPC_ERR_STRIDE) << c.format;
        }
    }
}

// The sample kernels (spans, dense runs, the 8-bit plane and pair kernels
// they hand over to) give what their plain forms give, for every layout
// shape the formats have, on random maps with fill at the ends and in holes.
TEST(CameraFormats, SampleKernelsGiveWhatThePlainFormsGive) {
    struct Shape {
        const char* name;
        wrp::PixelSamples layout;
    };
    const Shape shapes[] = {
        {"byte plane", {1, 1, 1, {0}, {7}, 0}},
        {"byte pairs", {1, 2, 2, {0, 1}, {7, 9}, 0}},
        {"YUY2 luma", {1, 2, 1, {0}, {7}, 0}},
        {"UYVY luma", {1, 2, 1, {1}, {7}, 0}},
        {"YUY2 chroma", {1, 4, 2, {1, 3}, {7, 9}, 0}},
        {"UYVY chroma", {1, 4, 2, {0, 2}, {7, 9}, 0}},
        {"packed 3", {1, 3, 3, {2, 1, 0}, {1, 2, 3}, 0}},
        {"packed 4", {1, 4, 4, {0, 1, 2, 3}, {1, 2, 3, 255}, 0}},
        {"16-bit plane", {2, 2, 1, {0}, {4096}, 0}},
        {"P010 luma", {2, 2, 1, {0}, {64 << 6}, 6}},
        {"P010 pairs", {2, 4, 2, {0, 2}, {512 << 6, 100 << 6}, 6}},
    };
    std::mt19937 rng(17);
    const int32_t stride = 256, planeRows = 20;
    std::vector<uint8_t> in(size_t(stride) * planeRows);
    for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
    for (const Shape& shape : shapes)
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << shape.name << ", round " << round);
            const wrp::PixelSamples& l = shape.layout;
            const int32_t width = std::uniform_int_distribution<int32_t>(1, 60)(rng);
            const int32_t rows = std::uniform_int_distribution<int32_t>(1, 6)(rng);
            std::vector<int32_t> entries(size_t(width) * rows);
            std::vector<uint32_t> weights(entries.size());
            std::vector<wrp::RowSpan> spans(rows);
            std::uniform_int_distribution<int32_t> sx(0, (stride - 2 * l.pixelBytes) / l.pixelBytes);
            std::uniform_int_distribution<int32_t> sy(0, planeRows - 2);
            for (int32_t y = 0; y < rows; ++y) {
                const int32_t lead = std::uniform_int_distribution<int32_t>(0, width)(rng);
                const int32_t tail = std::uniform_int_distribution<int32_t>(lead, width)(rng);
                const bool holes = rng() % 3 == 0;
                for (int32_t x = 0; x < width; ++x) {
                    const bool fill = x < lead || x >= tail || (holes && rng() % 5 == 0);
                    entries[y * width + x] =
                        fill ? wrp::kFillEntry : sx(rng) * l.pixelBytes + sy(rng) * stride;
                    weights[y * width + x] = wrp::packBilinearWeights(rng() % 1025, rng() % 1025);
                }
                spans[y] = wrp::spanOfRow(&entries[y * width], width);
            }
            const int32_t outStride = width * l.pixelBytes + 5;
            std::vector<uint8_t> fast(size_t(outStride) * rows, 0xEE), plain(fast);
            const auto level = wrp_test::levelsHere()[size_t(round) % wrp_test::levelsHere().size()];
            // The plane's rows are the whole stride (entries reach any byte of it).
            const wrp::FillMapRows map{entries.data(), spans.data(), width,
                                       rows,           level,        {stride, stride, planeRows}};
            const wrp::BilinearMapRows bmap{entries.data(), weights.data(), spans.data(), width, rows, level};
            wrp::copySamplesNearest(map, l, in.data(), fast.data(), outStride);
            wrp::copySamplesNearestSampleBySample(map, l, in.data(), plain.data(), outStride);
            EXPECT_EQ(fast, plain) << "nearest";
            wrp::copySamplesBilinear(bmap, l, in.data(), stride, fast.data(), outStride);
            wrp::copySamplesBilinearSampleBySample(bmap, l, in.data(), stride, plain.data(), outStride);
            EXPECT_EQ(fast, plain) << "bilinear";
        }
}

// The sharper kernels on 8-bit layouts, whose vector forms weigh 16-bit
// columns of every byte of a pixel: within 1 of Keys's cubic or Lanczos-3 in
// double precision, the bytes of no other sample touched, and the same bytes
// at every level, on random samples and on the samples
// that drive the columns to their extremes (255 under the positive weights
// of a window, 0 under the negative, and the reverse: each kernel's signs,
// one window a period), with fill and bilinear entries between.
TEST(CameraFormats, SharpKernelsAtTheColumnsExtremes) {
    struct Shape {
        const char* name;
        wrp::PixelSamples layout;
    };
    const Shape shapes[] = {
        {"plane", {1, 1, 1, {0}, {7}, 0}},           {"pairs", {1, 2, 2, {0, 1}, {7, 9}, 0}},
        {"UYVY luma", {1, 2, 1, {1}, {7}, 0}},       {"YUY2 chroma", {1, 4, 2, {1, 3}, {7, 9}, 0}},
        {"RGBA", {1, 4, 4, {0, 1, 2, 3}, {1, 2, 3, 4}, 0}}, {"BGR24", {1, 3, 3, {2, 1, 0}, {1, 2, 3}, 0}},
    };
    const int32_t stride = 144, planeRows = 48;
    std::mt19937 rng(23);
    for (const wrp::SharpKind kind : {wrp::SharpKind::Cubic, wrp::SharpKind::Lanczos3})
        for (const Shape& shape : shapes)
            for (int32_t picture = 0; picture < 3; ++picture) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << ", " << shape.name << ", picture " << picture);
                const wrp::PixelSamples& layout = shape.layout;
                const int32_t pixelBytes = layout.pixelBytes;
                wrp::SharpKernel kernel;
                wrp::makeSharpKernel(kind, kernel);
                const int32_t r = kernel.radius, taps = 2 * r;
                // Cubic's signs - + + -, Lanczos's + - + + - +, from the window's first sample.
                const auto sign = [&](int32_t k) {
                    return r == 2 ? (k % 4 == 0 || k % 4 == 3 ? -1 : 1) : (k % 6 == 1 || k % 6 == 4 ? -1 : 1);
                };
                std::vector<uint8_t> in(size_t(stride) * planeRows);
                for (int32_t y = 0; y < planeRows; ++y)
                    for (int32_t x = 0; x < stride; ++x) {
                        const bool high = sign(x / pixelBytes) * sign(y) > 0;
                        in[size_t(y) * stride + x] = picture == 0             ? uint8_t(rng())
                                                     : (picture == 1) == high ? 255
                                                                              : 0;
                    }
                const int32_t width = 61, rows = 5;
                std::vector<int32_t> entries(size_t(width) * rows), cells(entries.size() * 2);
                std::vector<uint32_t> weights(entries.size());
                std::vector<wrp::RowSpan> spans(rows);
                // Windows that start on a period (the extremes) or anywhere inside the plane.
                const int32_t columns = stride / pixelBytes;
                for (size_t n = 0; n < entries.size(); ++n) {
                    int32_t cx = std::uniform_int_distribution<int32_t>(r - 1, columns - r - 1)(rng);
                    int32_t cy = std::uniform_int_distribution<int32_t>(r - 1, planeRows - r - 1)(rng);
                    if (picture != 0) {
                        cx = (cx - r + 1) / taps * taps + r - 1;
                        cy = (cy - r + 1) / taps * taps + r - 1;
                    }
                    cells[2 * n] = cx, cells[2 * n + 1] = cy;
                    const uint32_t roll = rng() % 16;
                    entries[n] = roll == 0 ? wrp::kFillEntry : cy * stride + cx * pixelBytes;
                    weights[n] = wrp::packBilinearWeights(rng() % 1024, rng() % 1024) |
                                 (roll == 1 ? wrp::kSharpBilinearMark : 0u);
                }
                for (int32_t y = 0; y < rows; ++y)
                    spans[y] = wrp::spanOfRow(&entries[size_t(y) * width], width);
                const int32_t outStride = width * pixelBytes + 3;
                std::vector<uint8_t> plain;
                for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                    std::vector<uint8_t> out(size_t(outStride) * rows, 0xEE);
                    const wrp::BilinearMapRows map{entries.data(), weights.data(), spans.data(),
                                                   width,          rows,           level};
                    wrp::copySamplesSharp(map, kernel, layout, 255, in.data(), stride, out.data(), outStride);
                    if (level == wrp::SimdLevel::C) {
                        plain = out;
                        continue;
                    }
                    EXPECT_EQ(out, plain) << "level " << wrp_test::nameOf(level);
                }
                const double pi = 3.14159265358979323846;
                const auto weight = [&](double d) {
                    const double x = std::abs(d);
                    if (r == 2)
                        return x < 1   ? 1.5 * x * x * x - 2.5 * x * x + 1
                               : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2
                                       : 0.0;
                    return x < 1e-9 ? 1.0
                           : x < 3  ? 3 * std::sin(pi * x) * std::sin(pi * x / 3) / (pi * pi * x * x)
                                    : 0.0;
                };
                for (size_t n = 0; n < entries.size(); ++n) {
                    if (entries[n] == wrp::kFillEntry || (weights[n] & wrp::kSharpBilinearMark) != 0)
                        continue;
                    const double tx = (weights[n] & 0xFFFF) / 1024.0, ty = (weights[n] >> 16) / 1024.0;
                    double wx[6], wy[6], sumX = 0, sumY = 0;
                    for (int32_t i = 0; i < taps; ++i) {
                        sumX += wx[i] = weight(tx - (i - r + 1));
                        sumY += wy[i] = weight(ty - (i - r + 1));
                    }
                    const size_t y = n / width, x = n % width;
                    for (int32_t b = 0; b < pixelBytes; ++b) {
                        const int32_t* offset = std::find(layout.offsets, layout.offsets + layout.count, b);
                        if (offset == layout.offsets + layout.count) {
                            ASSERT_EQ(plain[y * outStride + x * pixelBytes + b], 0xEE) << "byte " << b;
                            continue;
                        }
                        double want = 0;
                        for (int32_t j = 0; j < taps; ++j)
                            for (int32_t i = 0; i < taps; ++i)
                                want += wx[i] / sumX * wy[j] / sumY *
                                        in[size_t(cells[2 * n + 1] - r + 1 + j) * stride +
                                           size_t(cells[2 * n] - r + 1 + i) * pixelBytes + b];
                        want = std::min(std::max(want, 0.0), 255.0);
                        ASSERT_LE(std::abs(plain[y * outStride + x * pixelBytes + b] - want), 1.0)
                            << x << "," << y << " byte " << b;
                    }
                }
            }
}

// The positions WRPC_SourcePositions gives are those the maps hold: the
// nearest entry of each (fill for NaN), for a lens view and a mode view.
TEST(CameraFormats, SourcePositionsAreThoseOfTheMaps) {
    for (const bool modeView : {false, true}) {
        SCOPED_TRACE(modeView ? "mode view" : "lens view");
        Request r(WRPC_FORMAT_I420, 200, 150, 97, 61);
        r.view.hfovDegrees = 170;
        r.view.yawDegrees = 30;  // the right side looks beyond the lens
        if (modeView) {
            ASSERT_EQ(WRPC_DefaultModeView(&r.view, 13, 200, 150), WRPC_OK);
        }
        camera_test::Handle h(128, 128);
        std::vector<float> X(97), Y(97);
        EXPECT_EQ(WRPC_SourcePositions(h.get(), 0, X.data(), Y.data()), WRPC_ERR_NOT_CONFIGURED);
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        EXPECT_EQ(WRPC_SourcePositions(h.get(), 61, X.data(), Y.data()), WRPC_ERR_ROWS);
        EXPECT_EQ(WRPC_SourcePositions(h.get(), 0, nullptr, Y.data()), WRPC_ERR_NULL);
        const auto maps = camera_test::copyMaps(*h);
        int64_t fills = 0;
        for (int32_t row = 0; row < 61; ++row) {
            ASSERT_EQ(WRPC_SourcePositions(h.get(), row, X.data(), Y.data()), WRPC_OK);
            for (int32_t x = 0; x < 97; ++x) {
                const int32_t entry = maps.luma[size_t(row) * 97 + x];
                if (std::isnan(X[x])) {
                    ASSERT_EQ(entry, wrp::kFillEntry) << x << "," << row;
                    ++fills;
                    continue;
                }
                ASSERT_EQ(entry,
                          int32_t(std::floor(X[x])) + int32_t(std::floor(Y[x])) * r.src.image().strideY)
                    << x << "," << row;
            }
        }
        if (!modeView) {
            EXPECT_GT(fills, 0);
        }
    }
}
