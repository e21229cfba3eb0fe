// Map building of lens views: the geometry gives each output sample's source
// position, the entry rule (core/sample_entry.h) turns it into an entry and
// tallies the row's span on the way. Positions come a chunk of a row at a time into
// buffers on the stack, so that bands can be built on several threads.
#include <algorithm>
#include <limits>

#include "core/rim_taps.h"
#include "core/sample_entry.h"
#include "footprint.h"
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
    // Where the grid lies in the maps: a layout's view writes its rows at
    // its rectangle's column, rows of the whole output apart.
    int32_t rowStride, column, firstMapRow;
    bool rimmed;               // bilinear samples at the image circle weigh only what lies inside it
    RimEllipse rim;            // the circle in the plane's pixels
    const SharpKernel* sharp;  // bicubic or Lanczos-3 over the bilinear entries, or null
    CompactForm compact;       // the rows' compact form too, of a plane of `sourceRows`
    bool pairs;                // entries of interleaved pairs
    SourceRows sourceRows;
    // Antialiasing's records of the grid's rows (rowStride apart), or null;
    // the rows' needs are marked in footprintRows, output row (row << footprintRowShift).
    FootprintBox* footprints = nullptr;
    bool footprintBoxes = false;  // the view antialiases (else its records are all the kernel's)
    uint8_t* footprintRows = nullptr;
    int32_t footprintRowShift = 0;
    bool footprintRowsShared = false;  // chroma: adds to the marks of its luma rows
    int32_t outputRows = 0;
};

// The luma grid, or the chroma grid of a subsampling: horizontally
// subsampled chroma sits on the left luma pixel of its pair (centre 2i +
// 0.5, and source position X / 2 + 1/4 in chroma pixels); vertically
// subsampled chroma midway between its two rows (centre 2j + 1, Y / 2).
Grid gridOf(const lens::LensModel& lens, const MapSet& maps, const PlaneLayout& source, int32_t width,
            int32_t shiftX, int32_t shiftY) {
    Grid g{&maps, source, width, 0.5,  1.0,     0.5,   1.0,   1.0f, 0.0f, 1.0f, 0.0f,
           width, 0,      0,     false, {}, nullptr, CompactForm::None, false, {}};
    if (shiftX != 0) g.stepX = 2.0, g.scaleX = 0.5f, g.offsetX = 0.25f;
    if (shiftY != 0) g.firstY = 1.0, g.stepY = 2.0, g.scaleY = 0.5f;
    if (lens::hasImageCircle(lens)) {
        g.rimmed = true;
        g.rim = {lens.circleCentreX * g.scaleX + g.offsetX, lens.circleCentreY * g.scaleY + g.offsetY,
                 lens.circleRadius * g.scaleX, lens.circleRadius * g.scaleY};
    }
    return g;
}

// Nearest entries as bilinear neighbourhoods whose weights take one sample
// whole (0, or all on the second sample at the last column or row), for a
// nearest view in a layout copied bilinearly: the blend of such weights is
// the sample itself. X and Y are the positions the entries came from.
void nearestAsBilinear(const PlaneLayout& plane, const float* X, const float* Y, int32_t count,
                       int32_t* entries, uint32_t* weights) {
    constexpr uint32_t one = kBilinearWeightOne;
    for (int32_t n = 0; n < count; ++n) {
        if (entries[n] == kFillEntry) {
            weights[n] = 0;
            continue;
        }
        const int32_t sx = static_cast<int32_t>(X[n]), sy = static_cast<int32_t>(Y[n]);
        const bool lastX = sx > plane.width - 2, lastY = sy > plane.height - 2;
        const int32_t cx = lastX ? plane.width - 2 : sx, cy = lastY ? plane.height - 2 : sy;
        entries[n] = cx * plane.bytesPerSample + cy * plane.stride;
        weights[n] = packBilinearWeights(lastX ? one : 0, lastY ? one : 0);
    }
}

// The compact form of map row `row` of `width` entries.
void compactRow(CompactForm form, const MapSet& maps, int32_t width, int32_t row, const SourceRows& source,
                bool pairs, SimdLevel level) {
    const int32_t* entries = maps.entries + static_cast<std::ptrdiff_t>(row) * width;
    if (form == CompactForm::Nearest) {
        const std::ptrdiff_t blocks = static_cast<std::ptrdiff_t>(row) * compactBlocksOf(width);
        compactNearestRow(entries, width, source, pairs, maps.blocks + blocks, maps.offsets + blocks * kCompactBlock,
                          level);
    } else if (form == CompactForm::Bilinear) {
        const std::ptrdiff_t blocks = static_cast<std::ptrdiff_t>(row) * bilinearBlocksOf(width);
        compactBilinearRow(entries, width, source, maps.blocks + blocks, maps.offsets + blocks * kBilinearBlock,
                           level);
    }
}

