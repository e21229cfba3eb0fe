// Lens views' sampling: nearest entries, fill on misses, bilinear within 1
// of an exact bilinear value, and the span kernels equal to their plain forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include "camera_support.h"
#include "core/kernels_bilinear.h"
#include "core/kernels_fill.h"
#include "core/sample_entry.h"
#include "lens/geometry.h"
#include "simd_levels.h"

namespace {

using camera_test::Frame;
using camera_test::half;
using camera_test::Request;

// Source positions of one row of a grid (step 1: luma, 2: 4:2:0 chroma at
// its sites, the left luma column of its block, midway between the rows),
// in the plane's own pixels.
void positionsOfRow(const WRPCHandle& h, int32_t row, int32_t step, int32_t count,
                    std::vector<float>& X, std::vector<float>& Y) {
    X.resize(count);
    Y.resize(count);
    wrp::lens::sourcePositionsOfRow(h.setup.geometry, (row + 0.5) * step, 0.5, step, count,
                                    X.data(), Y.data(), h.setup.simd);
    if (step == 1) return;
    for (int32_t n = 0; n < count; ++n) {
        X[n] = X[n] * 0.5f + 0.25f;
        Y[n] = Y[n] * 0.5f;
    }
}

bool misses(float X, float Y, int32_t width, int32_t height) {
    return !(X >= 0.0f && X < width && Y >= 0.0f && Y < height);
}

// Exact bilinear value at (X, Y) of a plane (sample i centred at i + 0.5),
// coordinates clamped to the sample centres.
double bilinearReference(const uint8_t* plane, int32_t stride, int32_t bytes, int32_t width,
                         int32_t height, double X, double Y) {
    const double gx = std::min(std::max(X - 0.5, 0.0), width - 1.0);
    const double gy = std::min(std::max(Y - 0.5, 0.0), height - 1.0);
    const int32_t x0 = static_cast<int32_t>(gx), y0 = static_cast<int32_t>(gy);
    const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = gx - x0, fy = gy - y0;
    const auto at = [&](int32_t x, int32_t y) { return double(plane[y * stride + x * bytes]); };
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) +
           fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
}

// The bilinear cell of a plane position, as the maps round it (1/1024 of a
// pixel), kept inside the plane.
int32_t cellOf(float position, int32_t size) {
    const double grid = std::max(std::floor(position * 1024.0 + 0.5) / 1024.0 - 0.5, 0.0);
    return std::min(static_cast<int32_t>(grid), size - 2);
}

// The samples of a position's neighbourhood inside the image circle
// (camera_support.h); chroma planes here are 4:2:0.
uint32_t rimSamples(const WRPCHandle& h, bool chroma, float X, float Y, int32_t width, int32_t height) {
    return camera_test::samplesInsideCircle(h, chroma ? 0.5 : 1.0, chroma ? 0.25 : 0.0, chroma ? 0.5 : 1.0,
                                            cellOf(X, width), cellOf(Y, height));
}

