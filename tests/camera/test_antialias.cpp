// Antialiasing that follows the footprint: the boxes the maps' build gives
// against the footprint rule worked in double precision from the point
// calls, the copy against a double-precision average of each box, every
// instruction-set level against the C form, and where it applies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "camera_support.h"
#include "core/footprint.h"
#include "simd_levels.h"

namespace {

using camera_test::Request;

// A shrinking view: a 600 x 600 fisheye to 160 x 120, 100 degrees wide,
// aimed off the axis so that the footprints turn and stretch.
Request shrinkingRequest(int32_t format, int32_t interpolation, int32_t antialias) {
    Request r(format, 600, 600, 160, 120);
    r.view.hfovDegrees = 100;
    r.view.yawDegrees = 25;
    r.view.pitchDegrees = -15;
    WRPC_DefaultFormatSampling(&r.sampling, format);
    r.sampling.interpolation = interpolation;
    r.sampling.antialias = antialias;
    return r;
}

// The footprint rule in double precision for output luma pixel (x, y), from
// the source points of its centre and its bottom edge's corners: the box's
// edges in the plane, in 1/64 of a pixel, or false where the view magnifies.
struct ExpectedBox {
    double x0, x1, y0, y1;  // in 1/64
};
bool expectedBox(const WRPCHandle* h, int32_t width, int32_t height, int32_t x, int32_t y, ExpectedBox& box,
                 double& extentX, double& extentY) {
    // The output's right and bottom edges are outside it for the point calls: a hair inside.
    const auto& s = h->setup;
    const double right = std::fmin(x + 1.0, s.dstWidth - 1e-9), bottom = std::fmin(y + 1.0, s.dstHeight - 1e-9);
    const double points[6] = {x + 0.5, y + 0.5, double(x), bottom, right, bottom};
    double source[6];
    if (WRPC_OutputToSource(h, points, 3, source) != WRPC_OK) return false;
    const double ax = source[4] - source[2], ay = source[5] - source[3];
    const double bx = source[4] + source[2] - 2 * source[0], by = source[5] + source[3] - 2 * source[1];
    extentX = std::sqrt(ax * ax + bx * bx), extentY = std::sqrt(ay * ay + by * by);
    if (!(extentX > 1 || extentY > 1)) return false;
    const auto edges = [](double centre, double e, int32_t size, double& from, double& to) {
        e = std::fmin(std::fmax(std::sqrt(std::fmax(e * e - 1, 0.0)), 1.0), 15.0);
        from = std::fmax(centre - e / 2, 0.0) * 64, to = std::fmin(centre + e / 2, double(size)) * 64;
    };
    edges(source[0], extentX, width, box.x0, box.x1);
    edges(source[1], extentY, height, box.y0, box.y1);
    return true;
}

}  // namespace

// Each luma box is the footprint of its pixel, as the rule in double
// precision gives it from the point calls (within a unit of 1/64 for the
// maps' float32 positions), and nearly every pixel of the view has one.
TEST(CameraAntialias, BoxesFollowTheFootprintOfTheirPixels) {
    Request r = shrinkingRequest(WRPC_FORMAT_GRAY8, WRPC_INTERP_BILINEAR, WRPC_ANTIALIAS_AUTO);
    camera_test::Handle h;
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    const auto& s = h.get()->setup;
    int64_t boxes = 0, compared = 0;
    for (int32_t y = 0; y < s.dstHeight; ++y)
        for (int32_t x = 0; x < s.dstWidth; ++x) {
            const wrp::FootprintBox& got = h.get()->footprints.luma[y * s.dstWidth + x];
            boxes += !wrp::isKernelFootprint(got);
            ExpectedBox want{};
            double ex = 0, ey = 0;
            const bool shrinks = expectedBox(h.get(), s.src.width, s.src.height, x, y, want, ex, ey);
            if (std::fabs(std::fmax(ex, ey) - 1.0) < 1e-3) continue;  // the threshold itself: either
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            ASSERT_EQ(!wrp::isKernelFootprint(got), shrinks);
            if (!shrinks) continue;
            const int32_t column = got.entry % s.src.strideY, row = got.entry / s.src.strideY;
            EXPECT_NEAR(column * 64 + got.left, want.x0, 1.0);
            EXPECT_NEAR(column * 64 + got.right, want.x1, 1.0);
            EXPECT_NEAR(row * 64 + got.top, want.y0, 1.0);
            EXPECT_NEAR(row * 64 + got.bottom, want.y1, 1.0);
            ++compared;
        }
    EXPECT_GT(boxes, int64_t(s.dstWidth) * s.dstHeight * 9 / 10);
    EXPECT_GT(compared, boxes * 9 / 10);
}

