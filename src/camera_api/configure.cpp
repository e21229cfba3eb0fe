// Configuration: every check of a request, in the order of the header's
// codes, on local copies; the handle is written only once all have passed.
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "footprint.h"
#include "handle.h"
#include "maps/dispatch.h"
#include "maps/parameters.h"
#include "numbers.h"

namespace wrp::camera {

namespace {

// Every used plane's stride holds its row.
bool stridesHoldRows(const FormatLayout& f, const WRPCImage& image) {
    // Strides are compared by magnitude because a source may be stored bottom up with a negative
    // stride. Widening to 64 bits first keeps the absolute value defined even for INT32_MIN.
    for (int32_t plane = 0; plane < planeCount(f); ++plane)
        if (std::abs(int64_t{strideOf(image, plane)}) < planeRowBytes(f, plane, image.width)) return false;
    return true;
}

// Every offset x * bytes + y * stride over a plane lies strictly above
// INT32_MIN (the fill entry) and at most INT32_MAX. The offset is linear in
// x and y, so its extremes sit at the corners.
bool planeOffsetsFit(int64_t lastX, int64_t lastY, int64_t stride) {
    // With lastX = 1919, lastY = 1079 and stride 2048 the corners are 0, 1919, 2209792 and
    // 2211711; with stride -2048 the last two are -2209792 and -2207873. The 64-bit parameters
    // keep the product from overflowing before it is tested.
    const int64_t corners[] = {0, lastX, lastY * stride, lastX + lastY * stride};
    for (int64_t c : corners)
        if (c <= INT32_MIN || c > INT32_MAX) return false;
    return true;
}

// The last bytes of a pixel (or of a bilinear neighbourhood) are reached by
// pointer arithmetic from its entry, never stored.
bool sourceOffsetsFit(const FormatLayout& f, const WRPCImage& src) {
    // The check goes by pass, not by plane, because the pass knows both the grid and the pixel
    // size that scale x. Its lastX is the first byte of the row's last pixel.
    for (int32_t p = 0; p < f.passCount; ++p) {
        const PlanePass& pass = f.passes[p];
        const GridSize grid = gridSize(f, pass.chromaGrid, src.width, src.height);
        if (!planeOffsetsFit(int64_t{grid.width - 1} * pass.pixelBytes, grid.height - 1,
                             strideOf(src, pass.plane)))
            return false;
    }
    return true;
}

// The planes read through one map share its entries, so their strides.
bool mapsShareStrides(const FormatLayout& f, const WRPCImage& src) {
    // Each pair of passes is compared once, and passes on different grids may differ freely. Two
    // chroma planes with strides 960 and 1024 are refused: one stored offset x + y * stride cannot
    // address the same sample in both.
    for (int32_t p = 0; p < f.passCount; ++p)
        for (int32_t q = 0; q < p; ++q)
            if (f.passes[p].chromaGrid == f.passes[q].chromaGrid &&
                strideOf(src, f.passes[p].plane) != strideOf(src, f.passes[q].plane))
                return false;
    return true;
}

// The first failing check decides the code, and later checks lean on earlier ones: the format must
// be known before its layout is read, and the sides must be positive before rows and offsets are
// computed from them. Of the output, only format, size and capacity are looked at here.
int32_t checkImages(const WRPCHandle& handle, const WRPCImage& src, const WRPCImage& dst) {
    const FormatLayout* f = formatLayout(src.format);
    if (f == nullptr || src.format != dst.format) return WRPC_ERR_FORMAT;
    for (const int32_t side : {src.width, src.height, dst.width, dst.height})
        if (side <= 0 || side > WRPC_MAX_SIDE) return WRPC_ERR_SIZE;
    // Width and height are held to the capacity separately, so a handle made for 1920 x 1080
    // refuses a 1080 x 1920 output although the pixel count is the same.
    if (dst.width > handle.capacityWidth || dst.height > handle.capacityHeight)
        return WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY;
    if (!stridesHoldRows(*f, src) || !mapsShareStrides(*f, src)) return WRPC_ERR_STRIDE;
    // Pairs start at even offsets.
    if (isSemiPlanar(src.format) && src.strideU % 2 != 0) return WRPC_ERR_STRIDE;
    if (!sourceOffsetsFit(*f, src)) return WRPC_ERR_OFFSET_RANGE;
    return WRPC_OK;
}

// The range tests rely on the interpolation and antialias constants being consecutive numbers.
// Fill values are bounded by the format, so a maxValue of 255 refuses 256; prepareFrames narrows
// them to 16 bits afterwards without looking again.
int32_t checkSampling(const WRPCSampling& sampling, const FormatLayout& f) {
    if (sampling.interpolation < WRPC_INTERP_NEAREST || sampling.interpolation > WRPC_INTERP_LANCZOS3)
        return WRPC_ERR_SAMPLING;
    for (int32_t value : {sampling.fillY, sampling.fillU, sampling.fillV})
        if (value < 0 || value > f.maxValue) return WRPC_ERR_SAMPLING;
    if (sampling.antialias < WRPC_ANTIALIAS_OFF || sampling.antialias > WRPC_ANTIALIAS_AUTO)
        return WRPC_ERR_SAMPLING;
    return WRPC_OK;
}

}  // namespace

// The switch has no default label, so compilers can warn when a new GeometryError has no case. The
// return after it is reached only by a value outside the enumerators.
int32_t statusOfGeometryError(lens::GeometryError error) {
    switch (error) {
        case lens::GeometryError::None: return WRPC_OK;
        case lens::GeometryError::NotFinite: return WRPC_ERR_NOT_FINITE;
        case lens::GeometryError::SizeNotPositive: return WRPC_ERR_SIZE;
        case lens::GeometryError::UnknownProjection: return WRPC_ERR_VIEW;
        case lens::GeometryError::LensFieldOfView: return WRPC_ERR_LENS_FIELD_OF_VIEW;
        case lens::GeometryError::ViewFieldOfView: return WRPC_ERR_VIEW_FIELD_OF_VIEW;
        case lens::GeometryError::RadiusNotPositive: return WRPC_ERR_RADIUS;
        case lens::GeometryError::FocalLengthNotPositive: return WRPC_ERR_FOCAL_LENGTH;
        case lens::GeometryError::DistortionNotMonotonic: return WRPC_ERR_DISTORTION;
        case lens::GeometryError::ElevationOutOfRange: return WRPC_ERR_ELEVATION;
        case lens::GeometryError::LensParameters: return WRPC_ERR_LENS_PARAMETERS;
    }
    return WRPC_ERR_VIEW;
}

// Copies the numbers as they are; only the projection has been checked by the caller. Bad values
// surface later, when prepareGeometry reads the model and reports a GeometryError.
lens::LensModel lensModelOf(const WRPCLens& lens, lens::LensProjection projection) {
    lens::LensModel model;
    model.projection = projection;
    model.fieldOfViewDeg = lens.fovDegrees;
    model.circleCentreX = lens.centerX;
    model.circleCentreY = lens.centerY;
    model.circleRadius = lens.radius;
    model.fx = lens.fx;
    model.fy = lens.fy;
    model.cx = lens.cx;
    model.cy = lens.cy;
    model.skew = lens.skew;
    for (int i = 0; i < 4; ++i) model.k[i] = lens.k[i];
    model.xi = lens.xi;
    model.alpha = lens.alpha;
    model.beta = lens.beta;
    model.omega = lens.omegaRadians;
    for (int i = 0; i < 2; ++i) model.tangential[i] = lens.tangential[i];
    for (int i = 0; i < 3; ++i) model.affine[i] = lens.affine[i];
    for (int i = 0; i < 8; ++i) model.polynomial[i] = lens.polynomial[i];
    for (int i = 0; i < 20; ++i) model.inversePolynomial[i] = lens.inversePolynomial[i];
    return model;
}

namespace {

lens::ViewModel viewModelOf(const WRPCView& view, lens::ViewProjection projection, lens::Mount mount) {
    lens::ViewModel model;
    model.projection = projection;
    model.mount = mount;
    model.yawDeg = view.yawDegrees;
    model.pitchDeg = view.pitchDegrees;
    model.rollDeg = view.rollDegrees;
    model.horizontalFovDeg = view.hfovDegrees;
    // Exactly zero is the marker for a vertical field of view that follows from the aspect ratio.
    // Any other value, however small, is taken as an angle.
    model.verticalFovFromAspect = view.vfovDegrees == 0.0;
    model.verticalFovDeg = view.vfovDegrees;
    model.elevationDeg = view.elevationDegrees;
    return model;
}

}  // namespace

// Takes the sampling and sizes as arguments instead of reading a Setup, so it can serve a view
// whose rectangle or interpolation is its own. The minimum side for bilinear is 3 because half of
// 3, rounded up, leaves the two chroma samples needed, while 2 would leave one.
int32_t prepareLensGeometry(const WRPCView& view, const lens::LensModel& lens, const WRPCImage& src,
                            int32_t dstWidth, int32_t dstHeight, bool bilinear, lens::Mount& mountOut,
                            lens::Geometry& geometry) {
    lens::ViewProjection kind;
    lens::Mount mount;
    // The lookups both validate and convert: kind and mount are uninitialised until their numbers
    // are found, so neither may be read before this test passes.
    if (!valueOfNumber(kViewNumbers, view.kind, kind) || !valueOfNumber(kMountNumbers, view.mount, mount))
        return WRPC_ERR_VIEW;
    // Bilinear neighbourhoods need two samples each way in every plane.
    if (bilinear && (src.width < 3 || src.height < 3)) return WRPC_ERR_SIZE;
    const lens::GeometryError error = lens::prepareGeometry(lens, viewModelOf(view, kind, mount), src.width,
                                                            src.height, dstWidth, dstHeight, geometry);
    // The caller's mount changes only on success.
    if (error == lens::GeometryError::None) mountOut = mount;
    return statusOfGeometryError(error);
}

// The null test sits here and not in prepare() because a mode view never reads the lens, so a
// request for one may come without it.
int32_t prepareLens(const WRPCLens* lens, Setup& setup) {
    if (lens == nullptr) return WRPC_ERR_NULL;
    lens::LensProjection projection;
    if (!valueOfNumber(kLensNumbers, lens->projection, projection)) return WRPC_ERR_LENS;
    setup.lens = lensModelOf(*lens, projection);
    return WRPC_OK;
}

namespace {

int32_t prepareLensView(const Request& r, Setup& setup) {
    const int32_t status = prepareLens(r.lens, setup);
    if (status != WRPC_OK) return status;
    return prepareLensGeometry(*r.view, setup.lens, *r.src, r.dst->width, r.dst->height, setup.bilinear,
                               setup.mount, setup.geometry);
}

// The values are matched to the members of ModeParameters by position, so this order must follow
// the struct's; two swapped members of the same type would still compile.
ModeParameters modeParametersOf(const WRPCView& view) {
    return {view.centerX,  view.centerY,      view.radius,       view.radialScalePercent, view.zoomPercent,
            view.rotation, view.viewXPercent, view.viewYPercent, view.tiltDegrees,        view.panDegrees};
}

// The core's statuses of a mode build as this library reports them.
constexpr StatusRow kModeStatusOf[] = {
    {Status::Ok, WRPC_OK},
    {Status::UnknownMode, WRPC_ERR_VIEW},
    {Status::UnknownFormat, WRPC_ERR_FORMAT},
    {Status::OddPairStride, WRPC_ERR_STRIDE},
    {Status::OutputExceedsCapacity, WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY},
    {Status::OffsetRange, WRPC_ERR_OFFSET_RANGE},
    {Status::InvalidView, WRPC_ERR_VIEW},  // the view point
};
// prepareModeView indexes this table with the status's number instead of searching it, so a row
// out of place would report the wrong code.
static_assert(statusTableIsComplete(kModeStatusOf), "a WRPC_ code for every core status, in order");

// Builds the maps whole: the mode generators write a frame at a time.
int32_t prepareModeView(const WRPCHandle& handle, const Request& r, Setup& setup) {
    const WRPCView& view = *r.view;
    if (!isKnownMode(view.mode)) return WRPC_ERR_VIEW;
    if (!setup.layout->modeViews) return WRPC_ERR_FORMAT;
    for (float value : {view.viewXPercent, view.viewYPercent, view.tiltDegrees, view.panDegrees})
        if (!std::isfinite(value)) return WRPC_ERR_NOT_FINITE;
    // Any interpolation other than nearest has set this flag, so bicubic and Lanczos-3 are refused
    // here too.
    if (setup.bilinear) return WRPC_ERR_SAMPLING;

    MapGeometry geometry{};
    geometry.srcWidth = r.src->width;
    geometry.srcHeight = r.src->height;
    geometry.srcStrideY = r.src->strideY;
    // One stride stands for both chroma planes, which mapsShareStrides has already required to be
    // equal.
    geometry.srcStrideUV = r.src->strideU;
    geometry.dstWidth = r.dst->width;
    geometry.dstHeight = r.dst->height;
    geometry.capacityWidth = handle.capacityWidth;
    geometry.capacityHeight = handle.capacityHeight;
    // These point straight at the handle's arrays: the dispatch below overwrites the previous
    // configuration's entries in place, without an intermediate copy.
    geometry.lumaMap = handle.maps.luma.entries;
    geometry.chromaMap = handle.maps.chroma.entries;
    storeModeSettings(geometry, modeSettingsOf(modeParametersOf(view)));
    const ChromaLayout layout = chromaLayoutOf(*describeFormat(r.dst->format));
    const Status status = dispatchCorrection(geometry, view.mode, layout, setup.simd);
    return kModeStatusOf[static_cast<int32_t>(status)].code;
}

// Until a band is built its rows show fill.
void showFillEverywhere(const WRPCHandle& handle, const Setup& setup) {
    // Only the spans are reset; the entries keep what they held. A row therefore must not get its
    // real span before its entries are written, the order that buildRow and spansOfRows keep.
    for (int32_t y = 0; y < setup.dstHeight; ++y) handle.maps.luma.spans[y] = RowSpan{0, 0, 1};
    const int32_t chromaRows = gridSize(*setup.layout, true, 1, setup.dstHeight).height;
    for (int32_t y = 0; y < chromaRows; ++y) handle.maps.chroma.spans[y] = RowSpan{0, 0, 1};
}

}  // namespace

// Fills the part of the setup that does not depend on the view, and leaves the handle untouched.
// Without readInterpolation the request's interpolation is replaced by nearest before the checks,
// so even an out-of-range number passes.
int32_t prepareFrames(const WRPCHandle& handle, const Request& r, bool readInterpolation, Setup& setup) {
    if (r.src == nullptr || r.dst == nullptr || r.sampling == nullptr) return WRPC_ERR_NULL;
    int32_t status = checkImages(handle, *r.src, *r.dst);
    if (status != WRPC_OK) return status;
    const FormatLayout& layout = *formatLayout(r.src->format);
    WRPCSampling sampling = *r.sampling;
    if (!readInterpolation) sampling.interpolation = WRPC_INTERP_NEAREST;
    status = checkSampling(sampling, layout);
    if (status != WRPC_OK) return status;

    setup.configured = true;
    setup.bilinear = sampling.interpolation != WRPC_INTERP_NEAREST;
    setup.interpolation = sampling.interpolation;
    setup.antialias = sampling.antialias;
    // Under AUTO the records are kept only with an interpolating setting; nearest gets them only
    // when antialiasing is explicitly ON.
    setup.footprints = sampling.antialias == WRPC_ANTIALIAS_ON ||
                       (sampling.antialias == WRPC_ANTIALIAS_AUTO && setup.bilinear);
    // The kernel depends on the interpolation alone, so an unchanged one is copied instead of
    // computed again. The configured test matters: a fresh handle's interpolation could match by
    // chance while no tables exist. Plain bilinear takes neither branch below, and gridsOf then
    // sees no radius.
    if (handle.setup.configured && handle.setup.interpolation == sampling.interpolation)
        setup.sharp = handle.setup.sharp;  // the tables of the last configuration
    else if (sampling.interpolation == WRPC_INTERP_BICUBIC)
        makeSharpKernel(SharpKind::Cubic, setup.sharp);
    else if (sampling.interpolation == WRPC_INTERP_LANCZOS3)
        makeSharpKernel(SharpKind::Lanczos3, setup.sharp);
    setup.format = r.src->format;
    setup.layout = &layout;
    setup.simd = detectSimdLevel();
    setup.src = *r.src;
    // Only the shape of the source is kept, so the handle holds no pointer to the caller's pixels
    // after configuring.
    setup.src.planeY = setup.src.planeU = setup.src.planeV = nullptr;
    setup.dstWidth = r.dst->width;
    setup.dstHeight = r.dst->height;
    setup.fill[kLumaOrRed] = static_cast<uint16_t>(sampling.fillY);
    setup.fill[kBlueDiffOrGreen] = static_cast<uint16_t>(sampling.fillU);
    setup.fill[kRedDiffOrBlue] = static_cast<uint16_t>(sampling.fillV);
    // The fill settings read here have no alpha, so filled samples get the format's largest value.
    setup.fill[kAlpha] = static_cast<uint16_t>(layout.maxValue);
    return WRPC_OK;
}

// Collects everything in a local Setup, so a refused request leaves handle.setup as it was. On
// success a mode view's maps are complete, while a lens view shows fill until buildRows has run
// over its bands.
int32_t prepare(WRPCHandle& handle, const Request& r) {
    if (r.view == nullptr) return WRPC_ERR_NULL;
    Setup setup;
    int32_t status = prepareFrames(handle, r, true, setup);
    if (status != WRPC_OK) return status;
    setup.modeView = r.view->kind == WRPC_VIEW_MODE;
    // Mode views copy the mode maps' samples: antialiasing is refused there, and off by default.
    if (setup.modeView && setup.antialias == WRPC_ANTIALIAS_ON) return WRPC_ERR_SAMPLING;
    if (setup.modeView) setup.footprints = false;

    if (!isViewKind(r.view->kind)) return WRPC_ERR_VIEW;
    // A mode view's maps are written only once all of its checks have passed.
    status = setup.modeView ? prepareModeView(handle, r, setup) : prepareLensView(r, setup);
    if (status != WRPC_OK) return status;
    if (!setup.modeView) showFillEverywhere(handle, setup);
    if (setup.footprints) {
        // This needs the finished geometry, so it follows the lens view's preparation. When it is
        // false, gridsOf hands out no footprint arrays, and what showKernelEverywhere writes stays
        // in place while the rows are built.
        setup.viewMayShrink = setup.modeView || viewMayShrink(setup);
        showKernelEverywhere(handle, setup);
    }
    // The commit point. prepareFrames needed the old setup for its kernel, and showCompactFill
    // reads the new one through the handle, so the assignment belongs between them.
    handle.setup = setup;
    showCompactFill(handle);
    return WRPC_OK;
}

// A band starts on an even row and has an even count unless it ends at the last row, so that no
// two separate bands share a vertically subsampled chroma row. For height 5, (4, 1) and (0, 5)
// pass, while (1, 2) and (0, 3) are refused.
int32_t checkRows(int32_t firstRow, int32_t rowCount, int32_t height) {
    // Comparing with height - firstRow, after firstRow is known to be within the height, avoids a
    // sum that could overflow; the addition further down is then in range.
    if (firstRow < 0 || rowCount < 0 || firstRow > height || rowCount > height - firstRow)
        return WRPC_ERR_ROWS;
    if (firstRow % 2 != 0) return WRPC_ERR_ROWS;
    if (rowCount % 2 != 0 && firstRow + rowCount != height) return WRPC_ERR_ROWS;
    return WRPC_OK;
}

}  // namespace wrp::camera
