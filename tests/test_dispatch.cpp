// Mode dispatch and the map-entry rule shared by every generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/map_entry.h"
#include "maps/dispatch.h"
#include "reference.h"
#include "support.h"

using wrp_test::defaultInfo;
using wrp_test::Handle;

TEST(Dispatch, StatusCodes) {
    const struct {
        int32_t mode, format, status;
    } cases[] = {
        {18, 1, WRP_ERR_MODE}, {-1, 1, WRP_ERR_MODE},  {1000, 3, WRP_ERR_MODE},
        {18, 9, WRP_ERR_MODE},  // the mode is checked first
        {5, 4, WRP_ERR_FORMAT}, {0, 0, WRP_ERR_FORMAT}, {2, -1, WRP_ERR_FORMAT},
        {0, 1, WRP_OK},         {0, 2, WRP_OK},         {0, 3, WRP_OK},
    };
    for (const auto& c : cases) {
        // A new handle per row means that no status can depend on an earlier successful
        // initialisation.
        Handle h(64, 64);
        EXPECT_EQ(h.init(c.mode, defaultInfo(64, 64, 32, 16, c.format)), c.status)
            << "mode " << c.mode << " format " << c.format;
    }
}

TEST(Dispatch, ModesSharingAGeneratorGiveIdenticalMaps) {
    // The first mode of a group is the reference for the others in it.
    const std::vector<std::vector<int32_t>> groups = {{0, 1}, {3, 4}, {6, 7, 8}, {9, 10, 11}};
    for (const auto& group : groups) {
        for (int32_t format : {1, 3}) {
            // The capacity of 200 x 60 is 12000 entries, enough for the 199 x 57 output with its
            // 11343. The odd sizes also cover outputs whose last column and row have no chroma
            // block.
            Handle first(200, 60), other(200, 60);
            const WRPCorrectionInfo info = defaultInfo(333, 222, 199, 57, format);
            ASSERT_EQ(first.init(group[0], info), WRP_OK);
            for (size_t i = 1; i < group.size(); ++i) {
                // The second handle is reused, so each initialisation must overwrite the maps of
                // the mode before it. lumaMap() and chromaMap() return copies, so contents are
                // compared and not addresses.
                ASSERT_EQ(other.init(group[i], info), WRP_OK);
                EXPECT_EQ(first.lumaMap(), other.lumaMap()) << "mode " << group[i];
                EXPECT_EQ(first.chromaMap(), other.chromaMap()) << "mode " << group[i];
            }
        }
    }
}