// The records the maps' build gives are the same at every instruction-set
// level (the box rule's vector form against its C form), luma and chroma,
// where the image circle's edge and the plane's edges are in view.
TEST(CameraAntialias, RecordsAreTheSameAtEveryLevel) {
    for (const double yawDegrees : {25.0, 60.0, 85.0}) {
        SCOPED_TRACE(testing::Message() << "yaw " << yawDegrees);
        Request r = shrinkingRequest(WRPC_FORMAT_I420, WRPC_INTERP_BILINEAR, WRPC_ANTIALIAS_ON);
        r.view.yawDegrees = yawDegrees;
        camera_test::Handle h;
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        const auto& s = h.get()->setup;
        const size_t luma = size_t(s.dstWidth) * s.dstHeight, chroma = luma / 4;
        const auto records = [&] {
            std::vector<wrp::FootprintBox> all(h.get()->footprints.luma, h.get()->footprints.luma + luma);
            all.insert(all.end(), h.get()->footprints.chroma, h.get()->footprints.chroma + chroma);
            return all;
        };
        h.get()->setup.simd = wrp::SimdLevel::C;
        ASSERT_EQ(WRPC_BuildRows(h.get(), 0, s.dstHeight), WRPC_OK);
        const std::vector<wrp::FootprintBox> reference = records();
        int64_t boxes = 0;
        for (const wrp::FootprintBox& box : reference) boxes += !wrp::isKernelFootprint(box);
        EXPECT_GT(boxes, int64_t(reference.size()) / 4);
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            SCOPED_TRACE(wrp_test::nameOf(level));
            h.get()->setup.simd = level;
            ASSERT_EQ(WRPC_BuildRows(h.get(), 0, s.dstHeight), WRPC_OK);
            const std::vector<wrp::FootprintBox> got = records();
            for (size_t n = 0; n < got.size(); ++n) {
                const wrp::FootprintBox &a = got[n], &b = reference[n];
                ASSERT_TRUE(a.entry == b.entry && a.left == b.left && a.right == b.right && a.top == b.top &&
                            a.bottom == b.bottom)
                    << "record " << n;
            }
        }
    }
}

