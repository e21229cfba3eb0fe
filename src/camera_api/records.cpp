// Defaults of the records and of the output size, names and sentences of
// the status codes, the version and the band split.
#include <algorithm>
#include <cstdint>

#include "maps/modes.h"
#include "maps/parameters.h"
#include "numbers.h"
#include "records.h"

namespace wrp::camera {

namespace {

// One row of the table below. Both texts are string literals, so the pointers that statusName()
// and statusMessage() hand out stay valid for the whole run and are not the caller's to free.
struct StatusText {
    int32_t status;
    const char* name;
    const char* message;
};

// Rows are found by their status, not by their position, so their order is free. A code added
// without a row here still works, but is reported with the fallback texts.
constexpr StatusText kStatusTexts[] = {
    {WRPC_OK, "WRPC_OK", "Success."},
    {WRPC_ERR_NULL, "WRPC_ERR_NULL", "A required pointer, or a plane the call touches, is null."},
    {WRPC_ERR_HEAP, "WRPC_ERR_HEAP", "The heap refused the handle's memory."},
    {WRPC_ERR_CAPACITY, "WRPC_ERR_CAPACITY",
     "The capacity is not positive, wider or higher than 2097152 pixels, or larger than 134217728 "
     "pixels (16384 x 8192)."},
    {WRPC_ERR_FORMAT, "WRPC_ERR_FORMAT",
     "The pixel format is unknown, the source's, the output's and the configured format differ, or "
     "a mode view is asked of a format other than 8-bit 4:2:0."},
    {WRPC_ERR_STRIDE, "WRPC_ERR_STRIDE",
     "A stride is shorter than its row, source planes read through one map differ in stride, or an "
     "NV12/NV21/NV16 source chroma stride is odd."},
    {WRPC_ERR_SIZE, "WRPC_ERR_SIZE",
     "A width or height is not positive or beyond 2097152 pixels, or a bilinear source is narrower "
     "or lower than 3 pixels."},
    {WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY, "WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY",
     "The output is wider or higher than the capacity given at creation."},
    {WRPC_ERR_OFFSET_RANGE, "WRPC_ERR_OFFSET_RANGE",
     "A source sample's offset from its plane's first sample does not fit a map entry."},
    {WRPC_ERR_LENS, "WRPC_ERR_LENS", "The lens projection is unknown."},
    {WRPC_ERR_NOT_FINITE, "WRPC_ERR_NOT_FINITE",
     "An angle, field of view, position or coefficient is NaN or infinite."},
    {WRPC_ERR_LENS_FIELD_OF_VIEW, "WRPC_ERR_LENS_FIELD_OF_VIEW",
     "The lens's field of view is not above 0 and below 360 degrees (orthographic: at most 180), or "
     "reaches beyond what the model's parameters project one to one."},
    {WRPC_ERR_RADIUS, "WRPC_ERR_RADIUS", "The image circle's radius is not positive."},
    {WRPC_ERR_FOCAL_LENGTH, "WRPC_ERR_FOCAL_LENGTH",
     "A calibrated lens model's focal length is not positive."},
    {WRPC_ERR_DISTORTION, "WRPC_ERR_DISTORTION",
     "The lens's distortion makes the projected radius fall within the field of view."},
    {WRPC_ERR_VIEW, "WRPC_ERR_VIEW",
     "The view kind or mount is unknown, or a mode view's mode or view point is refused."},
    {WRPC_ERR_VIEW_FIELD_OF_VIEW, "WRPC_ERR_VIEW_FIELD_OF_VIEW",
     "The view's field of view is outside the range of its kind."},
    {WRPC_ERR_SAMPLING, "WRPC_ERR_SAMPLING",
     "The interpolation is unknown or not available for the view, or a fill value is outside the "
     "format's range."},
    {WRPC_ERR_GEOMETRY_MISMATCH, "WRPC_ERR_GEOMETRY_MISMATCH",
     "A frame's size or source strides differ from the configured ones."},
    {WRPC_ERR_ROWS, "WRPC_ERR_ROWS",
     "The band lies outside the output, starts on an odd row, or has an odd height without "
     "ending at the last row."},
    {WRPC_ERR_NOT_CONFIGURED, "WRPC_ERR_NOT_CONFIGURED", "The handle has not been configured or prepared."},
    {WRPC_ERR_ELEVATION, "WRPC_ERR_ELEVATION",
     "The view's elevation takes its window beyond the range of its kind."},
    {WRPC_ERR_NO_CIRCLE, "WRPC_ERR_NO_CIRCLE",
     "No image circle was found: no flat dark surround around the picture, or too little of its rim "
     "inside the frame."},
    {WRPC_ERR_LENS_PARAMETERS, "WRPC_ERR_LENS_PARAMETERS",
     "A lens model's own parameter lies outside the set the model is valid for."},
    {WRPC_ERR_LAYOUT, "WRPC_ERR_LAYOUT",
     "The layout has no views or too many, the view index lies outside it, or a rectangle is empty, "
     "leaves the output, overlaps another or does not lie on whole chroma samples."},
};

// Linear search for the row of a status; null for a code with no row, which both callers must test
// before reading it.
const StatusText* textOf(int32_t status) {
    for (const StatusText& t : kStatusTexts)
        if (t.status == status) return &t;
    return nullptr;
}

constexpr double kHalfPi = 1.57079632679489661923;

}  // namespace

// Never null, even for a number that is no status, so the result can be printed unchecked.
const char* statusName(int32_t status) {
    const StatusText* t = textOf(status);
    return t != nullptr ? t->name : "unknown status";
}

const char* statusMessage(int32_t status) {
    const StatusText* t = textOf(status);
    return t != nullptr ? t->message : "The status is not one of this library's.";
}

// The record starts zeroed, so every coefficient not set here is 0. The sizes are not checked: a
// zero side gives a zero radius and focal length. For 1920 x 1080 the centre is (960, 540), the
// radius 540, fx and fy about 343.8, and cx, cy are 959.5 and 539.5.
WRPCLens defaultLens(int32_t srcWidth, int32_t srcHeight) {
    WRPCLens lens{};
    lens.projection = WRPC_LENS_EQUIDISTANT;
    // Divided by 2.0, not 2, so an odd side keeps its half pixel: 1081 gives 540.5.
    lens.centerX = srcWidth / 2.0;
    lens.centerY = srcHeight / 2.0;
    // Half the shorter side is the largest centred circle that stays inside the frame.
    lens.radius = std::min(srcWidth, srcHeight) / 2.0;
    lens.fovDegrees = 180.0;
    // The same lens as Kannala-Brandt with k = 0: theta_d = theta reaches
    // the radius at 90 degrees; OpenCV's pixel centres lie half a pixel up-left.
    lens.fx = lens.fy = lens.radius / kHalfPi;
    lens.cx = lens.centerX - 0.5;
    lens.cy = lens.centerY - 0.5;
    // This and the next two need a value other than the 0 the initialisation left.
    lens.beta = 1.0;
    lens.omegaRadians = kHalfPi;
    lens.affine[0] = 1.0;
    return lens;
}

WRPCView defaultView() {
    WRPCView view{};
    view.kind = WRPC_VIEW_FLAT;
    view.mount = WRPC_MOUNT_FORWARD;
    view.hfovDegrees = 90.0;
    return view;
}

// Builds on defaultView(), so the mount and hfovDegrees keep that record's values while the kind
// is replaced. The mode is stored as given; defaultOutputSize() is where an unknown one is
// refused.
WRPCView defaultModeView(int32_t mode, int32_t srcWidth, int32_t srcHeight) {
    WRPCView view = defaultView();
    view.kind = WRPC_VIEW_MODE;
    const ModeParameters p = defaultModeParameters(mode, srcWidth, srcHeight);
    view.mode = mode;
    view.centerX = p.centerX;
    view.centerY = p.centerY;
    view.radius = p.radius;
    view.radialScalePercent = p.radialScalePercent;
    view.zoomPercent = p.zoomPercent;
    view.rotation = p.rotation;
    view.viewXPercent = p.viewXPercent;
    view.viewYPercent = p.viewYPercent;
    view.tiltDegrees = p.tiltDegrees;
    view.panDegrees = p.panDegrees;
    return view;
}

// The values are positional and must follow the order of WRPCSampling's fields.
WRPCSampling defaultSampling() { return {WRPC_INTERP_NEAREST, 16, 128, 128, WRPC_ANTIALIAS_AUTO}; }

// Both outputs are written only on success; a refusal leaves them as they were. From a 1920 x 1080
// source a Panorama gets 2160 x 540, a DoublePanorama 1620 x 810, and any other view 1920 x 1080.
int32_t defaultOutputSize(const WRPCView& view, int32_t srcWidth, int32_t srcHeight, int32_t& dstWidth,
                          int32_t& dstHeight) {
    if (!isViewKind(view.kind)) return WRPC_ERR_VIEW;
    const bool modeView = view.kind == WRPC_VIEW_MODE;
    if (modeView && !isKnownMode(view.mode)) return WRPC_ERR_VIEW;
    if (srcWidth <= 0 || srcHeight <= 0) return WRPC_ERR_SIZE;

    // A panorama unrolls the circle: its width follows the circumference,
    // its height the radius. Every other view keeps the source's shape.
    const int64_t side = std::min(srcWidth, srcHeight);
    int64_t width = srcWidth, height = srcHeight;
    // The mode is looked up only for a mode view; for a lens view the family is a placeholder that
    // the branches below do not act on.
    const ModeFamily family = modeView ? modeFamilyOf(view.mode) : ModeFamily::ViewPoint;
    if (modeView && family == ModeFamily::Panorama) {
        width = 2 * side;
        height = side / 2;
    } else if (modeView && family == ModeFamily::DoublePanorama) {
        // Multiplying before dividing loses less to truncation: a side of 1083 gives a height of
        // 812, where 3 * (side / 4) would give 810.
        width = 3 * side / 2;
        height = 3 * side / 4;
    }
    // Even sides keep 4:2:0 chroma whole.
    const auto even = [](int64_t value) { return std::max<int64_t>(2, value & ~int64_t{1}); };
    // Clearing the lowest bit rounds down, 1081 to 1080, and the floor of 2 keeps a one-pixel
    // source from ending at 0.
    width = even(width);
    height = even(height);
    // A panorama can be wider than its source: a shorter side of 2^30 doubles to 2^31, which int64
    // holds but the int32 outputs do not.
    if (width > INT32_MAX || height > INT32_MAX) return WRPC_ERR_SIZE;
    dstWidth = static_cast<int32_t>(width);
    dstHeight = static_cast<int32_t>(height);
    return WRPC_OK;
}

// Each band ends where the next begins, so together they cover every row once. Height 7 in 3 bands
// has 4 pairs and gives rows 0-1, 2-3 and 4-6. With more bands than pairs some get a rowCount of 0
// and still WRPC_OK, so callers must accept an empty band.
int32_t bandRows(int32_t height, int32_t bandCount, int32_t band, int32_t& firstRow, int32_t& rowCount) {
    if (height < 0 || bandCount < 1 || band < 0 || band >= bandCount) return WRPC_ERR_ROWS;
    // Row pairs shared out as evenly as the count allows.
    const int64_t pairs = (int64_t{height} + 1) / 2;
    // The product is formed in 64 bits: up to 2^30 pairs times a 31-bit band number would overflow
    // int32.
    const int64_t firstPair = pairs * band / bandCount;
    const int64_t endPair = pairs * (band + 1) / bandCount;
    firstRow = static_cast<int32_t>(2 * firstPair);
    // An odd height's last pair has only one row, so the end is cut at the height: in the example
    // above, 8 becomes 7 and the last band has 3 rows.
    rowCount = static_cast<int32_t>(std::min<int64_t>(2 * endPair, height) - 2 * firstPair);
    return WRPC_OK;
}

}  // namespace wrp::camera
