// The copy kernels of the WebAssembly build at every level it has (the C
// forms, and the SIMD128 forms at the SSE levels), against the C forms and
// the sample-by-sample meaning, run under Node by scripts/web.sh test. Maps
// of neighbouring entries (the windows), of scattered ones (the gathers),
// with fill runs and holes, in packed and padded sources.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/kernels.h"
#include "core/kernels_bilinear.h"
#include "core/kernels_fill.h"
#include "core/kernels_samples.h"

namespace {

// Runs each copy kernel on random sources and random maps, once in its fast form and once in a
// reference form, and compares the whole output buffers byte for byte. main draws everything from
// one generator: randomSource makes the planes, viewEntries the map and spansOf the row spans that
// the fill and bilinear kernels need. Each comparison is folded into one flag per kernel and
// level, and expect turns the flags into printed lines and the two counters here. The exit status
// rests on failures alone, so a check that bypasses expect cannot fail the run.
int failures = 0, checks = 0;

void expect(bool same, const std::string& what) {
    ++checks;
    if (!same) ++failures;
    std::printf("%s %s\n", same ? "ok" : "FAIL", what.c_str());
}

struct Source {
    int32_t stride, rowBytes, rows;
    std::vector<uint8_t> bytes;
};

// Padding bytes are random like the samples, so one copied by mistake will most likely differ from
// the right sample. A row of 200 bytes with 24 of padding gives a stride of 224.
Source randomSource(std::mt19937& rng, int32_t rowBytes, int32_t padding, int32_t rows) {
    Source s{rowBytes + padding, rowBytes, rows, {}};
    s.bytes.resize(static_cast<size_t>(s.stride) * rows);
    for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(rng());
    return s;
}

// Entries that walk the source as a view's rows do (a slowly turning line,
// mostly inside 16-byte windows), with `scatter` of them anywhere, fill runs
// at the ends and, with holes, fill inside; `step` bytes per sample, the
// neighbourhood's right and bottom neighbours inside the source when
// `margin`.
std::vector<int32_t> viewEntries(std::mt19937& rng, const Source& s, int32_t width, int32_t rows, int32_t step,
                                 double scatter, bool fill, bool holes, bool margin) {
    std::vector<int32_t> entries(static_cast<size_t>(width) * rows);
    // These are the highest column and row an entry may name, not counts, hence the + 1 in each
    // modulo below. With 200 bytes per row, step 3 and margin, columns is (200 - 6) / 3 = 64: that
    // pixel takes bytes 192 to 194 and its right neighbour 195 to 197, still inside the row.
    const int32_t columns = (s.rowBytes - (margin ? 2 * step : step)) / step, lastRow = s.rows - (margin ? 2 : 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t y = 0; y < rows; ++y) {
        // Speed runs from 0.4 to 1.4 samples per output pixel, so a row may repeat columns or skip
        // some; the modulo wraps a row that runs past the last column.
        const double slope = unit(rng) * 0.3, speed = 0.4 + unit(rng);
        // Each end loses less than a third of the row, so the middle always keeps source entries.
        // Without fill, lead is 0 and tail is width, and no entry becomes fill unless holes is
        // set.
        const int32_t lead = fill ? static_cast<int32_t>(unit(rng) * width / 3) : 0;
        const int32_t tail = fill ? width - static_cast<int32_t>(unit(rng) * width / 3) : width;
        for (int32_t x = 0; x < width; ++x) {
            int32_t cx = static_cast<int32_t>(x * speed) % (columns + 1);
            int32_t cy = static_cast<int32_t>(y * 1.7 + x * slope) % (lastRow + 1);
            if (unit(rng) < scatter) {
                cx = static_cast<int32_t>(rng() % (columns + 1));
                cy = static_cast<int32_t>(rng() % (lastRow + 1));
            }
            const bool isFill = x < lead || x >= tail || (holes && rng() % 7 == 0);
            // An entry is a byte offset from the start of the plane, with padding counted: stride
            // 224, row 2, column 5 and step 3 give 2 * 224 + 15 = 463.
            entries[static_cast<size_t>(y) * width + x] = isFill ? wrp::kFillEntry : cy * s.stride + cx * step;
        }
    }
    return entries;
}

// Spans describe one particular set of entries, so they have to be built again whenever the
// entries are.
std::vector<wrp::RowSpan> spansOf(const std::vector<int32_t>& entries, int32_t width, int32_t rows) {
    std::vector<wrp::RowSpan> spans(rows);
    for (int32_t y = 0; y < rows; ++y) spans[y] = wrp::spanOfRow(&entries[static_cast<size_t>(y) * width], width);
    return spans;
}

// The table is indexed by the level's numeric value, so its order must follow the SimdLevel
// enumeration, and a new level needs a name here.
std::string nameOf(wrp::SimdLevel level) {
    const char* names[] = {"C", "SSE2 (SIMD128)", "SSE4.1 (SIMD128)", "AVX2"};
    return names[static_cast<int32_t>(level)];
}

}  // namespace

