// Frame correction: the checks of a frame against the configuration, then
// one kernel per plane over the band's rows.
#include <cstdlib>
#include <cstring>

#include "core/kernels.h"
#include "core/kernels_bilinear.h"
#include "core/kernels_compact.h"
#include "core/kernels_fill.h"
#include "core/footprint.h"
#include "core/kernels_samples.h"
#include "handle.h"

namespace wrp::camera {

namespace {

// Reads only formats, sizes and strides, so a null plane passes here and is caught later by
// planesPresent. The format is compared first because the plane count and row sizes below come
// from the configured layout.
int32_t checkFrame(const Setup& s, const WRPCImage& src, const WRPCImage& dst) {
    if (src.format != s.format || dst.format != s.format) return WRPC_ERR_FORMAT;
    const FormatLayout& f = *s.layout;
    if (src.width != s.src.width || src.height != s.src.height || dst.width != s.dstWidth ||
        dst.height != s.dstHeight)
        return WRPC_ERR_GEOMETRY_MISMATCH;
    for (int32_t plane = 0; plane < planeCount(f); ++plane) {
        // The source stride must equal the configured one exactly, sign included. The nearest
        // kernels below receive no stride from the frame's source, so they would read the wrong
        // bytes if it differed.
        if (strideOf(src, plane) != strideOf(s.src, plane)) return WRPC_ERR_GEOMETRY_MISMATCH;
        // The output stride is free as long as a row fits, and it may be negative. If a row needs
        // 1920 bytes, 1920 and -1920 pass and -1919 fails. Widening to 64 bits first gives
        // INT32_MIN a valid absolute value.
        if (std::abs(int64_t{strideOf(dst, plane)}) < planeRowBytes(f, plane, dst.width))
            return WRPC_ERR_STRIDE;
    }
    return WRPC_OK;
}

// Looks only at the planes the format uses, so an image with fewer planes may leave the other
// pointers null.
bool planesPresent(const FormatLayout& f, const WRPCImage& image) {
    for (int32_t plane = 0; plane < planeCount(f); ++plane)
        if (planeOf(image, plane) == nullptr) return false;
    return true;
}

// The rows of one band in both grids.
struct Band {
    // First row and row count, counted from the top of the whole output. The second value is not
    // an end row.
    int32_t lumaFirst, lumaRows;
    int32_t chromaFirst, chromaRows;
};

// The row is widened before the multiplication so that a large offset does not overflow 32 bits on
// 64-bit platforms. A negative stride walks backwards: row 3 at stride -640 is plane - 1920.
uint8_t* rowOf(uint8_t* plane, int32_t stride, int32_t row) {
    return plane + static_cast<std::ptrdiff_t>(row) * stride;
}

// Moves the map pointers to the band, so the kernel counts its rows from 0 and the caller must
// move the output pointer by the same number of rows. Entries are per sample and spans per row:
// width 640 and first 10 advance them by 6400 and 10.
FillMapRows fillRowsOf(const MapSet& maps, int32_t width, int32_t first, int32_t rows, SimdLevel level,
                       SourceRows source) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first) * width;
    return {maps.entries + at, maps.spans + first, width, rows, level, source};
}

// The arrays advance by different units: blocks per row, kCompactBlock offsets per block, and
// width entries per row. With 40 blocks to a row, first 10 skips 400 blocks and 400 *
// kCompactBlock offsets.
CompactMapRows compactRowsOf(const MapSet& maps, int32_t width, int32_t first, int32_t rows, SimdLevel level) {
    const std::ptrdiff_t blocks = static_cast<std::ptrdiff_t>(first) * compactBlocksOf(width);
    return {maps.blocks + blocks, maps.offsets + blocks * kCompactBlock,
            maps.entries + static_cast<std::ptrdiff_t>(first) * width, width, rows, level};
}

// Weights run parallel to entries and share their index, while spans hold one element per row.
BilinearMapRows bilinearRowsOf(const MapSet& maps, int32_t width, int32_t first, int32_t rows,
                               SimdLevel level) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first) * width;
    return {maps.entries + at, maps.weights + at, maps.spans + first, width, rows, level};
}

// The fill of an interleaved pair, in the order the plane stores U and V.
struct PairFill {
    uint8_t first, second;
};

