// The copy kernels against the plain one-sample loop, byte for byte, on
// random maps over planes and outputs that end flush against an
// inaccessible page: widths around the 8-sample and 4-pair blocks, padded
// output strides, entries that reach the last byte (or pair) of the plane.
// Entries that jump across the plane are copied in tiles, entries that walk
// along it row after row (with byte windows from SSE4.1 on): both orders,
// with partial tiles at the edges, at every level this machine has. Long
// rows of walks broken by stretches of jumps, short and long, make the
// window copy give up on windows, gather for growing stretches and try
// windows again. Every plan of visiting the rows writes the same bytes: the
// one probed per call, rows with and without windows, tiles of the chosen
// kind and odd ones whose partial tiles meet every edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <random>
#include <vector>

#include "core/kernels.h"
#include "frames.h"
#include "simd_levels.h"

namespace {

using wrp::MapRows;
using wrp::SimdLevel;
using wrp_test::levelsHere;
using wrp_test::nameOf;
using wrp_test::PageEndBytes;
using wrp_test::RowGuardedPlane;

// How a row's entries move over the plane.
enum class Walk {
    across,      // jumps anywhere
    along,       // short steps
    stretches,  // stretches of many lengths: steps of up to one byte, of up to two, or hops of
                // 17-40 bytes (too far for windows, too near for the row to count as crossing)
};

struct Shape {
    int32_t width, rows, outPadding;
    Walk walk;
};

// Output bytes of `rows` rows of `rowBytes`, `stride` apart, the last row
// ending at the page end.
size_t outputBytes(const Shape& s, int32_t rowBytes) {
    return static_cast<size_t>(s.rows - 1) * (rowBytes + s.outPadding) + rowBytes;
}

std::vector<Shape> shapes() {
    std::vector<Shape> list;
    for (const Walk walk : {Walk::across, Walk::along}) {
        for (int32_t width = 1; width <= 19; ++width) list.push_back({width, 3, width % 3, walk});
        for (const int32_t width : {31, 32, 33, 63, 64, 65, 257}) list.push_back({width, 4, 7, walk});
        list.push_back({300, 70, 5, walk});  // tiles of 32 x 128 and partial ones
    }
    for (const int32_t width : {4000, 4007}) list.push_back({width, 6, 3, Walk::stretches});
    return list;
}

// Entries over [0, planeBytes), the last byte among them, moving as the
// shape says.
std::vector<int32_t> randomEntries(const Shape& s, int32_t planeBytes, std::mt19937& rng) {
    std::vector<int32_t> entries(static_cast<size_t>(s.width) * s.rows);
    std::uniform_int_distribution<int32_t> anywhere(0, planeBytes - 1);
    const int32_t lengths[] = {5, 24, 40, 130, 600, 2100};
    int32_t left = 0, leastStep = 0, largestStep = 2, walk = anywhere(rng);
    for (auto& e : entries) {
        if (s.walk == Walk::stretches && left-- == 0) {
            left = lengths[rng() % 6];
            const int32_t kind = static_cast<int32_t>(rng() % 3);
            leastStep = kind == 2 ? 17 : 0;
            largestStep = kind == 2 ? 40 : 1 + kind;  // windows of 16 entries, of 8, or none
        }
        walk = (walk + leastStep + static_cast<int32_t>(rng() % (largestStep - leastStep + 1))) % planeBytes;
        e = s.walk == Walk::across ? anywhere(rng) : walk;
    }
    entries[rng() % entries.size()] = planeBytes - 1;
    return entries;
}

void fillRandom(PageEndBytes& b, std::mt19937& rng) {
    for (auto& byte : b) byte = static_cast<uint8_t>(rng());
}

constexpr int32_t kPlaneBytes = 4096 + 38;  // even, so every pair lies inside

// The random entries' source: one row of the whole plane.
constexpr wrp::SourceRows kOneRow{kPlaneBytes, kPlaneBytes, 1};

constexpr wrp::CopyPlan kPlans[] = {wrp::kProbedPlan, wrp::kRowOrder, {0, 0, false}, {16, 256, true}, {3, 5, true}};

std::string nameOf(const wrp::CopyPlan& p) {
    return "plan " + std::to_string(p.tileRows) + "x" + std::to_string(p.tileColumns) +
           (p.windows ? "" : " gathered");
}

TEST(CopyKernels, PlaneEqualsThePlainLoop) {
    std::mt19937 rng(11);
    PageEndBytes in(kPlaneBytes);
    fillRandom(in, rng);
    for (const Shape& s : shapes()) {
        const std::vector<int32_t> entries = randomEntries(s, kPlaneBytes, rng);
        const std::ptrdiff_t stride = s.width + s.outPadding;
        PageEndBytes out(outputBytes(s, s.width));
        fillRandom(out, rng);
        std::vector<uint8_t> expected = out.bytes();
        for (int32_t y = 0; y < s.rows; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                expected[y * stride + x] = in.data()[entries[y * s.width + x]];
        const std::vector<uint8_t> before = out.bytes();
        for (const wrp::CopyPlan& plan : kPlans)
            for (const SimdLevel level : levelsHere()) {
                std::copy(before.begin(), before.end(), out.begin());
                wrp::copyPlaneNearest(MapRows{entries.data(), s.width, s.rows, kOneRow, plan}, in.data(),
                                      out.data(), stride, level);
                EXPECT_EQ(out.bytes(), expected)
                    << "width " << s.width << " at " << nameOf(level) << ", " << nameOf(plan);
            }
    }
}

TEST(CopyKernels, PlanePairEqualsThePlainLoop) {
    std::mt19937 rng(12);
    PageEndBytes inU(kPlaneBytes), inV(kPlaneBytes);
    fillRandom(inU, rng);
    fillRandom(inV, rng);
    for (const Shape& s : shapes()) {
        const std::vector<int32_t> entries = randomEntries(s, kPlaneBytes, rng);
        const std::ptrdiff_t stride = s.width + s.outPadding;
        PageEndBytes outU(outputBytes(s, s.width)), outV(outputBytes(s, s.width));
        fillRandom(outU, rng);
        fillRandom(outV, rng);
        std::vector<uint8_t> expectedU = outU.bytes();
        std::vector<uint8_t> expectedV = outV.bytes();
        for (int32_t y = 0; y < s.rows; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                expectedU[y * stride + x] = inU.data()[entries[y * s.width + x]];
                expectedV[y * stride + x] = inV.data()[entries[y * s.width + x]];
            }
        const std::vector<uint8_t> beforeU = outU.bytes(), beforeV = outV.bytes();
        for (const wrp::CopyPlan& plan : kPlans)
            for (const SimdLevel level : levelsHere()) {
                std::copy(beforeU.begin(), beforeU.end(), outU.begin());
                std::copy(beforeV.begin(), beforeV.end(), outV.begin());
                wrp::copyPlanePairNearest(MapRows{entries.data(), s.width, s.rows, kOneRow, plan}, inU.data(),
                                          inV.data(), outU.data(), outV.data(), stride, level);
                const std::string what =
                    "width " + std::to_string(s.width) + " at " + nameOf(level) + ", " + nameOf(plan);
                EXPECT_EQ(outU.bytes(), expectedU) << what;
                EXPECT_EQ(outV.bytes(), expectedV) << what;
            }
    }
}

TEST(CopyKernels, PairsEqualThePlainLoop) {
    std::mt19937 rng(13);
    PageEndBytes in(kPlaneBytes);
    fillRandom(in, rng);
    for (const Shape& s : shapes()) {
        // Odd entries too: each is rounded down to its pair's even start.
        const std::vector<int32_t> entries = randomEntries(s, kPlaneBytes, rng);
        const std::ptrdiff_t stride = 2 * s.width + s.outPadding;
        Shape pairs = s;  // the output rows of pairs
        pairs.outPadding = static_cast<int32_t>(stride) - 2 * s.width;
        PageEndBytes out(outputBytes(pairs, 2 * s.width));
        fillRandom(out, rng);
        std::vector<uint8_t> expected = out.bytes();
        for (int32_t y = 0; y < s.rows; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                const int32_t start = entries[y * s.width + x] & ~1;
                expected[y * stride + 2 * x] = in.data()[start];
                expected[y * stride + 2 * x + 1] = in.data()[start + 1];
            }
        const std::vector<uint8_t> before = out.bytes();
        for (const wrp::CopyPlan& plan : kPlans) {
            std::copy(before.begin(), before.end(), out.begin());
            wrp::copyPairsNearest(MapRows{entries.data(), s.width, s.rows, kOneRow, plan}, in.data(),
                                  out.data(), stride);
            EXPECT_EQ(out.bytes(), expected) << "width " << s.width << ", " << nameOf(plan);
        }
    }
}

// Entries that walk along the rows of a plane whose rows lie between
// inaccessible pages, up to each row's first and last byte, forwards and
// backwards, now and then onto the next row: the windows must hold only
// bytes of the row, so a read into the gap faults. Rows of 16 bytes (one
// window) up to many windows, against the page before them and after them,
// top-down and bottom-up; the output equals the plain loop's.
TEST(CopyKernels, WindowsStayInsideTheRows) {
    std::mt19937 rng(14);
    constexpr int32_t kRows = 5, kWidth = 96, kOutRows = 20;
    for (const int32_t rowBytes : {16, 17, 23, 40, 100}) {
        for (const bool atPageStart : {true, false}) {
            for (const bool bottomUp : {false, true}) {
                RowGuardedPlane inU(kRows, rowBytes, atPageStart, bottomUp);
                RowGuardedPlane inV(kRows, rowBytes, atPageStart, bottomUp);
                for (int32_t r = 0; r < kRows; ++r)
                    for (int32_t c = 0; c < rowBytes; ++c) {
                        inU.row(r)[c] = static_cast<uint8_t>(rng());
                        inV.row(r)[c] = static_cast<uint8_t>(rng());
                    }
                const int32_t stride = inU.stride();
                std::vector<int32_t> entries(kWidth * kOutRows);
                std::vector<uint8_t> expectedU(entries.size()), expectedV(entries.size());
                for (int32_t y = 0; y < kOutRows; ++y) {
                    const bool forwards = y % 2 == 0;
                    int32_t row = y % kRows, column = forwards ? y % 4 : rowBytes - 1 - y % 4;
                    for (int32_t x = 0; x < kWidth; ++x) {
                        const int32_t i = y * kWidth + x;
                        entries[i] = row * stride + column;
                        expectedU[i] = inU.row(row)[column];
                        expectedV[i] = inV.row(row)[column];
                        column += static_cast<int32_t>(rng() % 3) * (forwards ? 1 : -1);
                        if (column < 0 || column >= rowBytes) {
                            row = (row + 1) % kRows;
                            column = forwards ? 0 : rowBytes - 1;
                        }
                    }
                }
                const MapRows map{entries.data(), kWidth, kOutRows, {stride, rowBytes, kRows}};
                const std::string what = std::to_string(rowBytes) + "-byte rows" +
                                         (atPageStart ? " at page starts" : " at page ends") +
                                         (bottomUp ? ", bottom-up" : "");
                for (const SimdLevel level : levelsHere()) {
                    std::vector<uint8_t> outU(entries.size()), outV(entries.size());
                    wrp::copyPlaneNearest(map, inU.plane(), outU.data(), kWidth, level);
                    EXPECT_EQ(outU, expectedU) << what << " at " << nameOf(level);
                    std::fill(outU.begin(), outU.end(), 0);
                    wrp::copyPlanePairNearest(map, inU.plane(), inV.plane(), outU.data(), outV.data(), kWidth,
                                              level);
                    EXPECT_EQ(outU, expectedU) << what << ", pair, at " << nameOf(level);
                    EXPECT_EQ(outV, expectedV) << what << ", pair, at " << nameOf(level);
                }
            }
        }
    }
}

// The plan follows the maps and the caches: rows that cross the source go in
// tiles whose lines fill half the level-1 cache, unless half of it holds a
// whole row's lines; rows along the source keep the row order, with windows
// only where neighbouring entries lie within one: most blocks while the
// frame stays in the last-level cache, nearly all once it outgrows it.
TEST(CopyKernels, PlanFollowsTheMapAndTheCaches) {
    constexpr int32_t kSide = 512, kWidth = 512, kRows = 8;
    const wrp::SourceRows source{kSide, kSide, kSide};
    std::vector<int32_t> circles(kWidth * kRows), steps1(kWidth * kRows), steps2(kWidth * kRows),
        mixed(kWidth * kRows);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const double angle = 6.283185307179586 * x / kWidth, radius = 100 + y;
            const int32_t column = static_cast<int32_t>(256 + radius * std::cos(angle));
            const int32_t row = static_cast<int32_t>(256 + radius * std::sin(angle));
            circles[y * kWidth + x] = row * kSide + column;
            steps1[y * kWidth + x] = (y + 100) * kSide + x / 2;
            steps2[y * kWidth + x] = (y + 100) * kSide + 2 * x;
            // Three rows in four fit windows (a view's middle rows), the others not (its rim).
            mixed[y * kWidth + x] = y % 4 == 3 ? steps2[y * kWidth + x] : steps1[y * kWidth + x];
        }
    constexpr int32_t kLastLevel = 32 << 20;
    constexpr int64_t kCached = kLastLevel / 2, kStreamed = int64_t{kLastLevel} * 2;
    struct Case {
        const char* what;
        const std::vector<int32_t>& entries;
        int32_t level1Bytes, lastLevelBytes;
        int64_t frameBytes;
        wrp::CopyPlan plan;
    };
    const Case cases[] = {
        {"circles, 32 KiB", circles, 32 * 1024, kLastLevel, kCached, {16, 256, false}},
        {"circles, 48 KiB", circles, 48 * 1024, kLastLevel, kCached, {16, 256, false}},
        {"circles, 8 KiB", circles, 8 * 1024, kLastLevel, kCached, {64, 64, false}},
        {"circles, a row's lines in half of 1 MiB", circles, 1024 * 1024, kLastLevel, kCached, {0, 0, false}},
        {"half steps", steps1, 32 * 1024, kLastLevel, kCached, {0, 0, true}},
        {"half steps, a frame beyond the last level", steps1, 32 * 1024, kLastLevel, kStreamed, {0, 0, true}},
        {"steps of 2 bytes", steps2, 32 * 1024, kLastLevel, kCached, {0, 0, false}},
        {"3 rows in 4 fit, a cached frame", mixed, 32 * 1024, kLastLevel, kCached, {0, 0, true}},
        {"3 rows in 4 fit, a frame beyond the last level", mixed, 32 * 1024, kLastLevel, kStreamed,
         {0, 0, false}},
        {"3 rows in 4 fit, no last level reported", mixed, 32 * 1024, 0, kStreamed, {0, 0, true}},
    };
    for (const Case& c : cases) {
        const wrp::CopyPlan plan =
            wrp::chooseCopyPlan(MapRows{c.entries.data(), kWidth, kRows, source},
                                wrp::CacheSizes{c.level1Bytes, 1024 * 1024, c.lastLevelBytes}, c.frameBytes);
        EXPECT_EQ(nameOf(plan), nameOf(c.plan)) << c.what;
    }
}

}  // namespace
