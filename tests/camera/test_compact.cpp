// The compact nearest maps (core/kernels_compact.h): the kernels, from maps
// built by compactNearestRow, write what the sample-by-sample forms write
// from the int32 entries, at every level; and whole corrections of the
// formats that take them equal the int32 entries' meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "camera_api/formats.h"
#include "camera_support.h"
#include "core/kernels_compact.h"
#include "core/kernels_fill.h"
#include "core/kernels_samples.h"
#include "simd_levels.h"

namespace {

using camera_test::Frame;
using camera_test::Handle;
using camera_test::Request;

// How a case's rows walk the source: along a row at a step (views), across
// rows (a ring crossing the source, whose blocks spread beyond 16 bits).
struct Walk {
    const char* name;
    int32_t stepX, stepY;   // source pixels per output, x and rows
    int32_t holes;          // one fill entry in `holes` (0: none), besides fill at the row's ends
    bool backwards;         // entries falling along the row (a mirrored view)
};

constexpr Walk kWalks[] = {
    {"along", 1, 0, 0, false},  {"magnified", 0, 0, 0, false}, {"every-other", 2, 0, 0, false},
    {"mirrored", 1, 0, 0, true}, {"diagonal", 1, 1, 0, false},  {"across", 3, 40, 0, false},
    {"holes", 1, 0, 7, false},
};

struct Plane {
    int32_t stride, rowBytes, rows;
};

// Entries of `rows` rows of `width` outputs on a plane of `plane`'s rows
// (pixelBytes 1 or 2), up to 89 of each row's first and last fill (runs of fill blocks).
std::vector<int32_t> entriesOf(const Walk& w, const Plane& plane, int32_t pixelBytes, int32_t width,
                               int32_t rows, std::mt19937& rng) {
    std::vector<int32_t> entries(static_cast<size_t>(width) * rows);
    const int32_t columns = plane.rowBytes / pixelBytes;
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t lead = static_cast<int32_t>(rng() % 90), tail = static_cast<int32_t>(rng() % 90);
        const int32_t x0 = static_cast<int32_t>(rng() % columns), y0 = static_cast<int32_t>(rng() % plane.rows);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t n = w.backwards ? width - x : x;
            const int32_t step = w.stepX == 0 ? n / 3 : n * w.stepX;
            const int32_t sx = (x0 + step) % columns, sy = (y0 + n * w.stepY + step / columns) % plane.rows;
            const bool fill = x < lead || x >= width - tail || (w.holes != 0 && rng() % w.holes == 0);
            // A negative stride puts row 0 at the plane pointer, the rest below it.
            entries[static_cast<size_t>(y) * width + x] =
                fill ? wrp::kFillEntry : sx * pixelBytes + sy * plane.stride;
        }
    }
    return entries;
}

struct CompactMaps {
    std::vector<wrp::CompactBlock> blocks;
    std::vector<uint16_t> offsets;
    wrp::CompactMapRows rows(const std::vector<int32_t>& entries, int32_t width, int32_t count,
                             wrp::SimdLevel level) const {
        return {blocks.data(), offsets.data(), entries.data(), width, count, level};
    }
};

CompactMaps compactOf(const std::vector<int32_t>& entries, int32_t width, int32_t rows,
                      const wrp::SourceRows& source, bool pairs) {
    const int32_t blocksPerRow = wrp::compactBlocksOf(width);
    CompactMaps m{std::vector<wrp::CompactBlock>(static_cast<size_t>(blocksPerRow) * rows),
                  std::vector<uint16_t>(static_cast<size_t>(blocksPerRow) * rows * wrp::kCompactBlock)};
    for (int32_t y = 0; y < rows; ++y)
        wrp::compactNearestRow(&entries[static_cast<size_t>(y) * width], width, source, pairs,
                               &m.blocks[static_cast<size_t>(y) * blocksPerRow],
                               &m.offsets[static_cast<size_t>(y) * blocksPerRow * wrp::kCompactBlock],
                               wrp::SimdLevel::C);
    return m;
}

}  // namespace