// Each output sample of one plane against the value the positions give:
// fill on a miss, else the nearest sample or within 1 of the exact bilinear.
// Returns the largest bilinear error.
double checkPlane(const WRPCHandle& h, const uint8_t* in, int32_t inStride, int32_t inBytes,
                  const uint8_t* out, int32_t outStride, int32_t outBytes, bool chroma,
                  uint8_t fill) {
    const auto& s = h.setup;
    const int32_t step = chroma ? 2 : 1;
    const int32_t width = chroma ? half(s.dstWidth) : s.dstWidth;
    const int32_t rows = chroma ? half(s.dstHeight) : s.dstHeight;
    const int32_t srcW = chroma ? half(s.src.width) : s.src.width;
    const int32_t srcH = chroma ? half(s.src.height) : s.src.height;
    std::vector<float> X, Y;
    double worst = 0.0;
    for (int32_t y = 0; y < rows; ++y) {
        positionsOfRow(h, y, step, width, X, Y);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t got = out[y * outStride + x * outBytes];
            if (misses(X[x], Y[x], srcW, srcH)) {
                EXPECT_EQ(got, fill) << "miss at " << x << "," << y;
            } else if (!s.bilinear) {
                const int32_t sx = static_cast<int32_t>(std::floor(X[x]));
                const int32_t sy = static_cast<int32_t>(std::floor(Y[x]));
                EXPECT_EQ(got, in[sy * inStride + sx * inBytes]) << x << "," << y;
            } else if (const uint32_t inside = rimSamples(h, chroma, X[x], Y[x], srcW, srcH); inside != 0xF) {
                // At the rim: a blend of the samples inside the circle (of all four when none is).
                const int32_t cx = cellOf(X[x], srcW), cy = cellOf(Y[x], srcH);
                int32_t least = 255, most = 0;
                for (int32_t t = 0; t < 4; ++t)
                    if (inside == 0 || (inside >> t & 1) != 0) {
                        const int32_t v = in[(cy + (t >> 1)) * inStride + (cx + (t & 1)) * inBytes];
                        least = std::min(least, v), most = std::max(most, v);
                    }
                EXPECT_GE(got, least - 1) << "rim " << x << "," << y;
                EXPECT_LE(got, most + 1) << "rim " << x << "," << y;
            } else {
                const double want =
                    bilinearReference(in, inStride, inBytes, srcW, srcH, X[x], Y[x]);
                worst = std::max(worst, std::abs(got - want));
            }
        }
    }
    return worst;
}

struct Case {
    int32_t format;
    int32_t interpolation;
    int32_t view;
    int32_t srcW, srcH, dstW, dstH;
    double fov;
};

}  // namespace

// Every plane of every format, odd sizes among them, against positions
// taken straight from the geometry.
TEST(CameraSampling, EveryPlaneShowsItsPositionsSampleOrFill) {
    const Case cases[] = {
        {WRPC_FORMAT_I420, WRPC_INTERP_NEAREST, WRPC_VIEW_FLAT, 640, 360, 321, 181, 120},
        {WRPC_FORMAT_YV12, WRPC_INTERP_NEAREST, WRPC_VIEW_EQUIRECT, 501, 333, 400, 101, 359},
        {WRPC_FORMAT_NV12, WRPC_INTERP_NEAREST, WRPC_VIEW_CYLINDRICAL, 640, 480, 255, 99, 200},
        {WRPC_FORMAT_NV21, WRPC_INTERP_NEAREST, WRPC_VIEW_FLAT, 333, 501, 64, 64, 150},
        {WRPC_FORMAT_I420, WRPC_INTERP_BILINEAR, WRPC_VIEW_FLAT, 640, 360, 321, 181, 120},
        {WRPC_FORMAT_YV12, WRPC_INTERP_BILINEAR, WRPC_VIEW_EQUIRECT, 501, 333, 400, 101, 359},
        {WRPC_FORMAT_NV12, WRPC_INTERP_BILINEAR, WRPC_VIEW_CYLINDRICAL, 640, 480, 255, 99, 200},
        {WRPC_FORMAT_NV21, WRPC_INTERP_BILINEAR, WRPC_VIEW_FLAT, 333, 501, 63, 65, 150},
        {WRPC_FORMAT_NV12, WRPC_INTERP_BILINEAR, WRPC_VIEW_FLAT, 7, 5, 31, 17, 170},  // tiny source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", interp " << c.interpolation
                                        << ", view " << c.view << ", " << c.dstW << "x" << c.dstH);
        Request r(c.format, c.srcW, c.srcH, c.dstW, c.dstH);
        r.view.kind = c.view;
        r.view.hfovDegrees = c.fov;
        r.view.yawDegrees = 20;
        r.view.pitchDegrees = -10;
        r.lens.fovDegrees = 200;  // rays beyond 90 degrees see the picture too
        r.sampling = {c.interpolation, 1, 2, 3, WRPC_ANTIALIAS_OFF};
        camera_test::Handle h;
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        ASSERT_EQ(r.correct(h.get()), WRPC_OK);
        const WRPCImage& in = r.src.image();
        const WRPCImage& out = r.dst.image();
        double worst = checkPlane(*h, in.planeY, in.strideY, 1, out.planeY, out.strideY, 1, false, 1);
        if (camera_test::semiPlanar(c.format)) {
            // NV21 stores V first: the fill and the samples keep the pair order.
            const bool vFirst = c.format == WRPC_FORMAT_NV21;
            for (int32_t b = 0; b < 2; ++b)
                worst = std::max(worst, checkPlane(*h, in.planeU + b, in.strideU, 2, out.planeU + b,
                                                   out.strideU, 2, true, (b == 0) != vFirst ? 2 : 3));
        } else {
            worst = std::max(worst, checkPlane(*h, in.planeU, in.strideU, 1, out.planeU, out.strideU, 1, true, 2));
            worst = std::max(worst, checkPlane(*h, in.planeV, in.strideV, 1, out.planeV, out.strideV, 1, true, 3));
        }
        EXPECT_LE(worst, 1.0);
    }
}