// The setup keeps its fill by component, so the bytes must be swapped for NV21. U 100 and V 150
// give {100, 150} for NV12 and {150, 100} for NV21.
PairFill pairFillOf(const Setup& s) {
    const uint8_t u = static_cast<uint8_t>(s.fill[kBlueDiffOrGreen]);
    const uint8_t v = static_cast<uint8_t>(s.fill[kRedDiffOrBlue]);
    if (s.format == WRPC_FORMAT_NV21) return {v, u};
    return {u, v};
}

// Each plane pass of the format through its grid's maps: the band's rows
// of that grid, the source plane whole, the output from the band's row.
void correctThroughKernels(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst, const Band& b) {
    const Setup& s = h.setup;
    const FormatLayout& f = *s.layout;
    // Only the width is used, so the height passed in is a dummy 1.
    const int32_t chromaWidth = gridSize(f, true, s.dstWidth, 1).width;
    if (!s.bilinear && (s.format == WRPC_FORMAT_YUY2 || s.format == WRPC_FORMAT_UYVY)) {
        // One plane, luma and chroma maps of the same rows: one sweep.
        const int32_t stride = strideOf(dst, 0);
        // Luma and chroma share plane 0, so both maps take the source rows of that plane. This
        // relies on the format's pass 0 being luma and pass 1 chroma.
        copyPackedPairsNearest(
            fillRowsOf(h.maps.luma, s.dstWidth, b.lumaFirst, b.lumaRows, s.simd, sourceRowsOf(s, 0)),
            fillRowsOf(h.maps.chroma, chromaWidth, b.chromaFirst, b.chromaRows, s.simd, sourceRowsOf(s, 0)),
            pixelSamplesOf(f, f.passes[0], s.fill), pixelSamplesOf(f, f.passes[1], s.fill), src.planeY,
            rowOf(dst.planeY, stride, b.lumaFirst), stride);
        return;
    }
    // Decided once for the whole setup, whereas the compact bilinear form is asked for each grid
    // inside the loop.
    const bool compact = takesCompactMaps(s);
    // One turn can handle two passes: the branches that write U and V together advance p
    // themselves.
    for (int32_t p = 0; p < f.passCount; ++p) {
        const PlanePass& pass = f.passes[p];
        const MapSet& maps = pass.chromaGrid ? h.maps.chroma : h.maps.luma;
        const int32_t width = pass.chromaGrid ? chromaWidth : s.dstWidth;
        const int32_t first = pass.chromaGrid ? b.chromaFirst : b.lumaFirst;
        const int32_t rows = pass.chromaGrid ? b.chromaRows : b.lumaRows;
        const int32_t inStride = strideOf(src, pass.plane), outStride = strideOf(dst, pass.plane);
        const uint8_t* in = planeOf(src, pass.plane);
        uint8_t* out = rowOf(planeOf(dst, pass.plane), outStride, first);
        const PixelSamples samples = pixelSamplesOf(f, pass, s.fill);
        if (compact) {
            const CompactMapRows map = compactRowsOf(maps, width, first, rows, s.simd);
            const uint8_t fill = static_cast<uint8_t>(samples.fill[0]);
            if (pass.count == 2) {
                // The fill of each byte of the pair, in memory order (NV21 stores V first).
                const int32_t first = samples.offsets[0] == 0 ? 0 : 1;
                // Here first is the index of the component at byte offset 0, and it hides the
                // band's first row of the same name. With offsets {1, 0} it is 1, so fill[1] goes
                // to the first byte and fill[0] to the second.
                copyPairsNearestCompact(map, in, out, outStride, static_cast<uint8_t>(samples.fill[first]),
                                        static_cast<uint8_t>(samples.fill[1 - first]));
            } else if (p + 1 < f.passCount && f.passes[p + 1].count == 1 &&
                       f.passes[p + 1].chromaGrid == pass.chromaGrid &&
                       strideOf(dst, pass.plane + 1) == outStride && pass.plane == 1) {
                // U and V of one output stride in one sweep of the offsets.
                const PixelSamples next = pixelSamplesOf(f, f.passes[p + 1], s.fill);
                // The shared map and output stride serve both planes, but each keeps its own fill:
                // fill for plane 1 and next.fill[0] for plane 2.
                copyPlanePairNearestCompact(map, in, planeOf(src, 2), out, rowOf(planeOf(dst, 2), outStride, first),
                                            outStride, fill, static_cast<uint8_t>(next.fill[0]));
                // Skips the V pass, which this sweep has already written.
                ++p;
            } else {
                copyPlaneNearestCompact(map, in, out, outStride, fill);
            }
            // The compact maps have served the pass completely, so none of the kernels below may
            // run for it.
            continue;
        }
        // The same pairing for plain nearest maps. It is limited to one-byte samples because the
        // fills are passed as single bytes. Wider samples, or output strides that differ, go on to
        // copySamplesNearest one pass at a time.
        if (!s.bilinear && f.sampleBytes == 1 && p + 1 < f.passCount && pass.count == 1 &&
            f.passes[p + 1].count == 1 && f.passes[p + 1].chromaGrid == pass.chromaGrid &&
            strideOf(dst, pass.plane + 1) == outStride && pass.plane == 1) {
            // U and V of one output stride in one sweep of the entries.
            const PixelSamples next = pixelSamplesOf(f, f.passes[p + 1], s.fill);
            copyPlanePairNearestFill(fillRowsOf(maps, width, first, rows, s.simd, sourceRowsOf(s, 1)), in,
                                     planeOf(src, 2), out, rowOf(planeOf(dst, 2), outStride, first),
                                     outStride, static_cast<uint8_t>(samples.fill[0]),
                                     static_cast<uint8_t>(next.fill[0]));
            ++p;
            continue;
        }
        // Asked for each grid, so one pass can take this branch while another falls through. Below
        // it, a sharp radius above 0 takes precedence over plain bilinear.
        if (compactFormOf(s, pass.chromaGrid) == CompactForm::Bilinear) {
            // Two positions for the same row: blocks indexes the block arrays, and at indexes the
            // arrays with one element per sample.
            const std::ptrdiff_t blocks = static_cast<std::ptrdiff_t>(first) * bilinearBlocksOf(width);
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first) * width;
            const CompactBilinearRows map{maps.blocks + blocks, maps.offsets + blocks * kBilinearBlock,
                                          maps.entries + at,    maps.weights + at,
                                          width,                rows,
                                          s.simd};
            const uint8_t fill = static_cast<uint8_t>(samples.fill[0]);
            // The pair kernel takes a single output stride. Strides of 960 for U and 1024 for V
            // send the planes through the single-plane kernel in two turns of the loop.
            if (pass.plane == 1 && p + 1 < f.passCount && f.passes[p + 1].chromaGrid == pass.chromaGrid &&
                strideOf(dst, 2) == outStride) {
                // U and V in one sweep of the maps, the weights prepared once for both.
                const PixelSamples next = pixelSamplesOf(f, f.passes[p + 1], s.fill);
                copyPlanePairBilinearCompact(map, in, planeOf(src, 2), inStride, out,
                                             rowOf(planeOf(dst, 2), outStride, first), outStride, fill,
                                             static_cast<uint8_t>(next.fill[0]));
                ++p;
            } else {
                copyPlaneBilinearCompact(map, in, inStride, out, outStride, fill);
            }
        } else if (s.sharp.radius > 0)
            copySamplesSharp(bilinearRowsOf(maps, width, first, rows, s.simd), s.sharp, samples,
                             static_cast<uint32_t>(f.maxValue), in, inStride, out, outStride);
        else if (s.bilinear)
            copySamplesBilinear(bilinearRowsOf(maps, width, first, rows, s.simd), samples, in, inStride, out,
                                outStride);
        else
            copySamplesNearest(fillRowsOf(maps, width, first, rows, s.simd, sourceRowsOf(s, pass.plane)),
                               samples, in, out, outStride);
    }
}

