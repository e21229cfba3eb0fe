// Perspective views (modes 12-17): the camera's orientation, worked pixels,
// the relations between the modes, the rays without a finite position, the
// refusal of invalid views, and entry-for-entry agreement with the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "maps/virtual_camera.h"
#include "reference_virtual_camera.h"
#include "source_probes.h"
#include "support.h"

using wrp_test::Handle;
using wrp_test::SourcePos;

namespace {

// Where the camera looks; -1 keeps a parameter's default.
struct Aim {
    float viewXPercent = -1.0f, viewYPercent = -1.0f;
    float tiltDegrees = -1.0f, panDegrees = -1.0f;
    int32_t zoomPercent = -1;
};

wrp_test::Config aimedConfig(const Aim& aim, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH) {
    wrp_test::Config config{srcW, srcH, dstW, dstH};
    config.zoomPercent = aim.zoomPercent;
    config.viewXPercent = aim.viewXPercent;
    config.viewYPercent = aim.viewYPercent;
    config.tiltDegrees = aim.tiltDegrees;
    config.panDegrees = aim.panDegrees;
    return config;
}

WRPCorrectionInfo aimedInfo(const Aim& aim, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH,
                            int32_t format = WRP_FORMAT_PLANAR_A) {
    return aimedConfig(aim, srcW, srcH, dstW, dstH).info(format);
}

std::string describe(int32_t mode, const Aim& aim) {
    return "mode " + std::to_string(mode) + " view (" + std::to_string(aim.viewXPercent) + ", " +
           std::to_string(aim.viewYPercent) + ") angles (" + std::to_string(aim.tiltDegrees) + ", " +
           std::to_string(aim.panDegrees) + ") zoom " + std::to_string(aim.zoomPercent);
}

const int32_t kAllModes[] = {12, 13, 14, 15, 16, 17};

using wrp::VirtualCameraGeometry;

// Modes 12-14 aim at a view point, 15-17 by angles, one mode per geometry.
VirtualCameraGeometry geometryOfMode(int32_t mode) {
    const VirtualCameraGeometry geometries[] = {VirtualCameraGeometry::PanTilt, VirtualCameraGeometry::Outward,
                                              VirtualCameraGeometry::Inward};
    return geometries[(mode - 12) % 3];
}

}  // namespace

TEST(VirtualCamera, OrientationOfAViewPoint) {
    const float belowOne = std::nextafter(1.0f, 0.0f);  // 0.99999994
    const struct {
        float viewX, viewY;
        int32_t mode;
        wrp::VirtualCameraOrientation expected;
    } cases[] = {
        // The defaults; 0.19999999 is the float32 just below 0.2.
        {0.4f, 0.5f, 12, {0.9797959f, -0.19999999f, 1.0f, 0.0f}},
        {0.4f, 0.5f, 13, {0.0f, 1.0f, 0.9797959f, 0.19999999f}},
        {0.4f, 0.5f, 14, {0.0f, 1.0f, 0.9797959f, 0.19999999f}},
        {0.5f, 0.5f, 12, {1.0f, 0.0f, 1.0f, 0.0f}},
        {0.5f, 0.5f, 13, {1.0f, 0.0f, 1.0f, 0.0f}},
        {0.5f, 0.5f, 14, {1.0f, 0.0f, 1.0f, 0.0f}},
        // d = 0.30000001192; 0.5 - viewX stays unrounded in double, so the
        // pan sine is 0.99999994, not the 1.0 that a float32 difference gives.
        {0.2f, 0.5f, 13, {0.0f, belowOne, 0.8f, 0.6f}},
    };
    for (const auto& c : cases) {
        const std::optional<wrp::VirtualCameraOrientation> o =
            wrp::orientationOfViewPoint(c.viewX, c.viewY, geometryOfMode(c.mode));
        ASSERT_TRUE(o.has_value()) << c.viewX << ", " << c.viewY << " mode " << c.mode;
        EXPECT_EQ(o->cosPan, c.expected.cosPan) << c.viewX << ", " << c.viewY << " mode " << c.mode;
        EXPECT_EQ(o->sinPan, c.expected.sinPan) << c.viewX << ", " << c.viewY << " mode " << c.mode;
        EXPECT_EQ(o->cosTilt, c.expected.cosTilt) << c.viewX << ", " << c.viewY << " mode " << c.mode;
        EXPECT_EQ(o->sinTilt, c.expected.sinTilt) << c.viewX << ", " << c.viewY << " mode " << c.mode;
    }
}

