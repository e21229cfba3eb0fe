// The camera library's handle: the maps (taken once, at creation, for the
// capacity) and the configuration they were built for.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/kernels_fill.h"
#include "core/pixel_format.h"
#include "formats.h"
#include "lens/geometry.h"
#include "wrp_camera.h"

namespace wrp::camera {

// Luma maps have one entry per output pixel, chroma maps one per sample of
// the format's chroma grid (4:2:0 or 4:2:2; 4:4:4 planes use the luma maps); weights are read by bilinear views only, spans by every
// view but the modes' (whose maps never hold a fill entry).
struct MapSet {
    int32_t* entries;
    uint32_t* weights;
    RowSpan* spans;
};

struct Maps {
    MapSet luma;
    MapSet chroma;
};

// What WRPC_Configure or WRPC_Prepare accepted.
struct Setup {
    bool configured = false;
    bool modeView = false;  // WRPC_VIEW_MODE: maps built by the mode generators
    bool bilinear = false;
    int32_t format = 0;
    const FormatLayout* layout = nullptr;
    WRPCImage src{};  // geometry only; the planes are null
    int32_t dstWidth = 0, dstHeight = 0;
    uint16_t fill[4] = {};  // by Component, in the format's units (unshifted)
    SimdLevel simd = SimdLevel::C;  // of the map builds and copies, detected once here
    lens::Geometry geometry{};     // lens views
    lens::LensModel lens{};        // lens views: the lens and mount, for the point calls
    lens::Mount mount = lens::Mount::Forward;
};

}  // namespace wrp::camera

struct WRPCHandle {
    int32_t capacityWidth = 0, capacityHeight = 0;
    void* memory = nullptr;  // every map, in one block
    wrp::camera::Maps maps{};
    wrp::camera::Setup setup{};
};

namespace wrp::camera {

// Chroma samples per row (or rows) of a 4:2:0 plane of `lumaSamples`.
inline int32_t chromaSize(int32_t lumaSamples) { return halfRoundedUp(lumaSamples); }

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

// Checks a band of output rows (an even first row; an odd count only when
// the band ends at the last row).
int32_t checkRows(int32_t firstRow, int32_t rowCount, int32_t height);

// Builds the maps of a checked band of a lens view.
void buildRows(WRPCHandle& handle, int32_t firstRow, int32_t rowCount);

// The source luma positions of output row `row` of a configured handle.
void sourcePositions(const WRPCHandle& handle, int32_t row, float* X, float* Y);

int32_t correctRows(const WRPCHandle& handle, const WRPCImage& src, const WRPCImage& dst,
                    int32_t firstRow, int32_t rowCount);

// The lens model of a public lens record (its projection already looked up),
// and the status of a refusal of the lens geometry.
lens::LensModel lensModelOf(const WRPCLens& lens, lens::LensProjection projection);
int32_t statusOfGeometryError(lens::GeometryError error);

// The point calls (points.cpp): the arrays as wrp_camera.h describes them.
enum class PointCall { SourceToRays, RaysToSource, OutputToSource, SourceToOutput };
int32_t mapPoints(const WRPCHandle& handle, PointCall call, const double* in, int32_t count,
                  double* out);
int32_t aimAtSource(const WRPCHandle& handle, double srcX, double srcY, double& yawDeg,
                    double& pitchDeg);
int32_t lensFieldLimit(const WRPCLens& lens, double& fovDegrees);

}  // namespace wrp::camera