// Row `row` of the grid; `asBilinear`: nearest entries in bilinear form.
void buildRow(const lens::Geometry& geometry, const Grid& grid, bool bilinear, bool asBilinear,
              SimdLevel level, int32_t row) {
    float X[kChunk], Y[kChunk];
    const int32_t mapRow = grid.firstMapRow + row;
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(mapRow) * grid.rowStride + grid.column;
    int32_t* entries = grid.maps->entries + first;
    uint32_t* weights = grid.maps->weights + first;
    const double centreY = grid.firstY + row * grid.stepY;
    const bool moved = grid.scaleX != 1.0f || grid.offsetX != 0.0f || grid.scaleY != 1.0f;
    SpanTally tally;
    int32_t kernelSamples = 0;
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
        if (bilinear) {
            bilinearEntriesOfRow(grid.source, X, Y, 1.0f, count, entries + x0, weights + x0, tally, level);
            if (grid.rimmed)
                keepBilinearTapsInside(grid.rim, grid.source, X, Y, count, entries + x0, weights + x0);
            if (grid.sharp != nullptr)
                markSharpEdges(*grid.sharp, grid.source, grid.rimmed ? &grid.rim : nullptr, X, Y, count,
                               entries + x0, weights + x0);
        } else {
            nearestEntriesOfRow(grid.source, X, Y, 1.0f, count, entries + x0, tally, level);
            if (asBilinear) nearestAsBilinear(grid.source, X, Y, count, entries + x0, weights + x0);
        }
        if (grid.footprints != nullptr && !grid.footprintBoxes) {
            std::fill_n(grid.footprints + first + x0, count, FootprintBox{kKernelFootprint, 0, 0, 0, 0});
            kernelSamples += count;
        } else if (grid.footprints != nullptr)
            kernelSamples += footprintsOfChunk(
                geometry, {grid.source, grid.rimmed ? &grid.rim : nullptr, grid.scaleX, grid.offsetX, grid.scaleY,
                           grid.offsetY, moved},
                centreY + grid.stepY / 2, grid.firstX + x0 * grid.stepX, grid.stepX, count, X, Y, level,
                grid.footprints + first + x0);
    }
    // A layout's rows are marked from the whole row, as their spans are.
    if (grid.footprints != nullptr && grid.width == grid.rowStride)
        markFootprintRow(grid.footprintRows, mapRow, grid.footprintRowShift, grid.footprintRowsShared,
                         grid.outputRows, kernelSamples, grid.width);
    // A layout's rows are shared by its views: their spans are made from the whole row.
    if (grid.width != grid.rowStride) return;
    grid.maps->spans[mapRow] = tally.span(grid.width);
    compactRow(grid.compact, *grid.maps, grid.width, mapRow, grid.sourceRows, grid.pairs, level);
}

// The first pass of the layout on a grid, whose plane and pixel size give
// the grid's entries.
const PlanePass& passOnGrid(const FormatLayout& f, bool chromaGrid) {
    for (int32_t p = 0; p < f.passCount; ++p)
        if (f.passes[p].chromaGrid == chromaGrid) return f.passes[p];
    return f.passes[0];
}

}  // namespace