// The worst case of weight rounding: a source of 0/255 edges everywhere,
// positions everywhere in between.
TEST(CameraSampling, BilinearStaysWithinOneOfTheExactValueOnHardEdges) {
    Request r(WRPC_FORMAT_I420, 256, 256, 500, 500);
    for (size_t i = 0; i < r.src.y().size(); ++i) r.src.y()[i] = ((i * 7919) >> 3) & 1 ? 255 : 0;
    r.view.hfovDegrees = 37;  // magnified: many positions per source cell
    r.view.rollDegrees = 13;
    r.sampling.interpolation = WRPC_INTERP_BILINEAR;
    camera_test::Handle h;
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    ASSERT_EQ(r.correct(h.get()), WRPC_OK);
    const WRPCImage& in = r.src.image();
    const WRPCImage& out = r.dst.image();
    const double worst = checkPlane(*h, in.planeY, in.strideY, 1, out.planeY, out.strideY, 1, false, 16);
    EXPECT_LE(worst, 1.0);
    EXPECT_GT(worst, 0.5);  // the rounding is exercised, not a trivially exact case
}

// A lens of a narrow field: everything beyond it is fill, nothing folds back.
TEST(CameraSampling, RaysBeyondTheLensFieldShowTheFill) {
    Request r(WRPC_FORMAT_I420, 400, 400, 200, 100);
    r.lens.fovDegrees = 90;
    r.view.kind = WRPC_VIEW_EQUIRECT;
    r.view.hfovDegrees = 360;
    r.view.vfovDegrees = 180;
    std::fill(r.src.y().begin(), r.src.y().end(), 200);
    camera_test::Handle h;
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    ASSERT_EQ(r.correct(h.get()), WRPC_OK);
    // Longitude 0 at x = 100: within 45 degrees of the axis shows the
    // picture, from 60 degrees on only fill.
    const auto pixel = [&](int32_t x, int32_t y) { return r.dst.y()[y * r.dst.image().strideY + x]; };
    EXPECT_EQ(pixel(100, 50), 200);
    EXPECT_EQ(pixel(100 + 20, 50), 200);  // 36 degrees
    for (int32_t x = 0; x < 200; ++x)
        if (std::abs(x + 0.5 - 100) > 34) {
            EXPECT_EQ(pixel(x, 50), 16) << x;
        }
    EXPECT_EQ(pixel(100, 5), 16);  // 81 degrees up
}

namespace {

// A random map: sample entries inside a plane, fill entries in runs at the
// ends and scattered in some rows, as the views make them.
std::vector<int32_t> randomEntries(std::mt19937& rng, int32_t width, int32_t rows, int32_t stride,
                                   int32_t planeRows, int32_t step) {
    std::vector<int32_t> entries(static_cast<size_t>(width) * rows);
    std::uniform_int_distribution<int32_t> sx(0, (stride - 2 * step) / step), sy(0, planeRows - 2);
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t lead = std::uniform_int_distribution<int32_t>(0, width)(rng);
        const int32_t tail = std::uniform_int_distribution<int32_t>(lead, width)(rng);
        const bool holes = rng() % 3 == 0;
        for (int32_t x = 0; x < width; ++x) {
            const bool fill = x < lead || x >= tail || (holes && rng() % 5 == 0);
            entries[y * width + x] = fill ? wrp::kFillEntry : sx(rng) * step + sy(rng) * stride;
        }
    }
    return entries;
}