// Each walk over planes with and without padding, upside down (a negative
// stride), at odd widths (a last, shorter block), for planes, U and V
// together and pairs: equal to the sample-by-sample form at every level;
// and the table as a whole takes windows, gathers, escapes and fill blocks.
TEST(CameraCompact, KernelsGiveWhatTheEntriesMean) {
    std::mt19937 rng(5);
    int32_t windows = 0, gathers = 0, escapes = 0, fills = 0;
    const Plane planes[] = {{640, 640, 60}, {700, 637, 60}, {-700, 637, 60}, {2400, 2400, 90}};
    for (const Walk& walk : kWalks)
        for (const Plane& plane : planes)
            for (const int32_t width : {150, 257})
                for (const bool pairs : {false, true}) {
                    SCOPED_TRACE(std::string(walk.name) + " stride " + std::to_string(plane.stride) + " width " +
                                 std::to_string(width) + (pairs ? " pairs" : ""));
                    const int32_t rows = 5, pixelBytes = pairs ? 2 : 1;
                    const wrp::SourceRows source{plane.stride, plane.rowBytes, plane.rows};
                    const auto entries = entriesOf(walk, plane, pixelBytes, width, rows, rng);
                    const CompactMaps compact = compactOf(entries, width, rows, source, pairs);
                    for (const wrp::CompactBlock& k : compact.blocks) {
                        if (k.base == wrp::kFillEntry) {
                            (k.window[0] == wrp::kFillBlock ? fills : escapes) += 1;
                            continue;
                        }
                        for (uint16_t window : k.window) (window == wrp::kNoWindow ? gathers : windows) += 1;
                    }
                    // The plane's bytes, its pointer at row 0 (the top row of a negative stride).
                    const size_t bytes = static_cast<size_t>(std::abs(plane.stride)) * (plane.rows - 1) + plane.rowBytes;
                    std::vector<uint8_t> memory(bytes);
                    for (uint8_t& b : memory) b = static_cast<uint8_t>(rng());
                    const uint8_t* in = memory.data() + (plane.stride < 0 ? bytes - plane.rowBytes : 0);
                    const std::vector<wrp::RowSpan> spans(rows);  // the plain forms read none
                    const wrp::FillMapRows wide{entries.data(), spans.data(), width, rows, wrp::SimdLevel::C, source};
                    const int32_t outStride = width * pixelBytes + 5;
                    std::vector<uint8_t> want(static_cast<size_t>(outStride) * rows, 0xEE);
                    if (pairs)
                        wrp::copyPairsNearestFillSampleBySample(wide, in, want.data(), outStride, 9, 8);
                    else
                        wrp::copyPlaneNearestFillSampleBySample(wide, in, want.data(), outStride, 9);
                    for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                        SCOPED_TRACE(wrp_test::nameOf(level));
                        const wrp::CompactMapRows map = compact.rows(entries, width, rows, level);
                        std::vector<uint8_t> got(want.size(), 0xEE), v(want.size(), 0xEE);
                        if (pairs) {
                            wrp::copyPairsNearestCompact(map, in, got.data(), outStride, 9, 8);
                            EXPECT_EQ(got, want);
                            continue;
                        }
                        wrp::copyPlaneNearestCompact(map, in, got.data(), outStride, 9);
                        EXPECT_EQ(got, want);
                        std::fill(got.begin(), got.end(), 0xEE);
                        wrp::copyPlanePairNearestCompact(map, in, in, got.data(), v.data(), outStride, 9, 9);
                        EXPECT_EQ(got, want);
                        EXPECT_EQ(v, want);
                    }
                }
    EXPECT_GT(windows, 0);
    EXPECT_GT(gathers, 0);
    EXPECT_GT(escapes, 0);
    EXPECT_GT(fills, 0);
}