// Windows are read as 16 samples a row from the box's first column: near a
// row's end they read into the next row, so a box there that reaches the
// plane's last row is the kernel's; at every level alike.
TEST(CameraAntialias, NoWindowPassesThePlanesEnd) {
    const wrp::PlaneLayout plane{64, 64, 64, 1};
    constexpr int32_t count = 21;  // the vector form's eight and a tail
    for (const float centreY : {61.7f, 50.0f}) {
        // Samples at X = 40.3 .. 60.3 whose boxes are 5 wide (a step down of
        // 5 across, one of 1 along the row) and 4.9 high (5 down).
        float X[count], Y[count], cornersX[count + 1], cornersY[count + 1];
        for (int32_t n = 0; n < count; ++n) X[n] = 40.3f + n, Y[n] = centreY;
        for (int32_t n = 0; n <= count; ++n) cornersX[n] = 42.3f + n, cornersY[n] = centreY + 2.5f;
        std::vector<wrp::FootprintBox> reference;
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            SCOPED_TRACE(wrp_test::nameOf(level));
            std::vector<wrp::FootprintBox> boxes(count);
            wrp::footprintBoxesOfRow(plane, nullptr, X, Y, cornersX, cornersY, count, boxes.data(), level);
            for (int32_t n = 0; n < count; ++n) {
                const wrp::FootprintBox& box = boxes[n];
                // The box's first column, 37 + n, past 48 from n = 12, in any row: its
                // window rows would pass their row's end.
                SCOPED_TRACE(testing::Message() << "sample " << n << ", centre row " << centreY);
                if (n >= 12) {
                    EXPECT_TRUE(wrp::isKernelFootprint(box));
                    continue;
                }
                ASSERT_FALSE(wrp::isKernelFootprint(box));
                EXPECT_EQ(box.entry % 64, 37 + n);
                EXPECT_EQ(box.entry % 64 * 64 + int32_t(box.left), int32_t((X[n] - 2.5f) * 64 + 0.5f));
                EXPECT_EQ(box.right - box.left, 320u);
            }
            if (reference.empty()) reference = boxes;
            for (int32_t n = 0; n < count; ++n)
                EXPECT_TRUE(boxes[n].entry == reference[n].entry && boxes[n].left == reference[n].left &&
                            boxes[n].right == reference[n].right && boxes[n].top == reference[n].top &&
                            boxes[n].bottom == reference[n].bottom);
        }
    }
}

// Every sample whose record is a box is the box's average in double
// precision (within 1), in every plane of formats of every kind of pixel,
// at every instruction-set level, which all give the C form's bytes; the
// other samples are the kernel's, as without antialiasing.
TEST(CameraAntialias, EverySampleIsItsBoxAverageAtEveryLevel) {
    for (int32_t format : {WRPC_FORMAT_I420, WRPC_FORMAT_NV12, WRPC_FORMAT_YUY2, WRPC_FORMAT_RGB24,
                           WRPC_FORMAT_P010, WRPC_FORMAT_I444_10}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Request r = shrinkingRequest(format, WRPC_INTERP_BILINEAR, WRPC_ANTIALIAS_ON);
        r.view.yawDegrees = 60;  // the circle's edge in view: kernel samples and fill too
        r.src.randomise(7);
        Request plain = r;
        plain.sampling.antialias = WRPC_ANTIALIAS_OFF;
        camera_test::Handle h, off;
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        ASSERT_EQ(plain.configure(off.get()), WRPC_OK);
        ASSERT_EQ(plain.correct(off.get()), WRPC_OK);
        h.get()->setup.simd = wrp::SimdLevel::C;
        ASSERT_EQ(r.correct(h.get()), WRPC_OK);
        const camera_test::Frame reference = r.dst;

        const auto& s = h.get()->setup;
        const auto& f = *s.layout;
        int64_t boxes = 0, kernels = 0;
        for (int32_t p = 0; p < f.passCount; ++p) {
            const auto& pass = f.passes[p];
            const wrp::PixelSamples samples = wrp::camera::pixelSamplesOf(f, pass, s.fill);
            const auto grid = wrp::camera::gridSize(f, pass.chromaGrid, s.dstWidth, s.dstHeight);
            const wrp::FootprintBox* records = pass.chromaGrid ? h.get()->footprints.chroma : h.get()->footprints.luma;
            const int32_t inStride = camera_test::strideOf(r.src.image(), pass.plane);
            const int32_t outStride = camera_test::strideOf(r.dst.image(), pass.plane);
            for (int32_t j = 0; j < grid.height; ++j)
                for (int32_t i = 0; i < grid.width; ++i) {
                    const wrp::FootprintBox& box = records[j * grid.width + i];
                    const size_t at = size_t(j) * outStride + size_t(i) * samples.pixelBytes;
                    for (int32_t c = 0; c < samples.count; ++c) {
                        const size_t sampleAt = at + size_t(samples.offsets[c]);
                        const auto value = [&](const camera_test::Frame& frame) {
                            const auto& plane = frame.plane(pass.plane);
                            return samples.sampleBytes == 1 ? double(plane[sampleAt])
                                                            : double((plane[sampleAt] | plane[sampleAt + 1] << 8) >>
                                                                     samples.valueShift);
                        };
                        if (wrp::isKernelFootprint(box)) {
                            ++kernels;
                            ASSERT_EQ(value(r.dst), value(plain.dst)) << "kernel sample " << i << ", " << j;
                            continue;
                        }
                        ++boxes;
                        const double want = wrp::footprintAverage(
                            box, samples, c, camera_test::planeOf(r.src.image(), pass.plane), inStride);
                        ASSERT_NEAR(value(r.dst), want, 1.0) << "plane " << pass.plane << ", sample " << i << ", " << j;
                    }
                }
        }
        EXPECT_GT(boxes, kernels / 4);
        EXPECT_GT(kernels, 0);
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            SCOPED_TRACE(wrp_test::nameOf(level));
            h.get()->setup.simd = level;
            ASSERT_EQ(r.correct(h.get()), WRPC_OK);
            EXPECT_TRUE(r.dst == reference);
        }
    }
}

