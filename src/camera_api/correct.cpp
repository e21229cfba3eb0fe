// Frame correction: the checks of a frame against the configuration, then
// one kernel per plane over the band's rows.
#include <cstdlib>
#include <cstring>

#include "core/kernels.h"
#include "core/kernels_bilinear.h"
#include "core/kernels_fill.h"
#include "handle.h"

namespace wrp::camera {

namespace {

// Applies the stored maps to a frame, band by band. correctRows() checks the frame and the rows,
// works out the matching chroma rows, and hands the band to the mode, bilinear or nearest path,
// each of which does luma first and then chroma. The handle is only read, so it must have been
// prepared before; rows of a lens view not yet built come out as fill. Source planes are passed
// whole because entries are offsets from their start, while destination pointers are moved to the
// band's first row.
int32_t checkFrame(const Setup& s, const WRPCImage& src, const WRPCImage& dst) {
    if (src.format != s.format || dst.format != s.format) return WRPC_ERR_FORMAT;
    const bool planar = !isSemiPlanar(s.format);
    // The source strides are part of the entries, so a frame with other strides would be read at
    // wrong places. strideV is ignored for pairs, which have no V plane.
    if (src.width != s.src.width || src.height != s.src.height || src.strideY != s.src.strideY ||
        src.strideU != s.src.strideU || (planar && src.strideV != s.src.strideV) ||
        dst.width != s.dstWidth || dst.height != s.dstHeight)
        return WRPC_ERR_GEOMETRY_MISMATCH;
    // Destination strides may differ from those given at configuration and from frame to frame;
    // they just have to hold a row. An NV21 output 5 pixels wide has 3 chroma samples and needs 6
    // bytes.
    const int64_t chromaBytes = int64_t{chromaSize(dst.width)} * (planar ? 1 : 2);
    if (std::abs(int64_t{dst.strideY}) < dst.width || std::abs(int64_t{dst.strideU}) < chromaBytes ||
        (planar && std::abs(int64_t{dst.strideV}) < chromaBytes))
        return WRPC_ERR_STRIDE;
    return WRPC_OK;
}

// For semi-planar images planeU holds the pairs, and planeV may be null.
bool planesPresent(const WRPCImage& image) {
    return image.planeY != nullptr && image.planeU != nullptr &&
           (isSemiPlanar(image.format) || image.planeV != nullptr);
}

// The rows of one band in both grids.
struct Band {
    int32_t lumaFirst, lumaRows;
    int32_t chromaFirst, chromaRows;
};

// `plane` is the start of row 0 even when the stride is negative. Widening before the product
// keeps large planes from overflowing 32 bits.
uint8_t* rowOf(uint8_t* plane, int32_t stride, int32_t row) {
    return plane + static_cast<std::ptrdiff_t>(row) * stride;
}

// Entries are packed without padding, `width` to a row, while there is one span per row, hence the
// two different offsets. With width 960 and first row 270 the entries start at 259200 and the
// spans at 270.
FillMapRows fillRowsOf(const MapSet& maps, int32_t width, int32_t first, int32_t rows,
                       SimdLevel level) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first) * width;
    return {maps.entries + at, maps.spans + first, width, rows, level};
}

// Weights run parallel to the entries, one for one, so both move by the same offset.
BilinearMapRows bilinearRowsOf(const MapSet& maps, int32_t width, int32_t first, int32_t rows) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first) * width;
    return {maps.entries + at, maps.weights + at, maps.spans + first, width, rows};
}

// The fill of an interleaved pair, in the order the plane stores U and V.
struct PairFill {
    uint8_t first, second;
};

// Meaningful for semi-planar formats. With fillU 128 and fillV 64, NV21 gives {64, 128} and the
// other order {128, 64}.
PairFill pairFillOf(const Setup& s) {
    if (s.format == WRPC_FORMAT_NV21) return {s.fillV, s.fillU};
    return {s.fillU, s.fillV};
}

// No source stride is passed on, since each entry already contains it.
void correctNearest(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst, const Band& b) {
    const Setup& s = h.setup;
    const int32_t chromaWidth = chromaSize(s.dstWidth);
    copyPlaneNearestFill(fillRowsOf(h.maps.luma, s.dstWidth, b.lumaFirst, b.lumaRows, s.simd),
                         src.planeY, rowOf(dst.planeY, dst.strideY, b.lumaFirst), dst.strideY,
                         s.fillY);
    const FillMapRows chroma = fillRowsOf(h.maps.chroma, chromaWidth, b.chromaFirst, b.chromaRows, s.simd);
    uint8_t* outU = rowOf(dst.planeU, dst.strideU, b.chromaFirst);
    if (isSemiPlanar(s.format)) {
        const PairFill fill = pairFillOf(s);
        copyPairsNearestFill(chroma, src.planeU, outU, dst.strideU, fill.first, fill.second);
        return;
    }
    // Computed after the semi-planar return, because planeV may be null there.
    uint8_t* outV = rowOf(dst.planeV, dst.strideV, b.chromaFirst);
    // The kernel for both planes takes a single output stride; with different strides each plane
    // gets its own pass over the same map.
    if (dst.strideU == dst.strideV) {
        copyPlanePairNearestFill(chroma, src.planeU, src.planeV, outU, outV, dst.strideU, s.fillU,
                                 s.fillV);
    } else {
        copyPlaneNearestFill(chroma, src.planeU, outU, dst.strideU, s.fillU);
        copyPlaneNearestFill(chroma, src.planeV, outV, dst.strideV, s.fillV);
    }
}

