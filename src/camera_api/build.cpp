// Map building of lens views: the geometry gives each output sample's source
// position, the entry rule (core/sample_entry.h) turns it into an entry and
// tallies the row's span on the way. Positions come a chunk of a row at a time into
// buffers on the stack, so that bands can be built on several threads.
#include "core/sample_entry.h"
#include "handle.h"

namespace wrp::camera {

namespace {

constexpr int32_t kChunk = 256;

// One output grid: the luma pixels, or the chroma samples at their sites.
// Output sample (i, j) lies at luma position (firstX + i stepX, firstY + j
// stepY); a source luma position (X, Y) lies at (X scaleX + offsetX,
// Y scaleY + offsetY) in the plane's own pixels.
struct Grid {
    const MapSet* maps;
    PlaneLayout source;
    int32_t width;  // entries per row
    double firstX, stepX, firstY, stepY;
    float scaleX, offsetX, scaleY, offsetY;
};

// The luma grid, or the chroma grid of a subsampling: horizontally
// subsampled chroma sits on the left luma pixel of its pair (centre 2i +
// 0.5, and source position X / 2 + 1/4 in chroma pixels); vertically
// subsampled chroma midway between its two rows (centre 2j + 1, Y / 2).
Grid gridOf(const MapSet& maps, const PlaneLayout& source, int32_t width, int32_t shiftX,
            int32_t shiftY) {
    Grid g{&maps, source, width, 0.5, 1.0, 0.5, 1.0, 1.0f, 0.0f, 1.0f, 0.0f};
    if (shiftX != 0) g.stepX = 2.0, g.scaleX = 0.5f, g.offsetX = 0.25f;
    if (shiftY != 0) g.firstY = 1.0, g.stepY = 2.0, g.scaleY = 0.5f;
    return g;
}

void buildRow(const lens::Geometry& geometry, const Grid& grid, bool bilinear, SimdLevel level,
              int32_t row) {
    float X[kChunk], Y[kChunk];
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(row) * grid.width;
    int32_t* entries = grid.maps->entries + first;
    uint32_t* weights = grid.maps->weights + first;
    const double centreY = grid.firstY + row * grid.stepY;
    const bool moved = grid.scaleX != 1.0f || grid.offsetX != 0.0f || grid.scaleY != 1.0f;
    SpanTally tally;
    for (int32_t x0 = 0; x0 < grid.width; x0 += kChunk) {
        const int32_t count = grid.width - x0 < kChunk ? grid.width - x0 : kChunk;
        sourcePositionsOfRow(geometry, centreY, grid.firstX + x0 * grid.stepX, grid.stepX, count, X, Y,
                             level);
        // Into the plane's pixels: a product and a sum, each rounded (no
        // contraction), so that every level sees the same positions.
        if (moved)
            for (int32_t n = 0; n < count; ++n) {
                X[n] = X[n] * grid.scaleX + grid.offsetX;
                Y[n] = Y[n] * grid.scaleY + grid.offsetY;
            }
        if (bilinear)
            bilinearEntriesOfRow(grid.source, X, Y, 1.0f, count, entries + x0, weights + x0, tally,
                                 level);
        else
            nearestEntriesOfRow(grid.source, X, Y, 1.0f, count, entries + x0, tally, level);
    }
    grid.maps->spans[row] = tally.span(grid.width);
}

// The first pass of the layout on a grid, whose plane and pixel size give
// the grid's entries.
const PlanePass& passOnGrid(const FormatLayout& f, bool chromaGrid) {
    for (int32_t p = 0; p < f.passCount; ++p)
        if (f.passes[p].chromaGrid == chromaGrid) return f.passes[p];
    return f.passes[0];
}

}  // namespace

void sourcePositions(const WRPCHandle& handle, int32_t row, float* X, float* Y) {
    const Setup& s = handle.setup;
    if (!s.modeView) {
        // In the chunks the maps were built in, so that the positions are theirs.
        for (int32_t x0 = 0; x0 < s.dstWidth; x0 += kChunk) {
            const int32_t count = s.dstWidth - x0 < kChunk ? s.dstWidth - x0 : kChunk;
            sourcePositionsOfRow(s.geometry, row + 0.5, x0 + 0.5, 1.0, count, X + x0, Y + x0, s.simd);
        }
        return;
    }
    // A mode entry is sx + sy * strideY with 0 <= sx < width.
    const int64_t stride = s.src.strideY;
    const int32_t* entries = handle.maps.luma.entries + static_cast<std::ptrdiff_t>(row) * s.dstWidth;
    for (int32_t x = 0; x < s.dstWidth; ++x) {
        const int64_t e = entries[x];
        const int64_t sy = stride > 0 ? e / stride : (e + stride + 1) / stride;
        X[x] = static_cast<float>(e - sy * stride) + 0.5f;
        Y[x] = static_cast<float>(sy) + 0.5f;
    }
}

void buildRows(WRPCHandle& handle, int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const PlanePass& lumaPass = passOnGrid(f, false);
    const Grid luma = gridOf(handle.maps.luma,
                             {s.src.width, s.src.height, strideOf(s.src, lumaPass.plane), lumaPass.pixelBytes},
                             s.dstWidth, 0, 0);
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y)
        buildRow(s.geometry, luma, s.bilinear, s.simd, y);
    if (!hasChromaGrid(f)) return;

    const PlanePass& chromaPass = passOnGrid(f, true);
    const GridSize source = gridSize(f, true, s.src.width, s.src.height);
    const Grid chroma = gridOf(handle.maps.chroma,
                               {source.width, source.height, strideOf(s.src, chromaPass.plane),
                                chromaPass.pixelBytes},
                               gridSize(f, true, s.dstWidth, 1).width, f.chromaShiftX, f.chromaShiftY);
    // The chroma rows whose luma rows start in the band.
    const int32_t shift = f.chromaShiftY;
    for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j)
        buildRow(s.geometry, chroma, s.bilinear, s.simd, j);
}

}  // namespace wrp::camera