// The windows at the plane's edges, boxes of more than 8 rows up to the
// largest, and a plane too narrow for whole window rows (the C form there): each box its average, the
// levels the C form's bytes; the source's planes end against an
// inaccessible page, so a read past them faults.
TEST(CameraAntialias, BoxesAtThePlanesEdgesAndNarrowPlanes) {
    for (int32_t side : {600, 24})
        for (int32_t format : {WRPC_FORMAT_GRAY8, WRPC_FORMAT_I420}) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", format " << format);
            // 600: boxes of 15 pixels (the largest) at the centre, of 9 and more beside it.
            const int32_t out = side == 600 ? 60 : 8;
            Request r(format, side, side, out, out);
            r.lens.fovDegrees = 200;  // the circle reaches past the frame: boxes meet its edges
            r.lens.radius = side * 0.75;
            r.view.kind = WRPC_VIEW_EQUIRECT;
            r.view.hfovDegrees = 200;
            r.view.vfovDegrees = 180;
            WRPC_DefaultFormatSampling(&r.sampling, format);
            r.sampling.interpolation = WRPC_INTERP_BILINEAR;
            r.src.randomise(3);
            camera_test::Handle h;
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            ASSERT_TRUE(h.get()->setup.footprints);
            h.get()->setup.simd = wrp::SimdLevel::C;
            ASSERT_EQ(r.correct(h.get()), WRPC_OK);
            const camera_test::Frame reference = r.dst;
            const auto& s = h.get()->setup;
            int64_t atEdge = 0, tall = 0;
            for (int32_t n = 0; n < s.dstWidth * s.dstHeight; ++n) {
                const wrp::FootprintBox& box = h.get()->footprints.luma[n];
                if (wrp::isKernelFootprint(box)) continue;
                const int32_t column = box.entry % r.src.image().strideY, row = box.entry / r.src.image().strideY;
                atEdge += column * 64 + box.left == 0 || column * 64 + box.right == side * 64 ||
                          row * 64 + box.top == 0 || row * 64 + box.bottom == side * 64;
                tall += box.bottom - box.top > 8 * 64;
                // Windows are read as 16 samples a row: none passes its row's end (the
                // gap before the next row may be unmapped).
                EXPECT_FALSE(side >= 16 && column > side - 16) << "record " << n;
                const wrp::PixelSamples samples{1, 1, 1, {0}, {0}, 0};
                EXPECT_NEAR(r.dst.y()[size_t(n / s.dstWidth) * r.dst.image().strideY + n % s.dstWidth],
                            wrp::footprintAverage(box, samples, 0, r.src.image().planeY, r.src.image().strideY), 1.0);
            }
            EXPECT_GT(atEdge, 0);
            if (side == 600) {
                EXPECT_GT(tall, 0);
            }
            for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                h.get()->setup.simd = level;
                ASSERT_EQ(r.correct(h.get()), WRPC_OK);
                EXPECT_TRUE(r.dst == reference) << wrp_test::nameOf(level);
            }
        }
}