// The band of luma rows first .. first + rows - 1 and their chroma rows.
Band bandOf(const Setup& s, int32_t first, int32_t rows) {
    // The chroma count is the rounded luma end minus the chroma start, not a conversion of rows
    // alone. With shift 1, first 4 and rows 4 give chroma rows 2 and 3. A first row of 5 would
    // also start at chroma row 2, which belongs to row 4 too, so bands that are to keep their
    // chroma rows apart must start on even rows.
    const int32_t shift = s.layout->chromaShiftY, chromaFirst = first >> shift;
    return {first, rows, chromaFirst, chromaSamples(first + rows, shift) - chromaFirst};
}

// Antialiased: the kernels over the runs of row pairs that hold a sample of
// theirs, then the boxes of every row that holds one.
void correctLensView(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst, const Band& b) {
    const Setup& s = h.setup;
    // Without footprints the kernels do the whole band in one call.
    if (!s.footprints) return correctThroughKernels(h, src, dst, b);
    // Indexed by luma row of the whole output, for chroma passes as well.
    const uint8_t* needs = h.footprints.rows;
    const int32_t end = b.lumaFirst + b.lumaRows;
    // Two luma rows can share a chroma row, so a flag on either row counts for both. The test
    // against end keeps an odd last row from looking past the band.
    const auto pairNeeds = [&](int32_t y) { return needs[y] | (y + 1 < end ? needs[y + 1] : 0); };
    for (int32_t y = b.lumaFirst; y < end;) {
        if (!(pairNeeds(y) & kFootprintRowKernel)) {
            y += 2;
            continue;
        }
        int32_t to = y + 2;
        while (to < end && (pairNeeds(to) & kFootprintRowKernel)) to += 2;
        // Steps of two can overshoot an odd end: with y 6 and end 7, to becomes 8 and is cut back
        // to 7.
        to = to < end ? to : end;
        // The chroma rows are worked out again for the run, because those in b cover the whole
        // band.
        correctThroughKernels(h, src, dst, bandOf(s, y, to - y));
        y = to;
    }
    const FormatLayout& f = *s.layout;
    const int32_t chromaWidth = gridSize(f, true, s.dstWidth, 1).width;
    // This must follow the kernel runs: a row can carry both flags, and kernels are given whole
    // rows, so run later they could overwrite samples made from boxes.
    for (int32_t p = 0; p < f.passCount; ++p) {
        const PlanePass& pass = f.passes[p];
        const FootprintBox* boxes = pass.chromaGrid ? h.footprints.chroma : h.footprints.luma;
        const int32_t width = pass.chromaGrid ? chromaWidth : s.dstWidth;
        const int32_t first = pass.chromaGrid ? b.chromaFirst : b.lumaFirst;
        const int32_t rows = pass.chromaGrid ? b.chromaRows : b.lumaRows;
        // Turns a row of the pass into the luma row that indexes needs. At shift 1, chroma row 5
        // looks at needs[10], so its flag has to stand on the first of its two luma rows.
        const int32_t shift = pass.chromaGrid ? f.chromaShiftY : 0;
        const GridSize source = gridSize(f, pass.chromaGrid, s.src.width, s.src.height);
        const int32_t inStride = strideOf(src, pass.plane), outStride = strideOf(dst, pass.plane);
        const PixelSamples samples = pixelSamplesOf(f, pass, s.fill);
        // Runs of rows that hold boxes.
        for (int32_t row = first; row < first + rows;) {
            int32_t to = row;
            while (to < first + rows && (needs[to << shift] & kFootprintRowBoxes)) ++to;
            // The row holds no boxes, so step over it; without this the outer loop would never
            // advance.
            if (to == row) {
                ++row;
                continue;
            }
            // The last value tells the kernel whether a source row of this grid is at least
            // kFootprintWindow samples wide.
            const FootprintRows map{boxes + static_cast<std::ptrdiff_t>(row) * width, width, to - row, s.simd,
                                    source.width >= kFootprintWindow};
            copySamplesFootprint(map, samples, planeOf(src, pass.plane), inStride,
                                 rowOf(planeOf(dst, pass.plane), outStride, row), outStride);
            row = to;
        }
    }
}