// Bilinear byte planes: each walk, with random weights, padded or not,
// upside down, at odd widths; equal to the sample-by-sample form at every
// level, windows and escapes both taken.
TEST(CameraCompact, BilinearKernelGivesWhatTheEntriesMean) {
    std::mt19937 rng(9);
    int32_t windows = 0, escapes = 0;
    const Plane planes[] = {{640, 640, 60}, {700, 637, 60}, {-700, 637, 60}, {2400, 2400, 90}};
    for (const Walk& walk : kWalks)
        for (const Plane& plane : planes)
            for (const int32_t width : {150, 257}) {
                SCOPED_TRACE(std::string(walk.name) + " stride " + std::to_string(plane.stride) + " width " +
                             std::to_string(width));
                const int32_t rows = 5;
                const wrp::SourceRows source{plane.stride, plane.rowBytes, plane.rows};
                // Top-left samples of neighbourhoods inside the plane.
                const Plane corners{plane.stride, plane.rowBytes - 1, plane.rows - 1};
                const auto entries = entriesOf(walk, corners, 1, width, rows, rng);
                std::vector<uint32_t> weights(entries.size());
                for (uint32_t& w : weights) w = wrp::packBilinearWeights(rng() % 1025, rng() % 1025);
                const int32_t blocksPerRow = wrp::bilinearBlocksOf(width);
                std::vector<wrp::CompactBlock> blocks(static_cast<size_t>(blocksPerRow) * rows);
                std::vector<uint16_t> offsets(blocks.size() * wrp::kBilinearBlock);
                for (int32_t y = 0; y < rows; ++y)
                    wrp::compactBilinearRow(&entries[static_cast<size_t>(y) * width], width, source,
                                            &blocks[static_cast<size_t>(y) * blocksPerRow],
                                            &offsets[static_cast<size_t>(y) * blocksPerRow * wrp::kBilinearBlock],
                                            wrp::SimdLevel::C);
                for (const wrp::CompactBlock& k : blocks) {
                    escapes += k.base == wrp::kFillEntry && k.window[0] == wrp::kEscapeBlock;
                    windows += k.base != wrp::kFillEntry && k.window[0] != wrp::kNoWindow;
                }
                const size_t bytes = static_cast<size_t>(std::abs(plane.stride)) * (plane.rows - 1) + plane.rowBytes;
                std::vector<uint8_t> memory(bytes);
                for (uint8_t& b : memory) b = static_cast<uint8_t>(rng());
                const uint8_t* in = memory.data() + (plane.stride < 0 ? bytes - plane.rowBytes : 0);
                const std::vector<wrp::RowSpan> spans(rows);
                const wrp::BilinearMapRows wide{entries.data(), weights.data(), spans.data(), width, rows,
                                                wrp::SimdLevel::C};
                const int32_t outStride = width + 5;
                std::vector<uint8_t> want(static_cast<size_t>(outStride) * rows, 0xEE);
                wrp::copyPlaneBilinearSampleBySample(wide, in, plane.stride, want.data(), outStride, 9);
                for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                    SCOPED_TRACE(wrp_test::nameOf(level));
                    std::vector<uint8_t> got(want.size(), 0xEE), v(want.size(), 0xEE);
                    const wrp::CompactBilinearRows map{blocks.data(), offsets.data(), entries.data(), weights.data(),
                                                       width,         rows,           level};
                    wrp::copyPlaneBilinearCompact(map, in, plane.stride, got.data(), outStride, 9);
                    EXPECT_EQ(got, want);
                    // U and V through the same maps.
                    std::fill(got.begin(), got.end(), 0xEE);
                    wrp::copyPlanePairBilinearCompact(map, in, in, plane.stride, got.data(), v.data(), outStride, 9,
                                                      9);
                    EXPECT_EQ(got, want);
                    EXPECT_EQ(v, want);
                }
            }
    EXPECT_GT(windows, 0);
    EXPECT_GT(escapes, 0);
}