void expectSpan(const wrp::RowSpan& got, const wrp::RowSpan& want) {
    EXPECT_EQ(got.begin, want.begin);
    EXPECT_EQ(got.end, want.end);
    EXPECT_EQ(got.dense, want.dense);
}

std::vector<wrp::RowSpan> spansOf(const std::vector<int32_t>& entries, int32_t width, int32_t rows) {
    std::vector<wrp::RowSpan> spans(rows);
    for (int32_t y = 0; y < rows; ++y) spans[y] = wrp::spanOfRow(&entries[y * width], width);
    return spans;
}

}  // namespace

TEST(CameraSampling, SpanKernelsGiveWhatThePlainFormsGive) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        const int32_t width = std::uniform_int_distribution<int32_t>(1, 70)(rng);
        const int32_t rows = std::uniform_int_distribution<int32_t>(1, 9)(rng);
        const int32_t stride = 64, planeRows = 20;
        std::vector<uint8_t> in(stride * planeRows);
        for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
        std::vector<uint32_t> weights(static_cast<size_t>(width) * rows);
        for (uint32_t& w : weights)
            w = wrp::packBilinearWeights(rng() % 1025, rng() % 1025);
        for (int32_t step : {1, 2}) {
            const auto entries = randomEntries(rng, width, rows, stride, planeRows, step);
            const auto spans = spansOf(entries, width, rows);
            const int32_t outStride = width * step + 3;
            std::vector<uint8_t> fast(outStride * rows, 0xEE), plain(fast), other(fast);
            // Each round copies the spans at another level the machine has.
            const auto level = wrp_test::levelsHere()[size_t(round) % wrp_test::levelsHere().size()];
            const wrp::FillMapRows map{entries.data(), spans.data(), width, rows, level,
                                       {stride, stride, planeRows}};
            const wrp::BilinearMapRows bmap{entries.data(), weights.data(), spans.data(), width, rows,
                                            level};
            if (step == 1) {
                wrp::copyPlaneNearestFill(map, in.data(), fast.data(), outStride, 9);
                wrp::copyPlaneNearestFillSampleBySample(map, in.data(), plain.data(), outStride, 9);
                EXPECT_EQ(fast, plain);
                // The U, V kernel: two planes, one stride.
                std::vector<uint8_t> v(fast.size(), 0xEE);
                wrp::copyPlanePairNearestFill(map, in.data(), in.data(), other.data(), v.data(),
                                              outStride, 9, 9);
                EXPECT_EQ(other, plain);
                EXPECT_EQ(v, plain);
                wrp::copyPlaneBilinear(bmap, in.data(), stride, fast.data(), outStride, 9);
                wrp::copyPlaneBilinearSampleBySample(bmap, in.data(), stride, plain.data(), outStride, 9);
            } else {
                wrp::copyPairsNearestFill(map, in.data(), fast.data(), outStride, 9, 8);
                wrp::copyPairsNearestFillSampleBySample(map, in.data(), plain.data(), outStride, 9, 8);
                EXPECT_EQ(fast, plain);
                wrp::copyPairsBilinear(bmap, in.data(), stride, fast.data(), outStride, 9, 8);
                wrp::copyPairsBilinearSampleBySample(bmap, in.data(), stride, plain.data(), outStride, 9, 8);
            }
            EXPECT_EQ(fast, plain) << "bilinear, step " << step;
        }
    }
}

