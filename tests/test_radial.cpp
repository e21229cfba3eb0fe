// Radial correction (modes 9-11): worked examples, the centre column and
// row, degenerate parameters and entry-for-entry agreement with the
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maps/dispatch.h"
#include "reference_chord_radial.h"
#include "simd_levels.h"
#include "source_probes.h"

using wrp_test::Config;
using wrp_test::Handle;

TEST(Radial, WorkedExamples) {
    wrp_test::expectWorkedExamples({
        {"1920 x 1080, defaults", {9, 10, 11}, {1920, 1080, 1920, 1080},
         {{960, 540, {960, 540}},  // the output centre: rd = 0 and q = 0/tiny = 0
          {961, 541, {960, 540}}, {959, 539, {959, 539}},
          {0, 0, {885, 498}}, {1919, 1079, {1034, 581}},
          {0, 540, {881, 540}}, {1919, 540, {1038, 540}},
          {960, 0, {960, 489}}, {960, 1079, {960, 589}}}},  // dx = 0: phi = -+pi/2
        {"1080 x 1080, radialScale 1, zoom 1", {9, 10, 11}, {1080, 1080, 1080, 1080, -1, 100, 100},
         {{0, 540, {158, 540}}, {540, 0, {540, 158}}, {0, 0, {228, 228}},
          {1079, 1079, {851, 851}}}},
        // No column with dx = 0 and no row with dy = 0.
        {"1279 x 719, defaults", {9, 10, 11}, {1279, 719, 1279, 719},
         {{639, 359, {638, 358}}, {640, 360, {639, 359}}}},
    });
}

// rs stays below R*sin(radialScale*pi/2), so the whole 1920 x 1080 output
// comes from a small box around the centre, reached at the output's borders.
TEST(Radial, DefaultOutputSpansItsSourceBox) {
    Handle h;
    ASSERT_EQ(h.init(9, wrp_test::defaultInfo(1920, 1080, 1920, 1080)), WRP_OK);
    int32_t minX = 1920, maxX = -1, minY = 1080, maxY = -1;
    for (int32_t y = 0; y < 1080; ++y)
        for (int32_t x = 0; x < 1920; ++x) {
            const wrp_test::SourcePos s = wrp_test::sampledSource(h, x, y);
            minX = std::min(minX, s.sx);
            maxX = std::max(maxX, s.sx);
            minY = std::min(minY, s.sy);
            maxY = std::max(maxY, s.sy);
        }
    EXPECT_EQ(minX, 881);
    EXPECT_EQ(maxX, 1038);
    EXPECT_EQ(minY, 489);
    EXPECT_EQ(maxY, 589);
}

TEST(Radial, DegenerateParameters) {
    wrp_test::expectUniformCases(10, {
        {"zoom 0 samples the centre", {1920, 1080, 334, 216, 500, 0, -1, 700, 300}, {700, 300}, {}},
        // a = inf, so rs = 0, except at the even output's centre pixel: 0/0.
        {"radius 0, even output", {1920, 1080, 334, 216, 0, -1, -1, 700, 300}, {700, 300},
         {{167, 108, {-1, -1}}}},
        {"radius 0, odd output", {1920, 1080, 333, 217, 0, -1, -1, 700, 300}, {700, 300}, {}},
        {"radius 0, zoom 0", {1920, 1080, 333, 217, 0, 0}, {-1, -1}, {}},
    });
}

TEST(Radial, MatchesReferenceOnRandomConfigurations) {
    wrp_test::expectMatchesReference(9, 11, wrp_ref::radial, 20261224);
}

TEST(Radial, MatchesReferenceOnFullSizeFrames) {
    const Config configs[] = {{1920, 1080, 1920, 1080}, {1080, 1080, 1080, 1080, -1, 100, 100},
                              {1279, 719, 1279, 719}};
    for (const Config& config : configs) wrp_test::expectMatchesReference(9, config, wrp_ref::radial);
}

// Output shapes that steer how the pixels are shared: both sides even (rows
// share directions along rays, in chains of distances d, 2d, 4d, ...), one
// or both odd (no whole offsets, nothing shared along rays), a single pixel,
// row or column, long chains in a tall frame, and a frame wider than the
// columns a row keeps for the next (2 x 512), where the rest is computed
// afresh. Each is built at every level the machine has.
TEST(Radial, EveryLevelMatchesReferenceOnEveryOutputShape) {
    const Config configs[] = {
        {1080, 1080, 1080, 1080},  // square
        {640, 360, 640, 360},      {641, 360, 641, 360}, {640, 361, 640, 361}, {639, 359, 639, 359},
        {800, 600, 2600, 48, 300, 150, 60},  // wider than the kept columns
        {600, 800, 40, 1500, 700, 40, 90},   // tall: chains up to 1, 2, ..., 512
        {50, 50, 1, 1}, {50, 50, 2, 2},      {50, 50, 2, 1}, {50, 50, 1, 2}, {50, 50, 4, 6},
        {700, 500, 96, 2, -1, 300, 400, 100, 400}, {700, 500, 2, 96, 0, 250, 30, 10, 20},
    };
    for (const Config& config : configs)
        for (const int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_SEMI_PLANAR}) {
            Handle h(config.dstW, config.dstH);
            ASSERT_EQ(h.init(9, config.info(format)), WRP_OK);
            const wrp_ref::Maps ref = wrp_ref::radial(h.context(), 9, format == WRP_FORMAT_SEMI_PLANAR);
            for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                wrp::CorrectionContext ctx = h.context();
                std::vector<int32_t> luma(ref.luma.size(), 0x7eadbeef), chroma(ref.chroma.size(), 0x7eadbeef);
                ctx.lumaMap = luma.data();
                ctx.chromaMap = chroma.data();
                const std::string what = std::to_string(config.dstW) + "x" + std::to_string(config.dstH) +
                                         " format " + std::to_string(format) + " at " + wrp_test::nameOf(level);
                ASSERT_EQ(wrp_test::buildMapsAt(ctx, 9, format, level), WRP_OK) << what;
                EXPECT_EQ(luma, ref.luma) << what;
                EXPECT_EQ(chroma, ref.chroma) << what;
            }
        }
}

// An output with a side of 0 or less has no entries: nothing around the maps
// is written (the centre row of -2 rows would be row -1).
TEST(Radial, OutputsWithoutPixelsWriteNothing) {
    const int32_t sizes[][2] = {{94, -2}, {94, 0}, {-2, 94}, {0, 6}, {-4, -4}};
    for (const auto& size : sizes)
        for (const int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_SEMI_PLANAR}) {
            Handle h(128, 128);
            ASSERT_EQ(h.init(9, Config{127, 63, size[0], size[1]}.info(format)), WRP_OK);
            for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                constexpr int32_t kSentinel = 0x7eadbeef;
                std::vector<int32_t> luma(4096, kSentinel), chroma(4096, kSentinel);
                wrp::CorrectionContext ctx = h.context();
                ctx.lumaMap = luma.data() + 2048;
                ctx.chromaMap = chroma.data() + 2048;
                const std::string what = std::to_string(size[0]) + "x" + std::to_string(size[1]) + " at " +
                                         wrp_test::nameOf(level);
                ASSERT_EQ(wrp_test::buildMapsAt(ctx, 9, format, level), WRP_OK) << what;
                EXPECT_EQ(std::count(luma.begin(), luma.end(), kSentinel), 4096) << what;
                EXPECT_EQ(std::count(chroma.begin(), chroma.end(), kSentinel), 4096) << what;
            }
        }
}
