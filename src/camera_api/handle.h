// The camera library's handle: the maps (taken once, at creation, for the
// capacity) and the configuration they were built for.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/kernels_compact.h"
#include "core/footprint.h"
#include "core/kernels_fill.h"
#include "core/kernels_sharp.h"
#include "core/pixel_format.h"
#include "formats.h"
#include "lens/geometry.h"
#include "wrp_camera.h"

namespace wrp::camera {

// Luma maps have one entry per output pixel, chroma maps one per sample of
// the format's chroma grid (4:2:0 or 4:2:2; 4:4:4 planes use the luma maps); weights are read by bilinear views only, spans by every
// view but the modes' (whose maps never hold a fill entry).
// Nearest views of 8-bit planes and pairs also keep their entries in
// compact form (core/kernels_compact.h), built from `entries` row by row
// (rows compactBlocksOf(width) blocks apart), which the copy reads instead.
struct MapSet {
    int32_t* entries;
    uint32_t* weights;
    RowSpan* spans;
    CompactBlock* blocks;
    uint16_t* offsets;
};

struct Maps {
    MapSet luma;
    MapSet chroma;
};

// Antialiasing's records (core/footprint.h), one per entry of the maps
// beside them, and for each output luma row what its samples (and those of
// its chroma row) need: the kernel's maps, boxes, or both.
constexpr uint8_t kFootprintRowKernel = 1, kFootprintRowBoxes = 2;
struct Footprints {
    FootprintBox* luma;
    FootprintBox* chroma;
    uint8_t* rows;
};

// One view of a layout: its geometry (prepared for its rectangle's size),
// its interpolation and its rectangle in the output, in luma pixels.
struct LayoutView {
    lens::Geometry geometry{};
    bool bilinear = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

constexpr int32_t kMaxViews = WRPC_MAX_VIEWS;

// What WRPC_Configure or WRPC_Prepare accepted.
struct Setup {
    bool configured = false;
    bool modeView = false;  // WRPC_VIEW_MODE: maps built by the mode generators
    bool bilinear = false;  // of a layout: any of its views (nearest ones then take bilinear entries)
    int32_t format = 0;
    const FormatLayout* layout = nullptr;
    WRPCImage src{};  // geometry only; the planes are null
    int32_t dstWidth = 0, dstHeight = 0;
    uint16_t fill[4] = {};  // by Component, in the format's units (unshifted)
    int32_t interpolation = WRPC_INTERP_NEAREST;
    int32_t antialias = WRPC_ANTIALIAS_OFF;  // as asked
    bool footprints = false;  // antialiasing applies: its records are built with the maps and copied
    bool viewMayShrink = true;  // a lens view's footprints, sampled at configuration: else every row the kernel's
    SharpKernel sharp{};            // bicubic and Lanczos-3 (radius 0 for the others); bilinear maps beneath
    SimdLevel simd = SimdLevel::C;  // of the map builds and copies, detected once here
    lens::Geometry geometry{};      // lens views
    lens::LensModel lens{};         // lens views: the lens and mount, for the point calls
    lens::Mount mount = lens::Mount::Forward;
    int32_t viewCount = 0;  // a layout's views (0: one lens view, `geometry`)
    LayoutView views[kMaxViews];
};

}  // namespace wrp::camera

struct WRPCHandle {
    int32_t capacityWidth = 0, capacityHeight = 0;
    void* memory = nullptr;  // every map, in one block
    wrp::camera::Maps maps{};
    void* footprintMemory = nullptr;  // the records, in a block of their own
    wrp::camera::Footprints footprints{};
    wrp::camera::Setup setup{};
};

namespace wrp::camera {

// Chroma samples per row (or rows) of a 4:2:0 plane of `lumaSamples`.
inline int32_t chromaSize(int32_t lumaSamples) { return halfRoundedUp(lumaSamples); }

// Whether a lens view's nearest copy reads the compact maps: every pass of
// its format one byte a pixel or a pair of bytes (I420, YV12, NV12, NV21,
// the 4:2:2 and 4:4:4 planar forms, grey); packed and 16-bit formats keep
// the int32 entries.
bool takesCompactMaps(const Setup& setup);

// The compact form a grid's maps keep: the nearest one (takesCompactMaps),
// or, for bilinear views of 8-bit formats, the bilinear one on a grid whose
// every pass is a plane of bytes (not NV12's pairs); or none. It depends on
// the configuration only, never on the level.
enum class CompactForm { None, Nearest, Bilinear };
CompactForm compactFormOf(const Setup& setup, bool chromaGrid);

// The rows of a source plane the entries address.
SourceRows sourceRowsOf(const Setup& setup, int32_t plane);

// Every compact block of a configured handle's rows fill (until built).
void showCompactFill(const WRPCHandle& handle);

// The 8-bit formats whose pair plane is copied from entries rounded down to
// even (kernels.h), so that a source pair stride must be even.
inline bool isSemiPlanar(int32_t format) {
    return format == WRPC_FORMAT_NV12 || format == WRPC_FORMAT_NV21 || format == WRPC_FORMAT_NV16;
}

int32_t createHandle(int32_t capacityWidth, int32_t capacityHeight, WRPCHandle** handleOut);
void destroyHandle(WRPCHandle* handle);

struct Request {
    const WRPCImage* src;
    const WRPCImage* dst;
    const WRPCLens* lens;  // null for a mode view
    const WRPCView* view;
    const WRPCSampling* sampling;
};

// Checks the request and commits it; on a refusal the handle is unchanged.
// Lens views then show fill until built; mode views are built whole.
int32_t prepare(WRPCHandle& handle, const Request& request);

// The parts of `prepare` a layout shares (configure.cpp): the frames and
// the sampling checked into `setup` (its interpolation read or not); the
// lens; a lens view's geometry for an output of dstWidth x dstHeight.
int32_t prepareFrames(const WRPCHandle& handle, const Request& request, bool readInterpolation, Setup& setup);
int32_t prepareLens(const WRPCLens* lens, Setup& setup);
int32_t prepareLensGeometry(const WRPCView& view, const lens::LensModel& lens, const WRPCImage& src,
                            int32_t dstWidth, int32_t dstHeight, bool bilinear, lens::Mount& mount,
                            lens::Geometry& geometry);

// Checks a band of output rows (an even first row; an odd count only when
// the band ends at the last row).
int32_t checkRows(int32_t firstRow, int32_t rowCount, int32_t height);

// Builds the maps of a checked band of a lens view, or of every view of a
// layout that the band crosses.
void buildRows(WRPCHandle& handle, int32_t firstRow, int32_t rowCount);

// Layouts (layout.cpp). A layout request: the views and their rectangles.
int32_t prepareLayout(WRPCHandle& handle, const Request& request, const WRPCLayoutView* views,
                      int32_t viewCount);
// `showFill`: the rectangle shows fill until built (else it keeps its maps
// until the build, which follows at once).
int32_t prepareView(WRPCHandle& handle, int32_t viewIndex, const WRPCView* view, bool showFill);
// Checks a band of a view's rows: a layout, a view of it, rows of its rectangle.
int32_t checkViewRows(const WRPCHandle& handle, int32_t viewIndex, int32_t firstRow, int32_t rowCount);
// Builds a checked band of rows of one view's rectangle, counted from its top,
// and the spans of the output rows it crosses.
void buildViewRows(WRPCHandle& handle, int32_t viewIndex, int32_t firstRow, int32_t rowCount);
// Every entry of output rows firstRow .. firstRow + rowCount - 1 (and of
// their chroma rows) within columns x .. x + width - 1 set to the fill entry,
// and their rows' spans made anew.
void fillRectangle(WRPCHandle& handle, int32_t x, int32_t firstRow, int32_t width, int32_t rowCount);

// The source luma positions of output row `row` of a configured handle.
void sourcePositions(const WRPCHandle& handle, int32_t row, float* X, float* Y);

int32_t correctRows(const WRPCHandle& handle, const WRPCImage& src, const WRPCImage& dst, int32_t firstRow,
                    int32_t rowCount);

// The lens model of a public lens record (its projection already looked up),
// and the status of a refusal of the lens geometry.
lens::LensModel lensModelOf(const WRPCLens& lens, lens::LensProjection projection);
int32_t statusOfGeometryError(lens::GeometryError error);

// The point calls (points.cpp): the arrays as wrp_camera.h describes them.
enum class PointCall { SourceToRays, RaysToSource, OutputToSource, SourceToOutput };
int32_t mapPoints(const WRPCHandle& handle, PointCall call, const double* in, int32_t count, double* out);
int32_t aimAtSource(const WRPCHandle& handle, double srcX, double srcY, double& yawDeg, double& pitchDeg);
int32_t lensFieldLimit(const WRPCLens& lens, double& fovDegrees);

}  // namespace wrp::camera