// Source and output both 640 x 480.
TEST(VirtualCamera, WorkedPixels) {
    const Aim defaults;
    const Aim angles4030{-1.0f, -1.0f, 40.0f, 30.0f};
    const Aim quarterTurn{-1.0f, -1.0f, 0.0f, 90.0f};
    auto at = [](const Aim& aim) { return aimedConfig(aim, 640, 480, 640, 480); };
    wrp_test::expectWorkedExamples({
        {"defaults", {12}, at(defaults),
         {{320, 240, {256, 240}}, {320, 0, {263, 128}}, {0, 240, {117, 240}}, {0, 0, {136, 138}}}},
        {"defaults", {13}, at(defaults),
         {{320, 240, {256, 240}}, {320, 0, {117, 240}}, {0, 240, {263, 351}}, {0, 0, {136, 341}}}},
        {"defaults", {14}, at(defaults),
         {{320, 240, {256, 240}}, {320, 0, {409, 240}}, {0, 240, {263, 128}}, {0, 0, {401, 138}}}},
        // With both angles 0 the three geometries look straight ahead alike.
        {"defaults", {15, 16, 17}, at(defaults),
         {{320, 240, {320, 240}}, {320, 0, {320, 128}}, {0, 240, {170, 240}}, {0, 0, {184, 138}},
          {639, 479, {454, 341}}}},
        {"tilt 40, pan 30", {15}, at(angles4030),
         {{320, 240, {442, 394}}, {320, 0, {476, 290}}, {0, 240, {299, 376}}, {0, 0, {344, 286}},
          {639, 479, {491, 441}}}},
        {"tilt 40, pan 30", {16}, at(angles4030),
         {{320, 240, {217, 106}}, {320, 0, {171, 47}}, {0, 240, {99, 177}}, {0, 0, {68, 116}},
          {639, 479, {405, 149}}}},
        {"tilt 40, pan 30", {17}, at(angles4030),
         {{320, 240, {217, 373}}, {320, 0, {286, 284}}, {0, 240, {99, 302}}, {0, 0, {172, 229}},
          {639, 479, {302, 464}}}},
        // Mode 15's centre looks 90 degrees off the axis and lands at X = 640.
        {"pan 90", {15}, at(quarterTurn), {{320, 240, {-1, -1}}, {320, 0, {603, 128}}}},
        {"pan 90", {16}, at(quarterTurn), {{320, 0, {170, 240}}, {0, 240, {320, 351}}}},
        {"pan 90", {17}, at(quarterTurn), {{320, 0, {469, 240}}}},
    });
}

// The output's centre samples the view point, and the output stands the right
// way up: mode 12 with its top toward the source's top, mode 13 away from the
// fisheye centre, mode 14 toward it. Checked off the horizontal midline,
// where the defaults cannot tell an upside-down tilt.
TEST(VirtualCamera, ViewPointAtTheCentreAndTheRightWayUp) {
    const struct {
        float viewXPercent, viewYPercent;
    } views[] = {{30, 70}, {65, 25}, {50, 20}, {80, 55}};
    for (const auto& view : views) {
        for (int32_t mode : {12, 13, 14}) {
            const Aim aim{view.viewXPercent, view.viewYPercent};
            Handle h(640, 480);
            ASSERT_EQ(h.init(mode, aimedInfo(aim, 640, 480, 640, 480)), WRP_OK) << describe(mode, aim);
            const double viewX = 6.4 * view.viewXPercent, viewY = 4.8 * view.viewYPercent;
            const SourcePos centre = wrp_test::sourcePosOf(h.luma(320, 240), 640);
            EXPECT_NEAR(centre.sx, viewX, 1.0) << describe(mode, aim);
            EXPECT_NEAR(centre.sy, viewY, 1.0) << describe(mode, aim);

            const SourcePos top = wrp_test::sourcePosOf(h.luma(320, 0), 640), bottom = wrp_test::sourcePosOf(h.luma(320, 479), 640);
            if (mode == 12) {
                EXPECT_LT(top.sy, bottom.sy) << describe(mode, aim);
            } else {
                // Distance along the line from the fisheye centre to the view point.
                auto outward = [&](SourcePos p) {
                    return (p.sx - 320.0) * (viewX - 320.0) / 6.4 + (p.sy - 240.0) * (viewY - 240.0) / 4.8;
                };
                const bool topAway = outward(top) > outward(bottom);
                EXPECT_EQ(topAway, mode == 13) << describe(mode, aim);
            }
        }
    }
}

TEST(VirtualCamera, Mode17IsMode16WithBothAnglesNegated) {
    const struct {
        float tilt, pan;
    } angles[] = {{40, 30}, {-25, 170}, {89.5f, -300}, {0, 90}, {130, 45}, {-1.5f, 2}, {12.25f, 0}};
    for (const auto& a : angles) {
        for (int32_t format : {1, 3}) {
            const Aim aim17{-1.0f, -1.0f, a.tilt, a.pan}, aim16{-1.0f, -1.0f, -a.tilt, -a.pan};
            Handle h17(97, 63), h16(97, 63);
            ASSERT_EQ(h17.init(17, aimedInfo(aim17, 320, 240, 97, 63, format)), WRP_OK);
            ASSERT_EQ(h16.init(16, aimedInfo(aim16, 320, 240, 97, 63, format)), WRP_OK);
            EXPECT_EQ(h17.lumaMap(), h16.lumaMap()) << describe(17, aim17) << " format " << format;
            EXPECT_EQ(h17.chromaMap(), h16.chromaMap()) << describe(17, aim17) << " format " << format;
        }
    }
}