// Unlike the nearest path, the kernels need the source stride: an entry locates one sample, and
// its neighbours are reached from there.
void correctBilinear(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst,
                     const Band& b) {
    const Setup& s = h.setup;
    const int32_t chromaWidth = chromaSize(s.dstWidth);
    copyPlaneBilinear(bilinearRowsOf(h.maps.luma, s.dstWidth, b.lumaFirst, b.lumaRows),
                      src.planeY, src.strideY, rowOf(dst.planeY, dst.strideY, b.lumaFirst),
                      dst.strideY, s.fillY);
    const BilinearMapRows chroma =
        bilinearRowsOf(h.maps.chroma, chromaWidth, b.chromaFirst, b.chromaRows);
    uint8_t* outU = rowOf(dst.planeU, dst.strideU, b.chromaFirst);
    if (isSemiPlanar(s.format)) {
        const PairFill fill = pairFillOf(s);
        copyPairsBilinear(chroma, src.planeU, src.strideU, outU, dst.strideU, fill.first, fill.second);
        return;
    }
    copyPlaneBilinear(chroma, src.planeU, src.strideU, outU, dst.strideU, s.fillU);
    // strideU is right for the V source: prepare() requires equal source strides of planar formats
    // and checkFrame() holds each frame to them. The destination keeps its own strideV.
    copyPlaneBilinear(chroma, src.planeV, src.strideU, rowOf(dst.planeV, dst.strideV, b.chromaFirst),
                      dst.strideV, s.fillV);
}

// Mode views: the mode maps through the plain nearest kernels, exactly as
// the wrp library corrects. Its chroma maps hold dstWidth / 2 x dstHeight / 2
// entries; the last chroma column and row of an odd output show fill.
void correctMode(const WRPCHandle& h, const WRPCImage& src, const WRPCImage& dst, const Band& b) {
    const Setup& s = h.setup;
    // Rounded down, unlike chromaSize(): an output 5 wide has 2 mapped chroma columns but 3 stored
    // ones.
    const int32_t mapWidth = s.dstWidth / 2, mapRows = s.dstHeight / 2;
    const std::ptrdiff_t lumaAt = static_cast<std::ptrdiff_t>(b.lumaFirst) * s.dstWidth;
    copyPlaneNearest({h.maps.luma.entries + lumaAt, s.dstWidth, b.lumaRows}, src.planeY,
                     rowOf(dst.planeY, dst.strideY, b.lumaFirst), dst.strideY, s.simd);

    // Clips the band to the mapped rows. At output height 5 there are 2 of them, so a band of row
    // 4 alone has chromaFirst 2 and chromaRows 1, and `rows` becomes 0.
    const int32_t rows = b.chromaFirst + b.chromaRows > mapRows ? mapRows - b.chromaFirst : b.chromaRows;
    // The row offset uses mapWidth, the packing of the mode maps; chromaWidth would drift by one
    // entry per row on odd widths.
    const MapRows chroma{h.maps.chroma.entries + static_cast<std::ptrdiff_t>(b.chromaFirst) * mapWidth,
                         mapWidth, rows};
    const bool pairs = isSemiPlanar(s.format);
    uint8_t* outU = rowOf(dst.planeU, dst.strideU, b.chromaFirst);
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
    const PairFill fill = pairs ? pairFillOf(s) : PairFill{s.fillU, s.fillV};
    const int32_t chromaWidth = chromaSize(s.dstWidth);
    for (int32_t j = 0; j < b.chromaRows; ++j) {
        const bool wholeRow = b.chromaFirst + j >= mapRows;
        // A mapped row gets fill from column mapWidth on, which is nothing when the width is even;
        // a row past the map gets it from column 0.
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

// A refusal comes before any pixel is written, so `dst` is then unchanged.
int32_t correctRows(const WRPCHandle& handle, const WRPCImage& src, const WRPCImage& dst,
                    int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    if (!s.configured) return WRPC_ERR_NOT_CONFIGURED;
    int32_t status = checkFrame(s, src, dst);
    if (status == WRPC_OK) status = checkRows(firstRow, rowCount, s.dstHeight);
    if (status != WRPC_OK) return status;
    // An empty band succeeds before the plane pointers are looked at, so they may be null here.
    if (rowCount == 0) return WRPC_OK;
    // Every band touches every plane: each holds at least one chroma row.
    if (!planesPresent(src) || !planesPresent(dst)) return WRPC_ERR_NULL;

    const int32_t chromaFirst = firstRow / 2;
    // checkRows() guarantees an even firstRow, so the halving is exact. Rows 540 to 1080 of an
    // output 1081 high give chromaFirst 270 and 541 - 270 = 271 chroma rows.
    const Band band{firstRow, rowCount, chromaFirst, chromaSize(firstRow + rowCount) - chromaFirst};
    if (s.modeView)
        correctMode(handle, src, dst, band);
    else if (s.bilinear)
        correctBilinear(handle, src, dst, band);
    else
        correctNearest(handle, src, dst, band);
    return WRPC_OK;
}

}  // namespace wrp::camera