namespace {

// The luma and chroma grids of a lens view `width` entries wide (a layout's
// view: its rectangle's), placed at `column` of output rows `rowStride` apart.
struct Grids {
    Grid luma, chroma;
};

Grids gridsOf(const WRPCHandle& handle, int32_t width, int32_t x, int32_t y) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const PlanePass& lumaPass = passOnGrid(f, false);
    Grids g{};
    g.luma = gridOf(s.lens, handle.maps.luma,
                    {s.src.width, s.src.height, strideOf(s.src, lumaPass.plane), lumaPass.pixelBytes}, width,
                    0, 0);
    g.luma.rowStride = s.dstWidth;
    g.luma.sharp = s.sharp.radius > 0 ? &s.sharp : nullptr;
    g.luma.column = x;
    g.luma.firstMapRow = y;
    g.luma.compact = compactFormOf(s, false);
    g.luma.pairs = lumaPass.count == 2;
    g.luma.sourceRows = sourceRowsOf(s, lumaPass.plane);
    if (s.footprints && s.viewMayShrink) {
        g.luma.footprints = handle.footprints.luma, g.luma.footprintRows = handle.footprints.rows;
        g.luma.outputRows = s.dstHeight;
    }
    if (!hasChromaGrid(f)) return g;
    const PlanePass& chromaPass = passOnGrid(f, true);
    const GridSize source = gridSize(f, true, s.src.width, s.src.height);
    g.chroma = gridOf(s.lens, handle.maps.chroma,
                      {source.width, source.height, strideOf(s.src, chromaPass.plane), chromaPass.pixelBytes},
                      gridSize(f, true, width, 1).width, f.chromaShiftX, f.chromaShiftY);
    g.chroma.rowStride = gridSize(f, true, s.dstWidth, 1).width;
    g.chroma.sharp = g.luma.sharp;
    // Rectangles start on whole chroma samples.
    g.chroma.column = x >> f.chromaShiftX;
    g.chroma.firstMapRow = y >> f.chromaShiftY;
    g.chroma.compact = compactFormOf(s, true);
    g.chroma.pairs = chromaPass.count == 2;
    g.chroma.sourceRows = sourceRowsOf(s, chromaPass.plane);
    if (s.footprints && s.viewMayShrink) {
        g.chroma.footprints = handle.footprints.chroma, g.chroma.footprintRows = handle.footprints.rows;
        g.chroma.footprintRowShift = f.chromaShiftY, g.chroma.footprintRowsShared = true;
        g.chroma.outputRows = s.dstHeight;
    }
    return g;
}

// Rows firstRow .. firstRow + rowCount - 1 of a view of `width` x (its
// height) at (x, y), luma and the chroma rows whose luma rows start there.
void buildViewBand(const WRPCHandle& handle, const lens::Geometry& geometry, bool bilinear, int32_t width,
                   int32_t x, int32_t y, int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const bool asBilinear = s.bilinear && !bilinear;
    Grids g = gridsOf(handle, width, x, y);
    g.luma.footprintBoxes = g.chroma.footprintBoxes = s.antialias == WRPC_ANTIALIAS_ON || bilinear;
    for (int32_t row = firstRow; row < firstRow + rowCount; ++row)
        buildRow(geometry, g.luma, bilinear, asBilinear, s.simd, row);
    if (!hasChromaGrid(f)) return;
    const int32_t shift = f.chromaShiftY;
    for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j)
        buildRow(geometry, g.chroma, bilinear, asBilinear, s.simd, j);
}

// The spans of output rows firstRow .. firstRow + rowCount - 1 and of
// their chroma rows, from their entries.
void spansOfRows(WRPCHandle& handle, int32_t firstRow, int32_t rowCount) {
    if (handle.setup.footprints) marksOfRows(handle, firstRow, rowCount);
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const Maps& m = handle.maps;
    const CompactForm lumaForm = compactFormOf(s, false), chromaForm = compactFormOf(s, true);
    const PlanePass& lumaPass = passOnGrid(f, false);
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        m.luma.spans[y] = spanOfRow(m.luma.entries + static_cast<std::ptrdiff_t>(y) * s.dstWidth, s.dstWidth);
        compactRow(lumaForm, m.luma, s.dstWidth, y, sourceRowsOf(s, lumaPass.plane), lumaPass.count == 2, s.simd);
    }
    if (!hasChromaGrid(f)) return;
    const int32_t width = gridSize(f, true, s.dstWidth, 1).width, shift = f.chromaShiftY;
    const PlanePass& chromaPass = passOnGrid(f, true);
    for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j) {
        m.chroma.spans[j] = spanOfRow(m.chroma.entries + static_cast<std::ptrdiff_t>(j) * width, width);
        compactRow(chromaForm, m.chroma, width, j, sourceRowsOf(s, chromaPass.plane), chromaPass.count == 2,
                   s.simd);
    }
}

}  // namespace

SourceRows sourceRowsOf(const Setup& s, int32_t plane) {
    const FormatLayout& f = *s.layout;
    return {strideOf(s.src, plane), planeRowBytes(f, plane, s.src.width), planeRows(f, plane, s.src.height)};
}

namespace {

bool isBytePlane(const PlanePass& pass) {
    return pass.count == 1 && pass.pixelBytes == 1 && pass.offsets[0] == 0;
}
bool isBytePair(const PlanePass& pass) {
    return pass.count == 2 && pass.pixelBytes == 2 && pass.offsets[0] + pass.offsets[1] == 1;
}

}  // namespace

bool takesCompactMaps(const Setup& s) {
    if (s.modeView || s.bilinear || s.layout->sampleBytes != 1) return false;
    for (int32_t p = 0; p < s.layout->passCount; ++p)
        if (!isBytePlane(s.layout->passes[p]) && !isBytePair(s.layout->passes[p])) return false;
    return true;
}