// Closer than 0.001 to the centre, modes 13 and 14 both look straight ahead
// and agree; a little farther out they turn the picture opposite ways.
TEST(VirtualCamera, Modes13And14AgreeOnlyNearTheCentre) {
    const struct {
        float viewXPercent, viewYPercent;
        bool identical;
    } views[] = {{50, 50, true}, {50.05f, 49.95f, true}, {49.93f, 50, true}, {50.2f, 50, false}};
    for (const auto& view : views) {
        const Aim aim{view.viewXPercent, view.viewYPercent};
        Handle h13(101, 75), h14(101, 75);
        ASSERT_EQ(h13.init(13, aimedInfo(aim, 200, 150, 101, 75)), WRP_OK);
        ASSERT_EQ(h14.init(14, aimedInfo(aim, 200, 150, 101, 75)), WRP_OK);
        EXPECT_EQ(h13.lumaMap() == h14.lumaMap(), view.identical) << describe(13, aim);
        EXPECT_EQ(h13.chromaMap() == h14.chromaMap(), view.identical) << describe(13, aim);
    }
}

// With zoom 0 the ray of the centre pixel has length 0: its position is not a
// number and stores offset 0. Halves 33 and 25 are odd, so the centre pixel
// is the bottom-right one of its chroma block.
TEST(VirtualCamera, ZeroZoomCentreStoresOffsetZeroNeighboursDoNot) {
    for (int32_t mode : kAllModes) {
        Aim aim;
        aim.zoomPercent = 0;
        Handle h(66, 50);
        ASSERT_EQ(h.init(mode, aimedInfo(aim, 640, 480, 66, 50)), WRP_OK) << describe(mode, aim);
        EXPECT_EQ(h.luma(33, 25), 0) << describe(mode, aim);
        EXPECT_EQ(h.chroma(16, 12), 0) << describe(mode, aim);
        for (const auto& n : {SourcePos{32, 25}, SourcePos{34, 25}, SourcePos{33, 24}, SourcePos{33, 26}})
            EXPECT_NE(h.luma(n.sx, n.sy), 0) << describe(mode, aim) << " neighbour (" << n.sx << ", " << n.sy << ")";
    }
}

// 0.98 in float32 lies just above 0.98, so its distance from the centre
// exceeds 0.48; 0.02 lies just below and passes. Near the limit the modes
// differ: mode 12 forms the distance in float32, modes 13 and 14 in double.
TEST(VirtualCamera, ViewValidity) {
    const struct {
        float viewXPercent, viewYPercent;
        int32_t mode12, modes13And14;
    } views[] = {
        {98, 50, WRP_ERR_INVALID_VIEW, WRP_ERR_INVALID_VIEW},
        {2, 50, WRP_OK, WRP_OK},
        {50, 98, WRP_ERR_INVALID_VIEW, WRP_ERR_INVALID_VIEW},
        {50, 2, WRP_OK, WRP_OK},
        {84, 84, WRP_ERR_INVALID_VIEW, WRP_ERR_INVALID_VIEW},
        {83.9f, 83.9f, WRP_OK, WRP_OK},
        {9.24f, 24.65f, WRP_OK, WRP_ERR_INVALID_VIEW},  // 0.47999999 in float32, 0.48000002 in double
        {2, 49.99f, WRP_ERR_INVALID_VIEW, WRP_ERR_INVALID_VIEW},  // the float32 sum of squares rounds up
    };
    for (const auto& view : views) {
        for (int32_t mode : {12, 13, 14}) {
            const Aim aim{view.viewXPercent, view.viewYPercent};
            Handle h(64, 48);
            EXPECT_EQ(h.init(mode, aimedInfo(aim, 640, 480, 64, 48)), mode == 12 ? view.mode12 : view.modes13And14)
                << describe(mode, aim);
        }
    }
}

