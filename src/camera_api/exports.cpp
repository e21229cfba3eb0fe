// The exported functions: null checks, then one call each.
#include "formats.h"
#include "handle.h"
#include "maps/modes.h"
#include "records.h"
#include "wrp_camera.h"

namespace {

// Gathers the pointers without looking at them; a null one reaches the prepare call as it is.
wrp::camera::Request requestOf(const WRPCImage* src, const WRPCImage* dst, const WRPCLens* lens,
                               const WRPCView* view, const WRPCSampling* sampling) {
    return {src, dst, lens, view, sampling};
}

// Shared by the four point conversions, which differ only in the call they name. Null arrays are
// refused even for a count of 0, and the count itself is passed on for mapPoints to handle.
int32_t pointsOf(const WRPCHandle* handle, wrp::camera::PointCall call, const double* in, int32_t count,
                 double* out) {
    if (handle == nullptr || in == nullptr || out == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::mapPoints(*handle, call, in, count, out);
}

// Two levels are needed because # does not expand its argument. Through the outer macro a version
// macro defined as 2 becomes "2"; used directly, the inner one would give the macro's name.
#define WRPC_STRINGIFY2(x) #x
#define WRPC_STRINGIFY(x)  WRPC_STRINGIFY2(x)

}  // namespace

extern "C" {

// The lens is written only after both checks pass, so on an error the caller's record keeps its
// old content.
WRPC_API int32_t WRPC_CALL WRPC_DefaultLens(WRPCLens* lens, int32_t srcWidth, int32_t srcHeight) {
    if (lens == nullptr) return WRPC_ERR_NULL;
    if (srcWidth <= 0 || srcHeight <= 0) return WRPC_ERR_SIZE;
    *lens = wrp::camera::defaultLens(srcWidth, srcHeight);
    return WRPC_OK;
}

WRPC_API int32_t WRPC_CALL WRPC_DefaultView(WRPCView* view) {
    if (view == nullptr) return WRPC_ERR_NULL;
    *view = wrp::camera::defaultView();
    return WRPC_OK;
}

WRPC_API int32_t WRPC_CALL WRPC_DefaultModeView(WRPCView* view, int32_t mode, int32_t srcWidth,
                                                int32_t srcHeight) {
    if (view == nullptr) return WRPC_ERR_NULL;
    // The mode is tested before the size, so an unknown mode with a zero size reports
    // WRPC_ERR_VIEW.
    if (!wrp::isKnownMode(mode)) return WRPC_ERR_VIEW;
    if (srcWidth <= 0 || srcHeight <= 0) return WRPC_ERR_SIZE;
    *view = wrp::camera::defaultModeView(mode, srcWidth, srcHeight);
    return WRPC_OK;
}

WRPC_API int32_t WRPC_CALL WRPC_DefaultSampling(WRPCSampling* sampling) {
    if (sampling == nullptr) return WRPC_ERR_NULL;
    *sampling = wrp::camera::defaultSampling();
    return WRPC_OK;
}

// Unlike WRPC_DefaultSampling, this takes the fill from the format, because the component values
// that mean black depend on it. An unknown format leaves the record unchanged.
WRPC_API int32_t WRPC_CALL WRPC_DefaultFormatSampling(WRPCSampling* sampling, int32_t format) {
    if (sampling == nullptr) return WRPC_ERR_NULL;
    const wrp::camera::FormatLayout* layout = wrp::camera::formatLayout(format);
    if (layout == nullptr) return WRPC_ERR_FORMAT;
    int32_t black[3];
    wrp::camera::formatBlack(*layout, black);
    *sampling = {WRPC_INTERP_NEAREST, black[0], black[1], black[2], WRPC_ANTIALIAS_AUTO};
    return WRPC_OK;
}

// Fills in the smallest strides that hold a row and leaves the plane pointers null, so the caller
// must set the planes before the image can be corrected.
WRPC_API int32_t WRPC_CALL WRPC_DefaultImage(WRPCImage* image, int32_t format, int32_t width,
                                             int32_t height) {
    if (image == nullptr) return WRPC_ERR_NULL;
    const wrp::camera::FormatLayout* layout = wrp::camera::formatLayout(format);
    if (layout == nullptr) return WRPC_ERR_FORMAT;
    if (width <= 0 || height <= 0) return WRPC_ERR_SIZE;
    int32_t strides[3];
    // Asks for three planes whatever the format, since the record has three strides to fill.
    for (int32_t plane = 0; plane < 3; ++plane) {
        strides[plane] = wrp::camera::planeRowBytes(*layout, plane, width);
        // INT32_MAX is treated as a row too long for a 32-bit stride, and the image is left
        // unwritten.
        if (strides[plane] == INT32_MAX) return WRPC_ERR_SIZE;
    }
    *image = WRPCImage{format, width, height, strides[0], strides[1], strides[2], nullptr, nullptr, nullptr};
    return WRPC_OK;
}

WRPC_API int32_t WRPC_CALL WRPC_PlaneSize(const WRPCImage* image, int32_t plane, int32_t* rowBytes,
                                          int32_t* rows) {
    if (image == nullptr || rowBytes == nullptr || rows == nullptr) return WRPC_ERR_NULL;
    const wrp::camera::FormatLayout* layout = wrp::camera::formatLayout(image->format);
    if (layout == nullptr) return WRPC_ERR_FORMAT;
    if (image->width <= 0 || image->height <= 0) return WRPC_ERR_SIZE;
    // Accepts 0 to 2 for every format without comparing with its own plane count. A bad plane
    // index is reported as WRPC_ERR_ROWS.
    if (plane < 0 || plane > 2) return WRPC_ERR_ROWS;
    *rowBytes = wrp::camera::planeRowBytes(*layout, plane, image->width);
    *rows = wrp::camera::planeRows(*layout, plane, image->height);
    return WRPC_OK;
}

WRPC_API int32_t WRPC_CALL WRPC_SourcePositions(const WRPCHandle* handle, int32_t row, float* x, float* y) {
    if (handle == nullptr || x == nullptr || y == nullptr) return WRPC_ERR_NULL;
    // Must come before the row test, which relies on the configured output height.
    if (!handle->setup.configured) return WRPC_ERR_NOT_CONFIGURED;
    if (row < 0 || row >= handle->setup.dstHeight) return WRPC_ERR_ROWS;
    wrp::camera::sourcePositions(*handle, row, x, y);
    return WRPC_OK;
}

// The source size is not tested here; the status of defaultOutputSize is returned unchanged.
WRPC_API int32_t WRPC_CALL WRPC_DefaultOutputSize(const WRPCView* view, int32_t srcWidth, int32_t srcHeight,
                                                  int32_t* dstWidth, int32_t* dstHeight) {
    if (view == nullptr || dstWidth == nullptr || dstHeight == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::defaultOutputSize(*view, srcWidth, srcHeight, *dstWidth, *dstHeight);
}

WRPC_API const char* WRPC_CALL WRPC_StatusName(int32_t status) { return wrp::camera::statusName(status); }

WRPC_API const char* WRPC_CALL WRPC_StatusMessage(int32_t status) {
    return wrp::camera::statusMessage(status);
}

// One byte each for minor and patch, with major above them: 1.2.3 would be 0x00010203. Later
// versions therefore compare greater as integers while minor and patch stay below 256.
WRPC_API uint32_t WRPC_CALL WRPC_Version(void) {
    return (uint32_t{WRPC_VERSION_MAJOR} << 16) | (uint32_t{WRPC_VERSION_MINOR} << 8) |
           uint32_t{WRPC_VERSION_PATCH};
}

// Adjacent literals are joined at compile time, so the pointer refers to static storage and the
// caller must not free it.
WRPC_API const char* WRPC_CALL WRPC_VersionString(void) {
    return WRPC_STRINGIFY(WRPC_VERSION_MAJOR) "." WRPC_STRINGIFY(WRPC_VERSION_MINOR) "." WRPC_STRINGIFY(
        WRPC_VERSION_PATCH);
}

// The pointers are tested here because bandRows takes references to the results.
WRPC_API int32_t WRPC_CALL WRPC_BandRows(int32_t height, int32_t bandCount, int32_t band, int32_t* firstRow,
                                         int32_t* rowCount) {
    if (firstRow == nullptr || rowCount == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::bandRows(height, bandCount, band, *firstRow, *rowCount);
}

WRPC_API int32_t WRPC_CALL WRPC_Create(int32_t capacityWidth, int32_t capacityHeight,
                                       WRPCHandle** handleOut) {
    if (handleOut == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::createHandle(capacityWidth, capacityHeight, handleOut);
}

WRPC_API void WRPC_CALL WRPC_Destroy(WRPCHandle* handle) { wrp::camera::destroyHandle(handle); }

// Does the first half of WRPC_Configure. For a lens view the caller then has to build the map rows
// with WRPC_BuildRows, in one call or in bands, before correcting. Only the handle is tested here;
// the other pointers go on inside the request.
WRPC_API int32_t WRPC_CALL WRPC_Prepare(WRPCHandle* handle, const WRPCImage* src, const WRPCImage* dst,
                                        const WRPCLens* lens, const WRPCView* view,
                                        const WRPCSampling* sampling) {
    if (handle == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::prepare(*handle, requestOf(src, dst, lens, view, sampling));
}

WRPC_API int32_t WRPC_CALL WRPC_Configure(WRPCHandle* handle, const WRPCImage* src, const WRPCImage* dst,
                                          const WRPCLens* lens, const WRPCView* view,
                                          const WRPCSampling* sampling) {
    const int32_t status = WRPC_Prepare(handle, src, dst, lens, view, sampling);
    // The handle is read only after a successful status, and WRPC_Prepare returns an error for a
    // null handle, so the order of this condition matters. Mode views need no row build and are
    // complete after the prepare.
    if (status == WRPC_OK && !handle->setup.modeView)
        wrp::camera::buildRows(*handle, 0, handle->setup.dstHeight);
    return status;
}

// For a mode view the rows are still checked but nothing is built and the call succeeds, so a
// caller can use the same sequence of prepare and build for either kind of view.
WRPC_API int32_t WRPC_CALL WRPC_BuildRows(WRPCHandle* handle, int32_t firstRow, int32_t rowCount) {
    if (handle == nullptr) return WRPC_ERR_NULL;
    const wrp::camera::Setup& setup = handle->setup;
    if (!setup.configured) return WRPC_ERR_NOT_CONFIGURED;
    const int32_t status = wrp::camera::checkRows(firstRow, rowCount, setup.dstHeight);
    if (status == WRPC_OK && !setup.modeView) wrp::camera::buildRows(*handle, firstRow, rowCount);
    return status;
}

// The request's single view stays null because the views of a layout travel as an array of their
// own.
WRPC_API int32_t WRPC_CALL WRPC_PrepareLayout(WRPCHandle* handle, const WRPCImage* src, const WRPCImage* dst,
                                              const WRPCLens* lens, const WRPCLayoutView* views,
                                              int32_t viewCount, const WRPCSampling* sampling) {
    if (handle == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::prepareLayout(*handle, requestOf(src, dst, lens, nullptr, sampling), views,
                                      viewCount);
}

WRPC_API int32_t WRPC_CALL WRPC_ConfigureLayout(WRPCHandle* handle, const WRPCImage* src,
                                                const WRPCImage* dst, const WRPCLens* lens,
                                                const WRPCLayoutView* views, int32_t viewCount,
                                                const WRPCSampling* sampling) {
    const int32_t status = WRPC_PrepareLayout(handle, src, dst, lens, views, viewCount, sampling);
    // Builds the whole output at once, across all views. Unlike WRPC_Configure there is no test
    // for a mode view.
    if (status == WRPC_OK) wrp::camera::buildRows(*handle, 0, handle->setup.dstHeight);
    return status;
}

// The last argument asks for the view's rectangle to be filled first, because its rows are built
// later, by WRPC_BuildViewRows, and possibly in parts. WRPC_AimView passes false since it builds
// them at once.
WRPC_API int32_t WRPC_CALL WRPC_PrepareView(WRPCHandle* handle, int32_t viewIndex, const WRPCView* view) {
    if (handle == nullptr || view == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::prepareView(*handle, viewIndex, view, true);
}

WRPC_API int32_t WRPC_CALL WRPC_AimView(WRPCHandle* handle, int32_t viewIndex, const WRPCView* view) {
    if (handle == nullptr || view == nullptr) return WRPC_ERR_NULL;
    // The build writes every entry of the rectangle: no fill first.
    const int32_t status = wrp::camera::prepareView(*handle, viewIndex, view, false);
    // The view's height is looked up only after prepareView has accepted the index. Rows run from
    // 0 to that height, so they count from the top of the view and not of the output.
    if (status == WRPC_OK)
        wrp::camera::buildViewRows(*handle, viewIndex, 0, handle->setup.views[viewIndex].height);
    return status;
}

// Rows are relative to the view, as in WRPC_AimView: for a view placed at output row 200, its top
// row is still 0. Nothing is built unless checkViewRows accepts the index and the rows.
WRPC_API int32_t WRPC_CALL WRPC_BuildViewRows(WRPCHandle* handle, int32_t viewIndex, int32_t firstRow,
                                              int32_t rowCount) {
    if (handle == nullptr) return WRPC_ERR_NULL;
    const int32_t status = wrp::camera::checkViewRows(*handle, viewIndex, firstRow, rowCount);
    if (status == WRPC_OK) wrp::camera::buildViewRows(*handle, viewIndex, firstRow, rowCount);
    return status;
}

WRPC_API int32_t WRPC_CALL WRPC_Correct(const WRPCHandle* handle, const WRPCImage* src,
                                        const WRPCImage* dst) {
    if (handle == nullptr || src == nullptr || dst == nullptr) return WRPC_ERR_NULL;
    // The height is read before anything has tested for a configuration. That does no harm,
    // because correctRows tests it first and returns before using the row count.
    return wrp::camera::correctRows(*handle, *src, *dst, 0, handle->setup.dstHeight);
}

// Handles one band, with rows counted from the top of the output. A band of 0 rows succeeds if the
// frames match the configuration.
WRPC_API int32_t WRPC_CALL WRPC_CorrectRows(const WRPCHandle* handle, const WRPCImage* src,
                                            const WRPCImage* dst, int32_t firstRow, int32_t rowCount) {
    if (handle == nullptr || src == nullptr || dst == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::correctRows(*handle, *src, *dst, firstRow, rowCount);
}

WRPC_API int32_t WRPC_CALL WRPC_LensFieldLimit(const WRPCLens* lens, double* fovDegrees) {
    if (lens == nullptr || fovDegrees == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::lensFieldLimit(*lens, *fovDegrees);
}

// Input and output are separate arrays in this and the next three calls; the tag alone tells
// mapPoints the direction and so how to read them.
WRPC_API int32_t WRPC_CALL WRPC_SourceToRays(const WRPCHandle* handle, const double* points, int32_t count,
                                             double* rays) {
    return pointsOf(handle, wrp::camera::PointCall::SourceToRays, points, count, rays);
}

WRPC_API int32_t WRPC_CALL WRPC_RaysToSource(const WRPCHandle* handle, const double* rays, int32_t count,
                                             double* points) {
    return pointsOf(handle, wrp::camera::PointCall::RaysToSource, rays, count, points);
}

WRPC_API int32_t WRPC_CALL WRPC_OutputToSource(const WRPCHandle* handle, const double* points, int32_t count,
                                               double* sourcePoints) {
    return pointsOf(handle, wrp::camera::PointCall::OutputToSource, points, count, sourcePoints);
}

// The opposite direction to WRPC_OutputToSource, so source positions are the input here and output
// positions the result.
WRPC_API int32_t WRPC_CALL WRPC_SourceToOutput(const WRPCHandle* handle, const double* sourcePoints,
                                               int32_t count, double* points) {
    return pointsOf(handle, wrp::camera::PointCall::SourceToOutput, sourcePoints, count, points);
}

// The point arrives by value, so only the handle and the two result pointers can be null. Whether
// the point can be aimed at is reported through the status of aimAtSource.
WRPC_API int32_t WRPC_CALL WRPC_AimAtSource(const WRPCHandle* handle, double srcX, double srcY,
                                            double* yawDegrees, double* pitchDegrees) {
    if (handle == nullptr || yawDegrees == nullptr || pitchDegrees == nullptr) return WRPC_ERR_NULL;
    return wrp::camera::aimAtSource(*handle, srcX, srcY, *yawDegrees, *pitchDegrees);
}

}  // extern "C"