int main() {
    // The fixed seed makes a failure repeatable; adding or removing a draw changes every case
    // after it.
    std::mt19937 rng(30);
    const wrp::SimdLevel top = wrp::detectSimdLevel();
    std::printf("highest level: %s\n", nameOf(top).c_str());
    // Without this check a SIMD128 build that fell back to the C level would pass, since the loop
    // below would then have no level to compare.
    expect(WRP_SIMD_WASM == 0 || top == wrp::SimdLevel::Sse41, "a SIMD128 build runs the SSE4.1 level");
    // Level 0 is the C form, the reference itself, so the loop starts at 1.
    for (int32_t l = 1; l <= static_cast<int32_t>(top); ++l) {
        const auto level = static_cast<wrp::SimdLevel>(l);
        bool nearestSame = true, pairSame = true, fillSame = true, bilinearSame = true, pairsSame = true;
        bool pixelsSame[2] = {true, true};
        for (int32_t round = 0; round < 60; ++round) {
            // Widths run from 1 to 300, so that rows shorter than a vector and rows with a
            // remainder occur beside long ones.
            const int32_t width = 1 + static_cast<int32_t>(rng() % 300), rows = 1 + static_cast<int32_t>(rng() % 6);
            const bool padded = round % 2 == 1;
            // Scatter cycles through 0, 0.1 and 0.2 while padding alternates and holes come every
            // fourth round; round 7, for example, has padding, scatter 0.1 and holes.
            const double scatter = (round % 3) * 0.1;
            Source s = randomSource(rng, 200, padded ? 24 : 0, 90);
            // The second plane has the same geometry as the first, so the offsets of one map are
            // valid in both.
            Source v = randomSource(rng, 200, padded ? 24 : 0, 90);
            const wrp::SourceRows rowsOfSource{s.stride, s.rowBytes, s.rows};

            // Nearest, no fill: the window copy.
            auto entries = viewEntries(rng, s, width, rows, 1, scatter, false, false, false);
            const wrp::MapRows map{entries.data(), width, rows, rowsOfSource};
            // The five spare bytes per row keep their 0xEE only if a kernel stops at the row's
            // width; as whole buffers are compared, a stray write there counts as a difference.
            const int32_t outStride = width + 5;
            std::vector<uint8_t> want(static_cast<size_t>(outStride) * rows, 0xEE), got(want), wantV(want),
                gotV(want);
            wrp::copyPlaneNearest(map, s.bytes.data(), want.data(), outStride, wrp::SimdLevel::C);
            wrp::copyPlaneNearest(map, s.bytes.data(), got.data(), outStride, level);
            nearestSame &= got == want;
            wrp::copyPlanePairNearest(map, s.bytes.data(), v.bytes.data(), got.data(), gotV.data(), outStride, level);
            // Only the second plane needs a new reference, as want still holds the C copy of the
            // first.
            wrp::copyPlaneNearest(map, v.bytes.data(), wantV.data(), outStride, wrp::SimdLevel::C);
            pairSame &= got == want && gotV == wantV;

            // With fill, and bilinear: planes and interleaved pairs.
            // Packed RGB and RGBA pixels, bilinear (the whole-pixel vectors).
            for (int32_t bytes : {3, 4}) {
                entries = viewEntries(rng, s, width, rows, bytes, scatter, true, round % 4 == 3, true);
                const auto spans = spansOf(entries, width, rows);
                std::vector<uint32_t> weights(entries.size());
                // Each weight is drawn from 0 to 1024 with both ends included, and fill entries
                // get one too, so that weights and entries share an index.
                for (uint32_t& w : weights) w = wrp::packBilinearWeights(rng() % 1025, rng() % 1025);
                const wrp::BilinearMapRows bilinearMap{entries.data(), weights.data(), spans.data(), width, rows,
                                                       level};
                const wrp::PixelSamples layout{1, bytes, bytes, {0, 1, 2, 3}, {7, 8, 9, 255}, 0};
                const int32_t stride = width * bytes + 3;
                std::vector<uint8_t> fast(static_cast<size_t>(stride) * rows, 0xEE), plain(fast);
                wrp::copySamplesBilinear(bilinearMap, layout, s.bytes.data(), s.stride, fast.data(), stride);
                wrp::copySamplesBilinearSampleBySample(bilinearMap, layout, s.bytes.data(), s.stride, plain.data(),
                                                       stride);
                pixelsSame[bytes - 3] &= fast == plain;
            }
            // Step 1 tests single planes, step 2 interleaved pairs. The entries keep the margin
            // for the bilinear kernels, and the nearest copy with fill shares them.
            for (int32_t step : {1, 2}) {
                entries = viewEntries(rng, s, width, rows, step, scatter, true, round % 4 == 3, true);
                const auto spans = spansOf(entries, width, rows);
                std::vector<uint32_t> weights(entries.size());
                for (uint32_t& w : weights) w = wrp::packBilinearWeights(rng() % 1025, rng() % 1025);
                const wrp::FillMapRows fillMap{entries.data(), spans.data(), width, rows, level, rowsOfSource};
                const wrp::BilinearMapRows bilinearMap{entries.data(), weights.data(), spans.data(), width, rows,
                                                       level};
                const int32_t stride = width * step + 3;
                std::vector<uint8_t> fast(static_cast<size_t>(stride) * rows, 0xEE), plain(fast);
                if (step == 1) {
                    wrp::copyPlaneNearestFill(fillMap, s.bytes.data(), fast.data(), stride, 9);
                    wrp::copyPlaneNearestFillSampleBySample(fillMap, s.bytes.data(), plain.data(), stride, 9);
                    fillSame &= fast == plain;
                    // The buffers are not reset after the nearest copy, so a stray byte it left
                    // between rows can fail this comparison as well.
                    wrp::copyPlaneBilinear(bilinearMap, s.bytes.data(), s.stride, fast.data(), stride, 9);
                    wrp::copyPlaneBilinearSampleBySample(bilinearMap, s.bytes.data(), s.stride, plain.data(), stride,
                                                         9);
                    bilinearSame &= fast == plain;
                } else {
                    wrp::copyPairsBilinear(bilinearMap, s.bytes.data(), s.stride, fast.data(), stride, 9, 8);
                    wrp::copyPairsBilinearSampleBySample(bilinearMap, s.bytes.data(), s.stride, plain.data(),
                                                         stride, 9, 8);
                    pairsSame &= fast == plain;
                }
            }
        }
        // Every level adds seven checks, each covering all 60 rounds; a run up to SSE4.1 reports 1
        // + 2 * 7 = 15.
        const std::string at = " at " + nameOf(level);
        expect(nearestSame, "window copy of one plane equals the C form" + at);
        expect(pairSame, "window copy of two planes equals the C form" + at);
        expect(fillSame, "nearest copy with fill equals the sample-by-sample form" + at);
        expect(bilinearSame, "bilinear copy of a plane equals the sample-by-sample form" + at);
        expect(pairsSame, "bilinear copy of interleaved pairs equals the sample-by-sample form" + at);
        expect(pixelsSame[0], "bilinear copy of RGB pixels equals the sample-by-sample form" + at);
        expect(pixelsSame[1], "bilinear copy of RGBA pixels equals the sample-by-sample form" + at);
    }
    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