// Positions are scaled by the output's size: a smaller source keeps the
// entries that fall inside it and stores offset 0 for the rest.
TEST(VirtualCamera, SourceSmallerThanTheOutput) {
    const Aim aims[] = {Aim{}, Aim{45, 45, 40, 30}};
    for (int32_t mode : kAllModes) {
        for (const Aim& aim : aims) {
            Handle full(640, 480), cropped(640, 480);
            ASSERT_EQ(full.init(mode, aimedInfo(aim, 640, 480, 640, 480)), WRP_OK);
            WRPCorrectionInfo info = aimedInfo(aim, 400, 300, 640, 480);
            info.src.strideY = 640;
            ASSERT_EQ(cropped.init(mode, info), WRP_OK);
            const std::vector<int32_t> fullMap = full.lumaMap(), croppedMap = cropped.lumaMap();
            size_t inside = 0;
            for (size_t i = 0; i < fullMap.size(); ++i) {
                const SourcePos p = wrp_test::sourcePosOf(fullMap[i], 640);
                const bool fits = p.sx < 400 && p.sy < 300;
                inside += fits;
                ASSERT_EQ(croppedMap[i], fits ? fullMap[i] : 0) << describe(mode, aim) << " entry " << i;
            }
            EXPECT_GT(inside, 0u) << describe(mode, aim);
            EXPECT_LT(inside, fullMap.size()) << describe(mode, aim);
        }
    }
}

// A larger source is sampled only within the ellipse inscribed in its
// top-left dstWidth x dstHeight rectangle; rays aimed far off the axis fold
// back inside it rather than leaving it (offset 0 would be outside).
TEST(VirtualCamera, SourceLargerThanTheOutputStaysInTheEllipse) {
    const struct {
        int32_t mode;
        Aim aim;
    } cases[] = {
        {12, Aim{}}, {13, Aim{95, 50}}, {14, Aim{95, 50}}, {12, Aim{20, 75}},
        {15, Aim{-1, -1, 85, 200}}, {16, Aim{-1, -1, 85, 200}}, {17, Aim{-1, -1, 120, -40}},
    };
    const int32_t W = 64, H = 48;
    for (const auto& c : cases) {
        Handle h(W, H);
        ASSERT_EQ(h.init(c.mode, aimedInfo(c.aim, 1000, 900, W, H)), WRP_OK) << describe(c.mode, c.aim);
        for (int32_t offset : h.lumaMap()) {
            const SourcePos p = wrp_test::sourcePosOf(offset, 1000);
            // The point of the sample's pixel square nearest the ellipse's centre.
            const double px = std::clamp(W / 2.0, double(p.sx), p.sx + 1.0);
            const double py = std::clamp(H / 2.0, double(p.sy), p.sy + 1.0);
            const double ex = (px - W / 2.0) / (W / 2.0), ey = (py - H / 2.0) / (H / 2.0);
            ASSERT_LE(ex * ex + ey * ey, 1.0 + 1e-9)
                << describe(c.mode, c.aim) << " sample (" << p.sx << ", " << p.sy << ")";
        }
    }
}

TEST(VirtualCamera, MatchesReferenceOnRandomConfigurations) {
    std::mt19937 rng(20261223);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int32_t refused = 0;
    for (int round = 0; round < 300; ++round) {
        const int32_t mode = pick(12, 17);
        const int32_t format = pick(1, 3);
        const int32_t srcW = pick(1, 700), srcH = pick(1, 500);
        const int32_t dstW = pick(1, 300), dstH = pick(1, 130);
        Aim aim;
        if (pick(0, 3) != 0) {
            aim = Aim{real(-5, 105), real(-5, 105), real(-400, 400), real(-400, 400), pick(0, 300)};
        }
        WRPCorrectionInfo info = aimedInfo(aim, srcW, srcH, dstW, dstH, format);
        info.src.strideY = srcW + pick(0, 40);
        info.src.strideUV = wrp_test::paddedChromaStride(format, srcW, pick(0, 40));

        // Mode 15 accepts every aim and normalises the same parameters.
        Handle h(300, 130);
        ASSERT_EQ(h.init(15, info), WRP_OK);
        const wrp::CorrectionContext& c = h.context();
        wrp_ref::Orientation o{};
        const VirtualCameraGeometry geometry = geometryOfMode(mode);
        const bool valid = mode < 15 ? wrp_ref::viewOrientation(c.viewX, c.viewY, geometry, o) : true;
        if (mode >= 15) o = wrp_ref::angleOrientation(c.tilt, c.pan);
        const std::string what = "round " + std::to_string(round) + " " + describe(mode, aim) + " format " +
                                 std::to_string(format) + " output " + std::to_string(dstW) + "x" +
                                 std::to_string(dstH);
        if (!valid) {
            EXPECT_EQ(h.init(mode, info), WRP_ERR_INVALID_VIEW) << what;
            ++refused;
            continue;
        }
        ASSERT_EQ(h.init(mode, info), WRP_OK) << what;
        const wrp_ref::Maps ref = wrp_ref::virtualCamera(h.context(), geometry, o, format == 3);
        ASSERT_EQ(h.lumaMap(), ref.luma) << what;
        ASSERT_EQ(h.chromaMap(), ref.chroma) << what;
    }
    EXPECT_GT(refused, 0);
}
