// Every instruction-set level of the map builders, forced one at a time,
// against the rule stored one sample at a time and against the
// straightforward reference generators: the same entries, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/map_entry.h"
#include "maps/dispatch.h"
#include "reference_modes.h"
#include "simd_levels.h"
#include "support.h"

namespace {

using wrp::ChromaLayout;
using wrp::SimdLevel;

using wrp_test::levelsHere;
using wrp_test::nameOf;

// The checks cast levels to int32_t, so they rest on the order of the SimdLevel enumerators as
// well as on the detection.
TEST(SimdLevels, DetectionIsStableAndAtLeastTheBaseline) {
    const SimdLevel level = wrp::detectSimdLevel();
    EXPECT_EQ(wrp::detectSimdLevel(), level);
#if defined(__x86_64__) || defined(_M_X64)
    // SSE2 is part of the x86-64 baseline, so detection may not report less there. The two
    // comparisons need the x86 levels numbered from Sse2 upward and below Neon; a level inserted
    // out of that order breaks them.
    EXPECT_GE(static_cast<int32_t>(level), static_cast<int32_t>(SimdLevel::Sse2));
    EXPECT_LT(static_cast<int32_t>(level), static_cast<int32_t>(SimdLevel::Neon));
    EXPECT_FALSE(wrp::simdLevelRuns(SimdLevel::Neon));
#elif defined(__aarch64__)
    // Advanced SIMD belongs to the AArch64 baseline, hence an exact level here where x86-64 gets a
    // range.
    EXPECT_EQ(level, SimdLevel::Neon);
    for (const SimdLevel x86 : {SimdLevel::Sse2, SimdLevel::Sse41, SimdLevel::Avx2})
        EXPECT_FALSE(wrp::simdLevelRuns(x86)) << nameOf(x86);
#endif
    EXPECT_TRUE(wrp::simdLevelRuns(SimdLevel::C));
    EXPECT_TRUE(wrp::simdLevelRuns(level));
}

// Positions where a floor, a truncation or a range test could go wrong:
// NaN, infinities, the int32 limits and their float32 neighbours, signed
// zeros, tiny values, the edges of a 37 x 23 source.
std::vector<float> awkwardPositions() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2147483520 is the largest float32 below 2^31 and -2147483904 the first below -2^31.
    // 22.999998 and 36.999998 become the last values before 23 and 37, which a range test must
    // accept for y and x respectively and a rounding conversion would push out. 8388607.5 is the
    // largest float32 that still has a fraction.
    std::vector<float> v = {nan, -nan, inf, -inf, 2147483648.0f, 2147483520.0f, 4294967296.0f,
                            -2147483648.0f, -2147483904.0f, -4294967296.0f, 0.0f, -0.0f, 1e-45f,
                            -1e-45f, 0.5f, -0.5f, -1.0f, -1.5f, 0.99999994f, -0.99999994f, 22.0f,
                            22.999998f, 23.0f, 36.0f, 36.999998f, 37.0f, 37.5f, 8388607.5f, -8388607.5f};
    std::mt19937 rng(5);
    // The range reaches past both ends of 0 to 37 and 0 to 23, so the draws mix positions inside
    // the source with positions outside it.
    std::uniform_real_distribution<float> nearTheSource(-10.0f, 50.0f);
    for (int i = 0; i < 200; ++i) v.push_back(nearTheSource(rng));
    return v;
}

// Runs of every start parity, length and row parity, through each level,
// give the entries of one storePosition per pixel.
TEST(SimdLevels, RunsStoreWhatTheRuleStoresPerPixel) {
    const std::vector<float> values = awkwardPositions();
    std::mt19937 rng(6);
    // X and Y are drawn independently, so a valid coordinate can be paired with a NaN or an
    // out-of-range one. 29 of the 229 values are the awkward ones.
    auto anyValue = [&] { return values[rng() % values.size()]; };
    // The odd width leaves column 44 without a chroma entry: the chroma map has 45 / 2 = 22
    // columns.
    constexpr int32_t kWidth = 45, kRows = 4;
    for (const ChromaLayout layout : {ChromaLayout::Planar, ChromaLayout::SemiPlanar})
        for (const SimdLevel level : levelsHere())
            for (int32_t round = 0; round < 300; ++round) {
                wrp::MapGeometry ctx{};
                ctx.srcWidth = 37;
                ctx.srcHeight = 23;
                ctx.srcStrideY = 37 + static_cast<int32_t>(rng() % 9);
                // 40 to 48 and even, enough for the 19 chroma pairs of a 37-pixel row.
                ctx.srcStrideUV = 2 * (20 + static_cast<int32_t>(rng() % 5));
                ctx.dstWidth = kWidth;
                ctx.dstHeight = kRows;
                // The filler marks entries nobody wrote. Since whole maps are compared, a store
                // before or after the run shows up just like a wrong entry inside it.
                std::vector<int32_t> luma(kWidth * kRows, 0x7eadbeef);
                std::vector<int32_t> chroma(kWidth / 2 * (kRows / 2), 0x7eadbeef);
                std::vector<int32_t> expectedLuma = luma, expectedChroma = chroma;
                const int32_t y = static_cast<int32_t>(rng() % kRows);
                const int32_t x0 = static_cast<int32_t>(rng() % 5);
                // The run ends at column 44 at the latest: with x0 = 4 the count is 0 to 41. A
                // count of 0 is drawn too and must leave both maps untouched.
                const int32_t count = static_cast<int32_t>(rng() % (kWidth - x0 + 1));
                std::vector<float> X(count), Y(count);
                for (int32_t i = 0; i < count; ++i) {
                    X[i] = anyValue();
                    Y[i] = anyValue();
                }
                // One ctx serves both writers, so its map pointers are set before each writer is
                // built, and perPixel is finished before they move to the other pair.
                ctx.lumaMap = expectedLuma.data();
                ctx.chromaMap = expectedChroma.data();
                const wrp::MapWriter perPixel(ctx, SimdLevel::C);
                for (int32_t i = 0; i < count; ++i) {
                    // The layout is a template argument, so the loop's runtime value has to be
                    // turned into one of two instantiations.
                    if (layout == ChromaLayout::Planar)
                        wrp::storePosition<ChromaLayout::Planar>(perPixel, x0 + i, y, X[i], Y[i]);
                    else
                        wrp::storePosition<ChromaLayout::SemiPlanar>(perPixel, x0 + i, y, X[i], Y[i]);
                }
                ctx.lumaMap = luma.data();
                ctx.chromaMap = chroma.data();
                const wrp::MapWriter runs(ctx, level);
                if (layout == ChromaLayout::Planar)
                    wrp::storePositionRun<ChromaLayout::Planar>(runs, y, x0, count, X.data(), Y.data());
                else
                    wrp::storePositionRun<ChromaLayout::SemiPlanar>(runs, y, x0, count, X.data(), Y.data());
                const std::string what = nameOf(level) + " row " + std::to_string(y) + " from " +
                                         std::to_string(x0) + ", " + std::to_string(count) + " pixels";
                ASSERT_EQ(luma, expectedLuma) << what;
                ASSERT_EQ(chroma, expectedChroma) << what;
            }
}

