// Row-chord stretch (modes 6-8): worked examples, rows without a chord,
// degenerate parameters and entry-for-entry agreement with the reference.
#include <gtest/gtest.h>

#include "reference_chord_radial.h"
#include "source_probes.h"

using wrp_test::Config;
using wrp_test::Handle;

TEST(RowChord, WorkedExamples) {
    wrp_test::expectWorkedExamples({
        {"1080 x 1080, defaults", {6, 7, 8}, {1080, 1080, 1080, 1080},
         {{540, 540, {540, 540}}, {0, 540, {27, 540}}, {1079, 540, {1052, 540}},
          {0, 0, {379, 27}}, {540, 0, {540, 27}}, {1079, 0, {699, 27}},
          {0, 1079, {377, 1052}}, {1079, 1079, {702, 1052}}}},
        // Beyond the circle's horizontal extent (420 to 1500).
        {"1920 x 1080, defaults", {6, 7, 8}, {1920, 1080, 1920, 1080},
         {{0, 540, {48, 540}}, {1919, 540, {1871, 540}}}},
        {"1280 x 720 to 1920 x 1080", {6, 7, 8}, {1280, 720, 1920, 1080},
         {{960, 540, {640, 360}}, {0, 540, {32, 360}}}},
    });
}

// Radius 400 and zoom 1 on 1080 x 1080: rows 140 to 940 cut a chord from the
// circle, the others do not and store offset 0 throughout, chroma included.
TEST(RowChord, RowsOutsideTheCircleHaveNoChord) {
    Handle h;
    Config config{1080, 1080, 1080, 1080};
    config.radius = 400;
    config.zoomPercent = 100;
    ASSERT_EQ(h.init(6, config.info()), WRP_OK);
    for (int32_t y = 0; y < 1080; ++y) {
        const bool hasChord = y >= 140 && y <= 940;
        int32_t zeros = 0;
        for (int32_t x = 0; x < 1080; ++x) zeros += h.luma(x, y) == 0;
        EXPECT_EQ(zeros, hasChord ? 0 : 1080) << "row " << y;
        if (y % 2 == 1 && !hasChord) {
            for (int32_t i = 0; i < 540; ++i) ASSERT_EQ(h.chroma(i, y / 2), 0) << "chroma row " << y / 2;
        }
    }
    for (int32_t x = 0; x < 1080; ++x) {
        // Row 140 touches the circle: the chord has length 0.
        EXPECT_EQ(h.luma(x, 140), wrp_test::lumaOffset(h, 540, 140)) << "row 140, x " << x;
        // Row 540 is a diameter: the stretch is the identity.
        EXPECT_EQ(h.luma(x, 540), wrp_test::lumaOffset(h, x, 540)) << "row 540, x " << x;
    }
}

TEST(RowChord, DegenerateParameters) {
    wrp_test::expectUniformCases(7, {
        {"zoom 0 samples the centre", {1920, 1080, 333, 217, 500, 0, -1, 700, 300}, {700, 300}, {}},
        // The half chord's square is never positive, and where it is 0 the
        // division by the radius is 0/0.
        {"radius 0 stores offset 0", {1920, 1080, 333, 217, 0, -1, -1, 700, 300}, {-1, -1}, {}},
        {"radius 0, zoom 0", {1920, 1080, 333, 217, 0, 0}, {-1, -1}, {}},
    });
}

TEST(RowChord, MatchesReferenceOnRandomConfigurations) {
    wrp_test::expectMatchesReference(6, 8, wrp_ref::rowChord, 20261223);
}

TEST(RowChord, MatchesReferenceOnFullSizeFrames) {
    const Config configs[] = {{1920, 1080, 1920, 1080}, {1080, 1080, 1080, 1080}, {1280, 720, 1920, 1080}};
    for (const Config& config : configs) wrp_test::expectMatchesReference(6, config, wrp_ref::rowChord);
}