TEST(MapEntry, FloorToInt32) {
    const float inf = std::numeric_limits<float>::infinity();
    // Negative fractions tell floor from truncation: -0.001 must give -1, not 0. 2147483520 is the
    // largest float below 2^31, and results that do not fit, NaN included, become INT32_MIN.
    const struct {
        float position;
        int32_t expected;
    } cases[] = {
        {0.0f, 0},          {-0.0f, 0},        {0.999f, 0},           {-0.001f, -1},
        {1499.9f, 1499},    {-1.0f, -1},       {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MIN},  // 2^31 is out of range
        {-2147483648.0f, INT32_MIN}, // in range, and exactly INT32_MIN
        {-2147483904.0f, INT32_MIN}, // below the range
        {inf, INT32_MIN},   {-inf, INT32_MIN}, {std::nanf(""), INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(wrp::floorToInt32(c.position), c.expected) << c.position;
}

TEST(MapEntry, FloorToInt32EqualsTheLiteralFloor) {
    // Taking the bit pattern rather than the value lets the loops step to neighbouring floats by
    // adding to an integer. A failed assertion only leaves the lambda, so the remaining patterns
    // are still checked.
    auto check = [](uint32_t bits) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(wrp::floorToInt32(v), wrp_ref::floorToInt(v)) << v << " (bits " << bits << ")";
    };
    // A spread over every exponent and sign (an odd stride visits all
    // residues of the mantissa's low bits), and the neighbourhood of every
    // integer of small size and of the int32 limits.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) check(static_cast<uint32_t>(bits));
    for (int32_t i = -4096; i <= 4096; ++i) {
        const float f = static_cast<float>(i);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // One step in the bits is one representable float: 1.0f minus one step is the largest
        // float below 1 and floors to 0. Around zero the unsigned sum wraps to patterns such as
        // 0xFFFFFFFD, a NaN, which must agree as well.
        for (int32_t d = -3; d <= 3; ++d) check(bits + static_cast<uint32_t>(d));
    }
    // From 2^23 on floats have no fraction bits left, and from 2^24 on they are two apart, so the
    // rounding step changes its behaviour at these edges.
    for (float edge : {2147483648.0f, -2147483648.0f, 8388608.0f, -8388608.0f, 16777216.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &edge, sizeof bits);
        for (int32_t d = -3; d <= 3; ++d) check(bits + static_cast<uint32_t>(d));
    }
}

// Every luma entry and chroma entry of every mode is written, nothing
// beyond them is, and each chroma entry is the rule applied to the sample
// under the bottom-right pixel of its block.
TEST(MapEntry, EveryEntryWrittenAndChromaFollowsBottomRightPixel) {
    const struct {
        int32_t w, h;
    } sizes[] = {{1, 1}, {7, 5}, {6, 6}, {9, 3}, {64, 17}, {2, 41}};
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
        for (int32_t format : {1, 3}) {
            for (const auto& size : sizes) {
                Handle h(64, 64);
                int32_t* luma = h.context().lumaMap;
                int32_t* chroma = h.context().chromaMap;
                // The fill has to come before init, which writes the maps. With positive strides
                // no source offset is negative, so -7 can stand for an entry that was not written.
                std::fill(luma, luma + 64 * 64, -7);
                std::fill(chroma, chroma + 64 * 64, -7);
                WRPCorrectionInfo info = defaultInfo(100, 90, size.w, size.h, format);
                // Both strides differ from the row widths, so a generator that multiplied by the
                // width instead of the stride would be caught.
                info.src.strideY = 101;
                info.src.strideUV = 104;
                ASSERT_EQ(h.init(mode, info), WRP_OK);
                const int32_t lumaCount = size.w * size.h;
                const int32_t chromaCount = (size.w / 2) * (size.h / 2);
                for (int32_t i = 0; i < 64 * 64; ++i) {
                    // The comparison works both ways: an entry inside the count must have changed
                    // and one beyond it must not. A 7 x 5 output has 35 luma entries and 3 * 2 = 6
                    // chroma entries.
                    EXPECT_EQ(luma[i] == -7, i >= lumaCount) << "luma " << i;
                    EXPECT_EQ(chroma[i] == -7, i >= chromaCount) << "chroma " << i;
                }
                for (int32_t j = 0; j < size.h / 2; ++j)
                    for (int32_t i = 0; i < size.w / 2; ++i) {
                        // Splitting the offset by the stride is unambiguous because source columns
                        // stay below 100. Offset 203 gives column 1 of row 2.
                        const auto [sx, sy] = wrp_test::sourcePosOf(h.luma(2 * i + 1, 2 * j + 1), 101);
                        // For source position (7, 5) the planar entry is 3 + 2 * 104 = 211 and the
                        // semi-planar one is 7 + 2 * 104 = 215.
                        const int32_t expected = format == 3 ? sx + (sy / 2) * 104
                                                             : sx / 2 + (sy / 2) * 104;
                        EXPECT_EQ(h.chroma(i, j), expected)
                            << "mode " << mode << " format " << format << " block " << i << "," << j;
                    }
            }
        }
    }
}

TEST(MapEntry, SemiPlanarEntryKeepsAnOddColumn) {
    // Mode 0, pixel (1, 1) of a 1024 x 256 panorama samples an odd column.
    Handle planar, semi;
    ASSERT_EQ(planar.init(0, defaultInfo(1920, 1080, 1024, 256, 1)), WRP_OK);
    ASSERT_EQ(semi.init(0, defaultInfo(1920, 1080, 1024, 256, 3)), WRP_OK);
    bool sawOdd = false;
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t offset = planar.luma(2 * i + 1, 1);
        const auto [sx, sy] = wrp_test::sourcePosOf(offset, 1920);
        EXPECT_EQ(planar.chroma(i, 0), sx / 2 + (sy / 2) * 960);
        EXPECT_EQ(semi.chroma(i, 0), sx + (sy / 2) * 1920);
        sawOdd = sawOdd || (sx % 2 == 1 && offset != 0);
    }
    // Without an odd column in the row, an entry rounded down to its pair would pass the loop
    // above too.
    EXPECT_TRUE(sawOdd);
}
