// Map building of lens views: the geometry gives each output sample's source
// position, the entry rule (core/sample_entry.h) turns it into an entry and
// tallies the row's span on the way. Positions come a chunk of a row at a time into
// buffers on the stack, so that bands can be built on several threads.
#include "core/sample_entry.h"
#include "handle.h"

namespace wrp::camera {

namespace {

constexpr int32_t kChunk = 256;

// One output grid: the luma pixels, or the chroma samples at the centres of
// their 2x2 blocks (source positions then halved into chroma pixels).
struct Grid {
    const MapSet* maps;
    PlaneLayout source;
    int32_t width;      // entries per row
    double step;        // between sample centres, output luma pixels
    float toPlane;      // source luma pixels -> the plane's pixels
};

void buildRow(const lens::Geometry& geometry, const Grid& grid, bool bilinear, SimdLevel level,
              int32_t row) {
    float X[kChunk], Y[kChunk];
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(row) * grid.width;
    int32_t* entries = grid.maps->entries + first;
    uint32_t* weights = grid.maps->weights + first;
    const double centreY = (row + 0.5) * grid.step;
    SpanTally tally;
    for (int32_t x0 = 0; x0 < grid.width; x0 += kChunk) {
        const int32_t count = grid.width - x0 < kChunk ? grid.width - x0 : kChunk;
        sourcePositionsOfRow(geometry, centreY, (x0 + 0.5) * grid.step, grid.step, count, X, Y);
        if (bilinear)
            bilinearEntriesOfRow(grid.source, X, Y, grid.toPlane, count, entries + x0, weights + x0,
                                 tally, level);
        else
            nearestEntriesOfRow(grid.source, X, Y, grid.toPlane, count, entries + x0, tally, level);
    }
    grid.maps->spans[row] = tally.span(grid.width);
}

}  // namespace

void buildRows(WRPCHandle& handle, int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    const int32_t pairBytes = isSemiPlanar(s.format) ? 2 : 1;
    const Grid luma{&handle.maps.luma, {s.src.width, s.src.height, s.src.strideY, 1},
                    s.dstWidth, 1.0, 1.0f};
    const Grid chroma{&handle.maps.chroma,
                      {chromaSize(s.src.width), chromaSize(s.src.height), s.src.strideU, pairBytes},
                      chromaSize(s.dstWidth), 2.0, 0.5f};
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y)
        buildRow(s.geometry, luma, s.bilinear, s.simd, y);
    // The chroma rows whose 2x2 blocks start in the band.
    for (int32_t j = firstRow / 2; j < chromaSize(firstRow + rowCount); ++j)
        buildRow(s.geometry, chroma, s.bilinear, s.simd, j);
}

}  // namespace wrp::camera