namespace {

// The blocks' rule written plainly, in 64-bit arithmetic with the row's
// column by division: the builders' reference. `reach`: bytes after each
// entry a window holds too (1 for bilinear); `packedRows`: a window may
// cross rows of a plane without padding (nearest).
void compactRowPlainly(const int32_t* entries, int32_t width, const wrp::SourceRows& rows, int32_t block,
                       int32_t reach, bool packedRows, bool pairs, wrp::CompactBlock* blocks, uint16_t* offsets) {
    const int64_t pitch = std::abs(int64_t{rows.stride});
    const bool fit = rows.rowBytes >= 16 && rows.rows > 0 && pitch >= rows.rowBytes;
    const int64_t lowest = rows.stride < 0 ? int64_t{rows.stride} * (rows.rows - 1) : 0;
    const auto windowOf = [&](const int64_t* at, int64_t& start) {
        const int64_t lo = *std::min_element(at, at + block / 2), hi = *std::max_element(at, at + block / 2) + reach;
        if (!fit || hi - lo >= 16) return false;
        if (packedRows && pitch == rows.rowBytes) {
            start = std::max(hi - 15, lowest);
            return lo >= start;
        }
        const int64_t column = ((hi % pitch) + pitch) % pitch;
        start = hi - std::min<int64_t>(column, 15);
        return lo >= start && column < rows.rowBytes;
    };
    for (int32_t x = 0, b = 0; x < width; x += block, ++b) {
        const int32_t count = std::min(width - x, block);
        std::vector<int64_t> at(block);
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        int32_t fills = 0;
        for (int32_t i = 0; i < count; ++i) {
            fills += entries[x + i] == wrp::kFillEntry;
            at[i] = pairs ? entries[x + i] & ~int64_t{1} : entries[x + i];
            if (entries[x + i] != wrp::kFillEntry) lo = std::min(lo, at[i]), hi = std::max(hi, at[i]);
        }
        std::fill_n(offsets + x, block, uint16_t{0});
        if (fills > 0 || hi - lo > 0xFFFF) {
            blocks[b] = {wrp::kFillEntry, {fills == count ? wrp::kFillBlock : wrp::kEscapeBlock, 0}};
            continue;
        }
        int64_t start[2] = {0, 0}, base = lo;
        bool windowed[2] = {false, false};
        for (int32_t h = 0; h < 2; ++h)
            windowed[h] = count == block && !pairs && windowOf(&at[h * block / 2], start[h]);
        for (int32_t h = 0; h < 2; ++h)
            if (windowed[h] && hi - std::min(base, start[h]) < 0xFFFF) base = std::min(base, start[h]);
        blocks[b].base = static_cast<int32_t>(base);
        for (int32_t h = 0; h < 2; ++h)
            blocks[b].window[h] = windowed[h] && start[h] >= base ? static_cast<uint16_t>(start[h] - base)
                                                                  : wrp::kNoWindow;
        for (int32_t i = 0; i < count; ++i) offsets[x + i] = static_cast<uint16_t>(at[i] - base);
    }
    if (block != wrp::kCompactBlock) return;
    // Nearest rows where under a quarter of the halves have a window keep none.
    int32_t halves = 0, windowedHalves = 0;
    for (int32_t k = 0; k < wrp::compactBlocksOf(width); ++k)
        if (blocks[k].base != wrp::kFillEntry)
            halves += 2, windowedHalves += (blocks[k].window[0] != wrp::kNoWindow) + (blocks[k].window[1] != wrp::kNoWindow);
    if (4 * windowedHalves < halves)
        for (int32_t k = 0; k < wrp::compactBlocksOf(width); ++k)
            if (blocks[k].base != wrp::kFillEntry) blocks[k].window[0] = blocks[k].window[1] = wrp::kNoWindow;
}

// A block's head as text, for a failure's message.
std::string headOf(const wrp::CompactBlock& k) {
    return std::to_string(k.base) + " " + std::to_string(k.window[0]) + " " + std::to_string(k.window[1]);
}

}  // namespace

// The builders give the plain rule's blocks and offsets, bit for bit, at
// every level: each walk over the kernel tests' planes, a plane too narrow
// for windows, one without padding upside down, and planes whose entries
// reach near both ends of int32 (the rows' columns at their widest).
TEST(CameraCompact, BuildersGiveThePlainRulesBlocks) {
    std::mt19937 rng(13);
    const Plane planes[] = {{640, 640, 60},  {700, 637, 60},      {-700, 637, 60},       {2400, 2400, 90},
                            {12, 12, 50},    {-640, 640, 60},     {1 << 21, 2000, 1000}, {-(1 << 21), 4000, 1000},
                            {2047, 1999, 900000}};
    int32_t windows = 0, blockCount = 0;
    for (const Walk& walk : kWalks)
        for (const Plane& plane : planes)
            for (const int32_t width : {150, 257})
                for (const int32_t kind : {0, 1, 2}) {  // nearest planes, nearest pairs, bilinear
                    SCOPED_TRACE(std::string(walk.name) + " stride " + std::to_string(plane.stride) + " width " +
                                 std::to_string(width) + " kind " + std::to_string(kind));
                    const bool pairs = kind == 1, bilinear = kind == 2;
                    const int32_t rows = 4, block = bilinear ? wrp::kBilinearBlock : wrp::kCompactBlock;
                    const wrp::SourceRows source{plane.stride, plane.rowBytes, plane.rows};
                    const auto entries = entriesOf(walk, plane, pairs ? 2 : 1, width, rows, rng);
                    const size_t perRow = static_cast<size_t>(width + block - 1) / block;
                    std::vector<wrp::CompactBlock> want(perRow * rows);
                    std::vector<uint16_t> wantOffsets(want.size() * block);
                    for (int32_t y = 0; y < rows; ++y)
                        compactRowPlainly(&entries[static_cast<size_t>(y) * width], width, source, block,
                                          bilinear ? 1 : 0, !bilinear, pairs, &want[y * perRow],
                                          &wantOffsets[y * perRow * block]);
                    for (const wrp::CompactBlock& k : want) windows += k.base != wrp::kFillEntry && k.window[0] != wrp::kNoWindow;
                    blockCount += static_cast<int32_t>(want.size());
                    for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
                        SCOPED_TRACE(wrp_test::nameOf(level));
                        std::vector<wrp::CompactBlock> got(want.size());
                        std::vector<uint16_t> gotOffsets(wantOffsets.size(), 0xAAAA);
                        for (int32_t y = 0; y < rows; ++y) {
                            const int32_t* e = &entries[static_cast<size_t>(y) * width];
                            const size_t k = y * perRow, d = k * block;
                            if (bilinear)
                                wrp::compactBilinearRow(e, width, source, &got[k], &gotOffsets[d], level);
                            else
                                wrp::compactNearestRow(e, width, source, pairs, &got[k], &gotOffsets[d], level);
                        }
                        for (size_t k = 0; k < got.size(); ++k)
                            EXPECT_EQ(headOf(got[k]), headOf(want[k])) << "block " << k;
                        EXPECT_EQ(gotOffsets, wantOffsets);
                    }
                }
    EXPECT_GT(windows, blockCount / 10);
}

