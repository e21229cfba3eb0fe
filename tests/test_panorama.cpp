// Full-turn and double panoramas (modes 0-5): worked examples, the angle and
// radius layout, and entry-for-entry agreement with the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "reference.h"
#include "source_probes.h"
#include "support.h"

using wrp_test::defaultInfo;
using wrp_test::Handle;

namespace {

// Direction, in degrees from the circle's centre, that column x of row y
// samples (image y grows downward, angles counter-clockwise as displayed).
double sampledDegrees(const Handle& h, int32_t x, int32_t y) {
    const auto& c = h.context();
    const wrp_test::SourcePos p = wrp_test::sampledSource(h, x, y);
    const double sx = p.sx + 0.5, sy = p.sy + 0.5;
    double deg = std::atan2(c.centerY - sy, sx - c.centerX) * 180.0 / M_PI;
    if (deg <= 1.0) deg += 360.0;
    return deg;
}

}  // namespace

TEST(Panorama, WorkedExamples) {
    const wrp_test::Config fullTurn{1920, 1080, 1024, 256}, twoStrips{1920, 1080, 1024, 512};
    wrp_test::expectWorkedExamples({
        {"full turn", {0, 1}, fullTurn,
         {{0, 0, {1500, 539}},     // sin(6.2831855f) is +1.7e-7, so row 539
          {256, 0, {-1, -1}},      // sy == srcHeight
          {768, 0, {-1, -1}},      // sy == -1
          {512, 0, {419, 540}}}},
        {"full turn, edge at the bottom", {2}, fullTurn,
         {{0, 0, {1397, 539}},     // r = 437.4
          {0, 255, {1499, 539}}}}, // r = 539.59924
        {"two strips", {3, 4}, twoStrips,
         {{0, 0, {1500, 539}}, {256, 0, {1342, 922}}, {512, 0, {-1, -1}}, {1023, 0, {419, 541}},
          {0, 256, {419, 540}},    // first row of the bottom strip
          {256, 256, {577, 157}}, {512, 256, {-1, -1}}, {0, 511, {521, 540}}}},
        {"two strips, edge at the bottom", {5}, twoStrips,
         {{0, 0, {1397, 539}}, {0, 255, {1499, 539}}, {0, 256, {522, 540}}, {0, 511, {420, 540}}}},
    });
}

TEST(Panorama, RowRadiiOfFiveRowDoublePanorama) {
    // h = 2, 1/L = 51.3: radii 591.3, 540, 591.3, 540, 488.7 in modes 3/4 and
    // 437.4, 488.7, 386.1, 437.4, 488.7 in mode 5. Column 0 looks along
    // +x in the top strip and -x in the bottom strip.
    const struct {
        int32_t mode;
        int32_t sx[5];
    } rows[] = {
        {3, {1551, 1500, 368, 420, 471}},
        {4, {1551, 1500, 368, 420, 471}},
        {5, {1397, 1448, 573, 522, 471}},
    };
    for (const auto& row : rows) {
        Handle h;
        ASSERT_EQ(h.init(row.mode, defaultInfo(1920, 1080, 16, 5)), WRP_OK);
        for (int32_t y = 0; y < 5; ++y) {
            const int32_t sy = y < 2 ? 539 : 540;
            EXPECT_EQ(h.luma(0, y), wrp_test::lumaOffset(h, row.sx[y], sy))
                << "mode " << row.mode << " row " << y;
        }
    }
}

TEST(Panorama, QuartersAndHalvesRestartAtTheirBaseAngle) {
    const struct {
        int32_t mode, width;
        std::vector<double> degrees;  // of row 1 (full turn) or row 0 (top strip)
    } cases[] = {
        {0, 8, {360, 315, 270, 225, 180, 135, 90, 45}},
        {0, 6, {360, 270, 210, 180, 90, 30}},
        {3, 7, {360, 334.3, 308.6, 270, 244.3, 218.6, 192.9}},
    };
    for (const auto& c : cases) {
        Handle h;
        WRPCorrectionInfo info = defaultInfo(2001, 2001, c.width, 4);
        info.radius = 900;
        info.radialScalePercent = 1;
        ASSERT_EQ(h.init(c.mode, info), WRP_OK);
        for (int32_t x = 0; x < c.width; ++x)
            EXPECT_NEAR(sampledDegrees(h, x, 1), c.degrees[x], 0.2) << "width " << c.width << " x " << x;
    }
}

TEST(Panorama, ZeroRingDepthSamplesTheCircleEdgeOnEveryRow) {
    for (int32_t mode : {0, 2, 3, 5}) {
        Handle h;
        WRPCorrectionInfo info = defaultInfo(1920, 1080, 64, 9);
        info.zoomPercent = 0;
        ASSERT_EQ(h.init(mode, info), WRP_OK);
        for (int32_t y = 0; y < 9; ++y) {
            const bool lowerHalfTurn = mode < 3 || y < 4;
            const int32_t expected = lowerHalfTurn ? wrp_test::lumaOffset(h, 1500, 539)
                                                   : wrp_test::lumaOffset(h, 420, 540);
            EXPECT_EQ(h.luma(0, y), expected) << "mode " << mode << " row " << y;
        }
    }
}

TEST(Panorama, SingleRowDoublePanoramaIsAllOffsetZero) {
    for (int32_t mode : {3, 5}) {
        Handle h;
        ASSERT_EQ(h.init(mode, defaultInfo(1920, 1080, 33, 1)), WRP_OK);
        for (int32_t x = 0; x < 33; ++x) EXPECT_EQ(h.luma(x, 0), 0) << "mode " << mode;
    }
}

TEST(Panorama, MatchesReferenceOnRandomConfigurations) {
    wrp_test::expectMatchesReference(0, 5, wrp_ref::panoramaFamily, 20261222);
}