// Where it applies: auto antialiases bilinear and the sharper kernels, not
// nearest; a view that magnifies keeps the kernel's bytes; bands built and
// corrected apart give the whole frame's bytes.
TEST(CameraAntialias, AppliesWhereTheViewShrinks) {
    const auto output = [](Request& r) {
        camera_test::Handle h;
        EXPECT_EQ(r.configure(h.get()), WRPC_OK);
        EXPECT_EQ(r.correct(h.get()), WRPC_OK);
        return r.dst;
    };
    for (int32_t interpolation :
         {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3}) {
        SCOPED_TRACE(testing::Message() << "interp " << interpolation);
        Request automatic = shrinkingRequest(WRPC_FORMAT_I420, interpolation, WRPC_ANTIALIAS_AUTO);
        Request off = automatic, on = automatic;
        off.sampling.antialias = WRPC_ANTIALIAS_OFF;
        on.sampling.antialias = WRPC_ANTIALIAS_ON;
        const camera_test::Frame a = output(automatic), b = output(off), c = output(on);
        EXPECT_EQ(a == b, interpolation == WRPC_INTERP_NEAREST);
        EXPECT_FALSE(b == c);
        // Magnifying: 90 degrees of a 600 x 600 fisheye at 480 x 360.
        Request magnified(WRPC_FORMAT_I420, 600, 600, 480, 360);
        magnified.sampling.interpolation = interpolation;
        magnified.sampling.antialias = WRPC_ANTIALIAS_ON;
        const camera_test::Frame antialiased = output(magnified);
        magnified.sampling.antialias = WRPC_ANTIALIAS_OFF;
        EXPECT_TRUE(antialiased == output(magnified));
    }
    Request whole = shrinkingRequest(WRPC_FORMAT_NV12, WRPC_INTERP_BILINEAR, WRPC_ANTIALIAS_ON);
    Request banded = whole;
    camera_test::Handle h;
    ASSERT_EQ(banded.prepare(h.get()), WRPC_OK);
    for (int32_t band = 0; band < 3; ++band) {
        int32_t first = 0, rows = 0;
        ASSERT_EQ(WRPC_BandRows(whole.dst.image().height, 3, band, &first, &rows), WRPC_OK);
        ASSERT_EQ(WRPC_BuildRows(h.get(), first, rows), WRPC_OK);
    }
    for (int32_t band = 0; band < 4; ++band) {
        int32_t first = 0, rows = 0;
        ASSERT_EQ(WRPC_BandRows(whole.dst.image().height, 4, band, &first, &rows), WRPC_OK);
        ASSERT_EQ(WRPC_CorrectRows(h.get(), &banded.src.image(), &banded.dst.image(), first, rows), WRPC_OK);
    }
    EXPECT_TRUE(banded.dst == output(whole));
}

// Refusals: values outside the three, and antialiasing asked of a mode view
// (auto is off there); a refusal leaves the handle as it was.
TEST(CameraAntialias, RefusesWhatItCannotDo) {
    Request r = shrinkingRequest(WRPC_FORMAT_I420, WRPC_INTERP_BILINEAR, WRPC_ANTIALIAS_ON);
    camera_test::Handle h;
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    for (int32_t antialias : {-1, 3}) {
        Request bad = r;
        bad.sampling.antialias = antialias;
        EXPECT_EQ(bad.configure(h.get()), WRPC_ERR_SAMPLING) << antialias;
    }
    EXPECT_TRUE(h.get()->setup.footprints);
    Request mode = r;
    WRPC_DefaultModeView(&mode.view, 12, 600, 600);
    mode.sampling.interpolation = WRPC_INTERP_NEAREST;
    EXPECT_EQ(mode.configure(h.get()), WRPC_ERR_SAMPLING);
    mode.sampling.antialias = WRPC_ANTIALIAS_AUTO;
    EXPECT_EQ(mode.configure(h.get()), WRPC_OK);
    EXPECT_FALSE(h.get()->setup.footprints);
}