namespace {

// What a correction through the int32 entries gives: each pass of the
// format sample by sample over its grid's entries.
void correctSampleBySample(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst) {
    using namespace wrp::camera;
    const Setup& s = h.setup;
    const FormatLayout& f = *s.layout;
    for (int32_t p = 0; p < f.passCount; ++p) {
        const PlanePass& pass = f.passes[p];
        const MapSet& maps = pass.chromaGrid ? h.maps.chroma : h.maps.luma;
        const GridSize grid = gridSize(f, pass.chromaGrid, s.dstWidth, s.dstHeight);
        const wrp::PixelSamples samples = pixelSamplesOf(f, pass, s.fill);
        if (s.bilinear) {
            const wrp::BilinearMapRows map{maps.entries, maps.weights, maps.spans, grid.width, grid.height,
                                           wrp::SimdLevel::C};
            wrp::copySamplesBilinearSampleBySample(map, samples, planeOf(src, pass.plane), strideOf(src, pass.plane),
                                                   planeOf(dst, pass.plane), strideOf(dst, pass.plane));
            continue;
        }
        const wrp::FillMapRows map{maps.entries, maps.spans, grid.width, grid.height, wrp::SimdLevel::C, {}};
        wrp::copySamplesNearestSampleBySample(map, samples, planeOf(src, pass.plane), planeOf(dst, pass.plane),
                                              strideOf(dst, pass.plane));
    }
}

struct ViewCase {
    const char* name;
    int32_t kind;
    double hfov, pitch;
    int32_t srcW, srcH, dstW, dstH;
};

// A view along the source, one half fill (pitched past the lens's field),
// a 360-degree panorama whose rows cross a large source (escapes), odd sizes.
constexpr ViewCase kViews[] = {
    {"flat", WRPC_VIEW_FLAT, 90, 0, 320, 240, 320, 240},
    {"pitched", WRPC_VIEW_FLAT, 120, 70, 320, 240, 256, 192},
    {"panorama", WRPC_VIEW_EQUIRECT, 360, 0, 2400, 2400, 200, 64},
    {"odd", WRPC_VIEW_FLAT, 100, 10, 301, 223, 203, 97},
};

}  // namespace

// Every format that takes the compact maps, each view, nearest and bilinear,
// corrected in bands of rows at the level configuration found (the kernel
// tests above force the others): the bytes the int32 entries give.
TEST(CameraCompact, CorrectionsEqualTheEntriesMeaning) {
    const int32_t formats[] = {WRPC_FORMAT_I420, WRPC_FORMAT_YV12,  WRPC_FORMAT_NV12, WRPC_FORMAT_NV21,
                               WRPC_FORMAT_NV16, WRPC_FORMAT_I422,  WRPC_FORMAT_I444, WRPC_FORMAT_GRAY8};
    Handle h(2400, 2400);
    for (const int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR})
    for (const ViewCase& c : kViews)
        for (const int32_t format : formats) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format) + " interpolation " +
                         std::to_string(interpolation));
            Request r(format, c.srcW, c.srcH, c.dstW, c.dstH);
            r.sampling.interpolation = interpolation;
            r.sampling.antialias = WRPC_ANTIALIAS_OFF;  // the entries' meaning alone (the pitched view shrinks)
            r.view.kind = c.kind;
            r.view.hfovDegrees = c.hfov;
            r.view.vfovDegrees = c.kind == WRPC_VIEW_EQUIRECT ? 90 : 0;
            r.view.pitchDegrees = c.pitch;
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            ASSERT_NE(wrp::camera::compactFormOf((*h).setup, false), wrp::camera::CompactForm::None);
            Frame want(r.dst);
            correctSampleBySample(*h, r.src.image(), want.image());
            const int32_t split = c.dstH / 3 / 2 * 2;  // three bands, even starts
            for (const int32_t first : {0, split, 2 * split})
                ASSERT_EQ(WRPC_CorrectRows(h.get(), &r.src.image(), &r.dst.image(), first,
                                           first == 2 * split ? c.dstH - first : split),
                          WRPC_OK);
            EXPECT_TRUE(r.dst == want);
        }
}