CompactForm compactFormOf(const Setup& s, bool chromaGrid) {
    if (takesCompactMaps(s)) return CompactForm::Nearest;
    // (Never by the level found: tests force other levels after the maps are built.)
    if (s.modeView || !s.bilinear || s.sharp.radius > 0 || s.layout->sampleBytes != 1) return CompactForm::None;
    for (int32_t p = 0; p < s.layout->passCount; ++p)
        if (s.layout->passes[p].chromaGrid == chromaGrid && !isBytePlane(s.layout->passes[p]))
            return CompactForm::None;
    return CompactForm::Bilinear;
}

void showCompactFill(const WRPCHandle& handle) {
    const Setup& s = handle.setup;
    const Maps& m = handle.maps;
    for (const bool chromaGrid : {false, true}) {
        const CompactForm form = compactFormOf(s, chromaGrid);
        if (form == CompactForm::None || (chromaGrid && !hasChromaGrid(*s.layout))) continue;
        const GridSize grid = gridSize(*s.layout, chromaGrid, s.dstWidth, s.dstHeight);
        const int32_t blocks =
            form == CompactForm::Nearest ? compactBlocksOf(grid.width) : bilinearBlocksOf(grid.width);
        compactFillRow(blocks * grid.height, (chromaGrid ? m.chroma : m.luma).blocks);
    }
}

void sourcePositions(const WRPCHandle& handle, int32_t row, float* X, float* Y) {
    const Setup& s = handle.setup;
    if (s.viewCount > 0) {
        // Each rectangle's positions as its own view gives them; NaN elsewhere.
        for (int32_t x = 0; x < s.dstWidth; ++x) X[x] = Y[x] = std::numeric_limits<float>::quiet_NaN();
        for (int32_t v = 0; v < s.viewCount; ++v) {
            const LayoutView& view = s.views[v];
            if (row < view.y || row >= view.y + view.height) continue;
            for (int32_t x0 = 0; x0 < view.width; x0 += kChunk) {
                const int32_t count = view.width - x0 < kChunk ? view.width - x0 : kChunk;
                sourcePositionsOfRow(view.geometry, row - view.y + 0.5, x0 + 0.5, 1.0, count, X + view.x + x0,
                                     Y + view.x + x0, s.simd);
            }
        }
        return;
    }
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
    if (s.viewCount == 0) {
        buildViewBand(handle, s.geometry, s.bilinear, s.dstWidth, 0, 0, firstRow, rowCount);
        return;
    }
    // Each view's rows within the band: both start on even rows, so the
    // part does too, and it is odd only where a rectangle ends at the
    // output's odd last row.
    for (int32_t v = 0; v < s.viewCount; ++v) {
        const LayoutView& view = s.views[v];
        const int32_t from = firstRow > view.y ? firstRow : view.y;
        const int32_t bandEnd = firstRow + rowCount, viewEnd = view.y + view.height;
        const int32_t to = bandEnd < viewEnd ? bandEnd : viewEnd;
        if (from < to)
            buildViewBand(handle, view.geometry, view.bilinear, view.width, view.x, view.y, from - view.y,
                          to - from);
    }
    spansOfRows(handle, firstRow, rowCount);
}

void buildViewRows(WRPCHandle& handle, int32_t viewIndex, int32_t firstRow, int32_t rowCount) {
    const LayoutView& view = handle.setup.views[viewIndex];
    buildViewBand(handle, view.geometry, view.bilinear, view.width, view.x, view.y, firstRow, rowCount);
    spansOfRows(handle, view.y + firstRow, rowCount);
}

void fillRectangle(WRPCHandle& handle, int32_t x, int32_t firstRow, int32_t width, int32_t rowCount) {
    const Setup& s = handle.setup;
    const FormatLayout& f = *s.layout;
    const Maps& m = handle.maps;
    if (s.footprints) kernelRectangle(handle, x, firstRow, width, rowCount);
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y)
        std::fill_n(m.luma.entries + static_cast<std::ptrdiff_t>(y) * s.dstWidth + x, width, kFillEntry);
    if (hasChromaGrid(f)) {
        const int32_t rowStride = gridSize(f, true, s.dstWidth, 1).width, shift = f.chromaShiftY;
        const int32_t column = x >> f.chromaShiftX, columns = gridSize(f, true, width, 1).width;
        for (int32_t j = firstRow >> shift; j < chromaSamples(firstRow + rowCount, shift); ++j)
            std::fill_n(m.chroma.entries + static_cast<std::ptrdiff_t>(j) * rowStride + column, columns,
                        kFillEntry);
    }
    spansOfRows(handle, firstRow, rowCount);
}

}  // namespace wrp::camera