// Mode views: the mode maps through the plain nearest kernels, exactly as
// the wrp library corrects. Its chroma maps hold dstWidth / 2 x dstHeight / 2
// entries; the last chroma column and row of an odd output show fill.
void correctMode(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst, const Band& b) {
    const Setup& s = h.setup;
    // Both halves round down, so an output 641 wide has 320 map columns and its last chroma column
    // has no entry.
    const int32_t mapWidth = s.dstWidth / 2, mapRows = s.dstHeight / 2;
    const std::ptrdiff_t lumaAt = static_cast<std::ptrdiff_t>(b.lumaFirst) * s.dstWidth;
    copyPlaneNearest({h.maps.luma.entries + lumaAt, s.dstWidth, b.lumaRows, sourceRowsOf(s, 0)}, src.planeY,
                     rowOf(dst.planeY, dst.strideY, b.lumaFirst), dst.strideY, s.simd);

    // Cuts off the chroma row that has no map entries. At height 481 mapRows is 240, so a band
    // holding only luma row 480 has chroma row 240 and rows becomes 0.
    const int32_t rows = b.chromaFirst + b.chromaRows > mapRows ? mapRows - b.chromaFirst : b.chromaRows;
    const MapRows chroma{h.maps.chroma.entries + static_cast<std::ptrdiff_t>(b.chromaFirst) * mapWidth,
                         mapWidth, rows, sourceRowsOf(s, 1)};
    const bool pairs = isSemiPlanar(s.format);
    uint8_t* outU = rowOf(dst.planeU, dst.strideU, b.chromaFirst);
    // Interleaved formats keep both components in planeU, so outV stays null and is used only
    // where pairs is false.
    uint8_t* outV = pairs ? nullptr : rowOf(dst.planeV, dst.strideV, b.chromaFirst);
    if (pairs) {
        copyPairsNearest(chroma, src.planeU, outU, dst.strideU);
    } else if (dst.strideU == dst.strideV) {
        copyPlanePairNearest(chroma, src.planeU, src.planeV, outU, outV, dst.strideU, s.simd);
    } else {
        copyPlaneNearest(chroma, src.planeU, outU, dst.strideU, s.simd);
        copyPlaneNearest(chroma, src.planeV, outV, dst.strideV, s.simd);
    }

    // The samples no mode entry covers: column mapWidth of odd outputs, row
    // mapRows of odd outputs.
    const PairFill fill = pairs ? pairFillOf(s)
                                : PairFill{static_cast<uint8_t>(s.fill[kBlueDiffOrGreen]),
                                           static_cast<uint8_t>(s.fill[kRedDiffOrBlue])};
    const int32_t chromaWidth = chromaSize(s.dstWidth);
    // Runs over the band's full chroma count and not the shortened rows, so that it reaches the
    // row without map entries.
    for (int32_t j = 0; j < b.chromaRows; ++j) {
        const bool wholeRow = b.chromaFirst + j >= mapRows;
        // A row past the map is filled from its start, other rows only from column mapWidth. For
        // an even width mapWidth equals chromaWidth, so those rows are left as the kernels wrote
        // them.
        const int32_t from = wholeRow ? 0 : mapWidth;
        uint8_t* u = rowOf(outU, dst.strideU, j);
        for (int32_t i = from; i < chromaWidth; ++i) {
            if (pairs) {
                u[2 * i] = fill.first;
                u[2 * i + 1] = fill.second;
            } else {
                u[i] = fill.first;
                rowOf(outV, dst.strideV, j)[i] = fill.second;
            }
        }
    }
}

}  // namespace

// Runs every check before the first write, so a failed call leaves the output untouched. The
// configured test comes first because the later checks read the layout and sizes of the setup.
int32_t correctRows(const WRPCHandle& handle, const WRPCImage& src, const WRPCImage& dst, int32_t firstRow,
                    int32_t rowCount) {
    const Setup& s = handle.setup;
    if (!s.configured) return WRPC_ERR_NOT_CONFIGURED;
    int32_t status = checkFrame(s, src, dst);
    if (status == WRPC_OK) status = checkRows(firstRow, rowCount, s.dstHeight);
    if (status != WRPC_OK) return status;
    // An empty band succeeds even when plane pointers are null, since it returns before they are
    // looked at.
    if (rowCount == 0) return WRPC_OK;
    // Every band touches every plane: each holds at least one chroma row.
    if (!planesPresent(*s.layout, src) || !planesPresent(*s.layout, dst)) return WRPC_ERR_NULL;

    const Band band = bandOf(s, firstRow, rowCount);
    if (s.modeView)
        correctMode(handle, src, dst, band);
    else
        correctLensView(handle, src, dst, band);
    return WRPC_OK;
}

}  // namespace wrp::camera