// Packed and 16-bit formats, bilinear and mode views keep the int32 entries.
TEST(CameraCompact, OnlyNearestBytePlanesAndPairsTakeThem) {
    Handle h;
    const auto takes = [&](int32_t format, int32_t interpolation) {
        Request r(format, 64, 48, 64, 48);
        r.sampling.interpolation = interpolation;
        EXPECT_EQ(r.configure(h.get()), WRPC_OK);
        return wrp::camera::takesCompactMaps((*h).setup);
    };
    EXPECT_TRUE(takes(WRPC_FORMAT_NV12, WRPC_INTERP_NEAREST));
    EXPECT_FALSE(takes(WRPC_FORMAT_NV12, WRPC_INTERP_BILINEAR));
    // Bilinear: the planes of bytes, not the pairs, nor under the sharper kernels.
    using wrp::camera::CompactForm;
    EXPECT_EQ(wrp::camera::compactFormOf((*h).setup, false), CompactForm::Bilinear);
    EXPECT_EQ(wrp::camera::compactFormOf((*h).setup, true), CompactForm::None);
    takes(WRPC_FORMAT_I420, WRPC_INTERP_BICUBIC);
    EXPECT_EQ(wrp::camera::compactFormOf((*h).setup, false), CompactForm::None);
    for (const int32_t format : {WRPC_FORMAT_YUY2, WRPC_FORMAT_RGB24, WRPC_FORMAT_P010, WRPC_FORMAT_GRAY16})
        EXPECT_FALSE(takes(format, WRPC_INTERP_NEAREST)) << format;
    Request mode(WRPC_FORMAT_I420, 64, 48, 64, 48);
    WRPC_DefaultModeView(&mode.view, 15, 64, 48);
    ASSERT_EQ(mode.configure(h.get()), WRPC_OK);
    EXPECT_FALSE(wrp::camera::takesCompactMaps((*h).setup));
}

// A layout of two nearest views (rows shared by both, the compact rows made
// from the whole rows), then one view re-aimed alone: each time the bytes
// the int32 entries give.
TEST(CameraCompact, LayoutsAndReaimsKeepTheCompactRowsWhole) {
    Request r(WRPC_FORMAT_I420, 320, 240, 203, 97);
    r.sampling.antialias = WRPC_ANTIALIAS_OFF;
    WRPCLayoutView views[2] = {};
    for (WRPCLayoutView& v : views) {
        WRPC_DefaultView(&v.view);
        v.interpolation = WRPC_INTERP_NEAREST;
        v.y = 0, v.height = 97;
    }
    views[0].width = 100;
    views[1].x = 100, views[1].width = 103, views[1].view.yawDegrees = 50;
    Handle h;
    ASSERT_EQ(WRPC_ConfigureLayout(h.get(), &r.src.image(), &r.dst.image(), &r.lens, views, 2, &r.sampling), WRPC_OK);
    ASSERT_TRUE(wrp::camera::takesCompactMaps((*h).setup));
    for (const double pitch : {0.0, 75.0}) {  // 75: the re-aimed view half fill
        SCOPED_TRACE(pitch);
        if (pitch != 0.0) {
            views[1].view.pitchDegrees = pitch;
            ASSERT_EQ(WRPC_PrepareView(h.get(), 1, &views[1].view), WRPC_OK);
            ASSERT_EQ(WRPC_BuildViewRows(h.get(), 1, 0, 97), WRPC_OK);
        }
        Frame want(r.dst);
        correctSampleBySample(*h, r.src.image(), want.image());
        ASSERT_EQ(r.correct(h.get()), WRPC_OK);
        EXPECT_TRUE(r.dst == want);
    }
}