// Maps of every mode, all three formats, odd sizes, padded strides and
// random parameters and aims, built at each level, equal the reference.
TEST(SimdLevels, EveryLevelBuildsTheReferenceMapsOfEveryMode) {
    std::mt19937 rng(20261224);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const std::vector<SimdLevel> levels = levelsHere();
    for (int32_t round = 0; round < 4; ++round)
        for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
            const int32_t format = pick(1, 3);
            const int32_t srcW = pick(1, 500), srcH = pick(1, 400);
            const int32_t dstW = pick(1, 333), dstH = pick(1, 97);
            WRPCorrectionInfo info = wrp_test::defaultInfo(srcW, srcH, dstW, dstH, format);
            info.src.strideY = srcW + pick(0, 40);
            info.src.strideUV = wrp_test::paddedChromaStride(format, srcW, pick(0, 40));
            // Round 0 keeps the parameters from defaultInfo, so every mode is also compared with
            // its defaults.
            if (round != 0) {
                // Both bounds are inclusive, so the centre can fall on srcW or srcH, one past the
                // last pixel.
                info.centerX = pick(0, srcW);
                info.centerY = pick(0, srcH);
                info.radius = pick(0, 600);
                info.radialScalePercent = pick(0, 400);
                info.zoomPercent = pick(0, 300);
                info.rotation = pick(-1, 2000);
                // Each axis stays within 0.3 of the middle, so a view point is at most about 0.424
                // from the centre.
                info.viewXPercent = real(20, 80);
                info.viewYPercent = real(20, 80);
                // Angles beyond a full turn in both directions are included.
                info.tiltDegrees = real(-400, 400);
                info.panDegrees = real(-400, 400);
            }
            // 333 x 97 is the largest output drawn above.
            wrp_test::Handle h(333, 97);
            const std::string what = "round " + std::to_string(round) + " mode " + std::to_string(mode) +
                                     " format " + std::to_string(format) + " " + std::to_string(dstW) + "x" +
                                     std::to_string(dstH);
            if (h.init(mode, info) != WRP_OK) {
                // Only a view point too far from the centre is refused.
                wrp_ref::Maps unused;
                // A refusal passes only if the reference refuses the same parameters.
                ASSERT_FALSE(wrp_ref::referenceMaps(h.context(), mode, format == 3, unused)) << what;
                continue;
            }
            wrp_ref::Maps ref;
            // The reference works from the context that init filled, so this compares how maps are
            // built, not how init derives the parameters.
            ASSERT_TRUE(wrp_ref::referenceMaps(h.context(), mode, format == 3, ref)) << what;
            for (const SimdLevel level : levels) {
                // Each level gets its own copy of the context aimed at local vectors, leaving the
                // handle's maps alone and no level able to inherit another's entries.
                wrp::CorrectionContext ctx = h.context();
                // An entry the builder skips keeps the filler and differs from the reference.
                std::vector<int32_t> luma(ref.luma.size(), 0x7eadbeef), chroma(ref.chroma.size(), 0x7eadbeef);
                ctx.lumaMap = luma.data();
                ctx.chromaMap = chroma.data();
                ASSERT_EQ(wrp_test::buildMapsAt(ctx, mode, format, level), WRP_OK) << what;
                ASSERT_EQ(luma, ref.luma) << what << " at " << nameOf(level);
                ASSERT_EQ(chroma, ref.chroma) << what << " at " << nameOf(level);
            }
        }
}

}  // namespace