// The row forms of the nearest rule give exactly what the per-sample form
// (floorToInt32 and the range test) gives, edges and non-finite values
// included, at every instruction-set level; the bilinear forms give what the
// plain loop gives; and every level's tally gives the span of the row.
TEST(CameraSampling, RowEntriesFollowTheMapEntryRule) {
    const float specials[] = {0.0f, -0.0f, -1e-7f, 1e-7f, 0.5f, 0.9999999f, 1.0f, 99.99999f, 100.0f,
                              100.5f, -1.0f, -0.5f, 3e9f, -3e9f, INFINITY, -INFINITY, NAN};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> any(-20.0f, 220.0f);
    std::vector<float> X, Y;
    for (float a : specials)
        for (float b : specials) {
            X.push_back(a);
            Y.push_back(b);
        }
    for (int i = 0; i < 5000; ++i) {
        X.push_back(any(rng));
        Y.push_back(any(rng));
    }
    const int32_t n = static_cast<int32_t>(X.size());
    // Strides that fit 16 bits (the vector forms) and one that does not.
    for (const wrp::PlaneLayout plane : {wrp::PlaneLayout{100, 100, 128, 1}, wrp::PlaneLayout{100, 50, -256, 2},
                                         wrp::PlaneLayout{100, 100, -32768, 1}, wrp::PlaneLayout{100, 100, 40000, 2}})
        for (float scale : {1.0f, 0.5f}) {
            std::vector<int32_t> plain(X.size());
            std::vector<uint32_t> plainWeights(X.size());
            wrp::bilinearEntriesOfRow_C(plane, X.data(), Y.data(), scale, n, plain.data(),
                                           plainWeights.data());
            for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                SCOPED_TRACE(testing::Message() << "level " << wrp_test::nameOf(level) << " scale "
                                                << scale << " stride " << plane.stride);
                // Runs of several lengths, as the rows come in chunks.
                std::vector<int32_t> row(X.size());
                wrp::SpanTally tally;
                for (int32_t at = 0, run = 1; at < n; at += run, run = run % 37 + 5)
                    wrp::nearestEntriesOfRow(plane, X.data() + at, Y.data() + at, scale,
                                             std::min(run, n - at), row.data() + at, tally, level);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(row[i], wrp::nearestEntry(plane, X[i] * scale, Y[i] * scale))
                        << X[i] << ", " << Y[i];
                expectSpan(tally.span(n), wrp::spanOfRow(row.data(), n));

                std::vector<uint32_t> weights(X.size());
                wrp::SpanTally bilinearTally;
                wrp::bilinearEntriesOfRow(plane, X.data(), Y.data(), scale, n, row.data(),
                                          weights.data(), bilinearTally, level);
                EXPECT_EQ(row, plain);
                EXPECT_EQ(weights, plainWeights);
                expectSpan(bilinearTally.span(n), wrp::spanOfRow(row.data(), n));
            }
        }
}

// Bilinear cells at the largest side the library takes (WRPC_MAX_SIDE
// columns): positions up to the last pixel's right edge keep their fixed
// point in int32, at every level, and land in the cell a double-precision
// reference gives: the neighbourhood left of grid position x - 0.5, the
// last one carrying all the weight on its right sample past the last
// centre.
TEST(CameraSampling, BilinearCellsAtTheLargestSide) {
    constexpr int32_t kSide = WRPC_MAX_SIDE;
    const wrp::PlaneLayout plane{kSide, 2, kSide, 1};
    const float xs[] = {kSide - 0.25f, kSide - 0.5f, kSide - 0.75f, kSide - 1.0f, kSide - 1.25f,
                        kSide - 1.5f,  kSide - 2.0f, kSide / 2 + 0.75f, 0.75f, 0.25f};
    const int32_t n = static_cast<int32_t>(std::size(xs));
    const std::vector<float> X(std::begin(xs), std::end(xs)), Y(n, 0.75f);
    for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
        std::vector<int32_t> entries(n);
        std::vector<uint32_t> weights(n);
        wrp::SpanTally tally;
        wrp::bilinearEntriesOfRow(plane, X.data(), Y.data(), 1.0f, n, entries.data(), weights.data(), tally,
                                  level);
        for (int32_t i = 0; i < n; ++i) {
            const double grid = std::max(0.0, double{xs[i]} - 0.5);
            const bool edge = std::floor(grid) > kSide - 2;
            const int32_t cell = edge ? kSide - 2 : static_cast<int32_t>(std::floor(grid));
            const uint32_t wx = edge ? 1024 : static_cast<uint32_t>(std::lround((grid - cell) * 1024));
            EXPECT_EQ(entries[i], cell) << "x " << xs[i] << " at " << wrp_test::nameOf(level);
            EXPECT_EQ(weights[i], wrp::packBilinearWeights(wx, 256)) << "x " << xs[i];
        }
    }
}

// Spans tallied on the way: rows all fill, all samples, fill at either end,
// holes, every level and run lengths around the vector widths.
TEST(CameraSampling, TalliedSpansAreTheSpansOfTheRows) {
    const wrp::PlaneLayout plane{64, 64, 64, 1};
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        const int32_t width = std::uniform_int_distribution<int32_t>(1, 40)(rng);
        const int32_t lead = std::uniform_int_distribution<int32_t>(0, width)(rng);
        const int32_t tail = std::uniform_int_distribution<int32_t>(lead, width)(rng);
        const bool holes = round % 3 == 0;
        std::vector<float> X(width), Y(width, 10.5f);
        for (int32_t x = 0; x < width; ++x) {
            const bool fill = x < lead || x >= tail || (holes && rng() % 4 == 0);
            X[x] = fill ? -3.0f : static_cast<float>(x) + 0.25f;
        }
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            std::vector<int32_t> row(width);
            std::vector<uint32_t> weights(width);
            wrp::SpanTally nearest, bilinear;
            const int32_t run = 1 + round % 17;
            for (int32_t at = 0; at < width; at += run) {
                const int32_t count = std::min(run, width - at);
                wrp::bilinearEntriesOfRow(plane, X.data() + at, Y.data() + at, 1.0f, count,
                                          row.data() + at, weights.data() + at, bilinear, level);
                wrp::nearestEntriesOfRow(plane, X.data() + at, Y.data() + at, 1.0f, count,
                                         row.data() + at, nearest, level);
            }
            SCOPED_TRACE(testing::Message() << "level " << wrp_test::nameOf(level) << " width "
                                            << width << " run " << run);
            expectSpan(nearest.span(width), wrp::spanOfRow(row.data(), width));
            expectSpan(bilinear.span(width), wrp::spanOfRow(row.data(), width));
        }
    }
}

// Negative strides, source and output, every format: the same picture, the
// same output.
TEST(CameraSampling, NegativeStridesShowTheSamePicture) {
    for (int32_t format = 1; format < WRPC_FORMAT_COUNT; ++format)
        for (int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", interp " << interpolation);
            Request r(format, 161, 99, 71, 41);
            r.view.hfovDegrees = 140;
            r.sampling.interpolation = interpolation;
            camera_test::Handle h(71, 41);
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            ASSERT_EQ(r.correct(h.get()), WRPC_OK);

            camera_test::Flipped src(r.src);
            Frame out(r.dst);
            for (int32_t p = 0; p < 3; ++p) std::fill(out.plane(p).begin(), out.plane(p).end(), 0);
            camera_test::Flipped dst(out);
            ASSERT_EQ(WRPC_Configure(h.get(), &src.image, &dst.image, &r.lens, &r.view, &r.sampling), WRPC_OK);
            ASSERT_EQ(WRPC_Correct(h.get(), &src.image, &dst.image), WRPC_OK);
            // dst's rows, read back top first, are the positive-stride output.
            for (int32_t p = 0; p < 3; ++p) {
                int32_t rowBytes = 0, rows = 0;
                WRPC_PlaneSize(&dst.image, p, &rowBytes, &rows);
                const uint8_t* plane = camera_test::planeOf(dst.image, p);
                const int32_t stride = camera_test::strideOf(dst.image, p);
                for (int32_t row = 0; row < rows; ++row)
                    ASSERT_TRUE(std::equal(plane + row * stride, plane + row * stride + rowBytes,
                                           r.dst.plane(p).begin() + row * camera_test::strideOf(r.dst.image(), p)))
                        << "plane " << p << ", row " << row;
            }
        }
}
