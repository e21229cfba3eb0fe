/*
 * Turns the command line's correction values into the records of two C libraries and runs frames
 * through their handles. Parameter rows, with the target laid over them, become lens, view and
 * sampling records. These configure the handle for one pair of source and output geometries, and
 * frames of those geometries can then be corrected. For camera views and for every frame, the work
 * is split into bands of output rows run on the corrector's threads. A second, smaller corrector
 * does the same for a mode through wrp.h, with one call per frame. Refusing statuses end as a
 * ToolError, except where configure returns them to its caller.
 */
#include "corrector.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "errors.h"
#include "platform.h"

namespace wrp_cli {

namespace {

// Ends the run with exit status 3, which keeps a refusal by the library apart from a bad option
// (2) or a bad file (1).
[[noreturn]] void failLibrary(const std::string& what, const std::string& status) {
    throw ToolError(kExitLibrary, "the library refused " + what + ": " + status);
}

std::string refusedWhat(const Target& target) {
    return target.mode ? "mode " + std::to_string(*target.mode) : std::string("the view");
}

// Tightly packed planes, as the tool keeps them.
WRPCImage cameraGeometry(Size size, int32_t format) {
    // Zeroed first, so the plane pointers stay null in a geometry used only to configure;
    // cameraFrame fills them in for real frames.
    WRPCImage image{};
    WRPC_DefaultImage(&image, format, size.width, size.height);
    return image;
}

WRPCImage cameraGeometry(Size size, Layout layout) { return cameraGeometry(size, formatOfLayout(layout)); }

// The image borrows the frame's planes and copies no pixels, so the frame must outlive it and keep
// its buffer in place until the correction returns.
WRPCImage cameraFrame(YuvFrame& frame) {
    WRPCImage image = cameraGeometry({frame.width, frame.height}, frame.format);
    image.planeY = frame.planeY();
    image.planeU = frame.planeU();
    image.planeV = frame.planeV();
    return image;
}

}  // namespace

// ---- the parameters -------------------------------------------------------------

const WRPFParameter& CorrectionParams::row(const char* name) {
    // A std::logic_error and not a ToolError: names are literals in the tool's own code, so a miss
    // is a programming mistake and not something the user typed.
    const WRPFParameter* parameter = WRPF_FindParameter(name);
    if (!parameter) throw std::logic_error(std::string("no parameter ") + name);
    return *parameter;
}

// The index is not checked here; it must stay below WRPF_MAX_VALUES.
double CorrectionParams::value(const char* name, int index) const {
    return values_.value[WRPF_ParameterIndex(&row(name))][index];
}

void CorrectionParams::set(const char* name, std::initializer_list<double> values) {
    set(row(name), std::vector<double>(values));
}

// Rewrites the whole row, so nothing of an earlier setting survives. Setting one value puts it in
// slot 0 and NaN in the others; an empty list makes every slot NaN, which is how withCircleFound
// withdraws "circle" once the centre and radius are known. Values past WRPF_MAX_VALUES are
// dropped.
void CorrectionParams::set(const WRPFParameter& parameter, const std::vector<double>& values) {
    double* slots = values_.value[WRPF_ParameterIndex(&parameter)];
    for (int32_t i = 0; i < WRPF_MAX_VALUES; ++i)
        slots[i] = static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : NAN;
}

// Works by whole rows: if `over` gives a row, its NaN slots are copied too, so a second value set
// here earlier does not linger beside a new first one. Rows it does not give stay as they are. A
// layout that is set replaces this one even when it is WRPF_LAYOUT_NONE.
void CorrectionParams::overlay(const CorrectionParams& over) {
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i)
        if (WRPF_IsGiven(&over.values_, &rows[i]))
            for (int32_t j = 0; j < WRPF_MAX_VALUES; ++j) values_.value[i][j] = over.values_.value[i][j];
    if (over.calibration) calibration = over.calibration;
    if (over.layout) layout = over.layout;
    if (over.views) views = over.views;
}

// ---- the camera library --------------------------------------------------------

Size defaultOutputSize(const Target& target, Size source) {
    WRPCView view;
    WRPC_DefaultView(&view);
    view.kind = target.mode ? WRPC_VIEW_MODE : target.viewKind;
    // For a camera view the mode is just a filler 0; the kind set above decides.
    view.mode = target.mode.value_or(0);
    Size size;
    const int32_t status = WRPC_DefaultOutputSize(&view, source.width, source.height, &size.width, &size.height);
    if (status != WRPC_OK) failLibrary("the output size of " + refusedWhat(target), statusText(status));
    return size;
}

Corrector::Corrector(Size capacity, int threads)
    // The workers never take SIGINT or SIGTERM: a signal must reach the main
    // thread, whose blocked read it interrupts.
    : bands_(std::make_unique<wrp_frontend::BandThreads>(threads, platform::withStopSignalsBlocked)) {
    const int32_t status = WRPC_Create(capacity.width, capacity.height, &handle_);
    if (status != WRPC_OK)
        failLibrary("a handle for " + std::to_string(capacity.width) + "x" + std::to_string(capacity.height),
                    statusText(status));
}

Corrector::~Corrector() { WRPC_Destroy(handle_); }

WRPCLens calibratedLens(const CorrectionParams& params, Size source) {
    // A copy, because the fit changes the record for one source size while the parameters must
    // keep the file's own calibration for the next source. The caller has to check that a
    // calibration is present.
    WRPFCalibration fitted = *params.calibration;
    char note[512] = "";
    const int32_t fit = WRPF_FitCalibration(&fitted, source.width, source.height, note, sizeof note);
    if (fit == WRPF_CALIBRATION_REFUSED) failUsage(std::string("--calibration: ") + note);
    if (fit == WRPF_CALIBRATION_SCALED) std::fprintf(stderr, "wrp: note: --calibration: %s\n", note);
    // Comes after the fit, so an explicit --lens-fov has the last word over the fitted field.
    if (params.given("lens-fov")) fitted.lens.fovDegrees = params.value("lens-fov");
    return fitted.lens;
}

int32_t Corrector::configure(const Target& target, const CorrectionParams& params, Size source, Size output,
                             int32_t format) {
    return configure(target, params, cameraGeometry(source, format), cameraGeometry(output, format), nullptr);
}

// `fill`: the sampling's fill when the parameters give none (null: the format's black).
int32_t Corrector::configure(const Target& target, const CorrectionParams& params, const WRPCImage& src,
                             const WRPCImage& dst, const WRPCSampling* fill) {
    // The target is written into a copy, so it overrides any mode or view among the parameters and
    // the caller can reuse them for another target.
    CorrectionParams targeted = params;
    if (target.mode)
        targeted.set("mode", {static_cast<double>(*target.mode)});
    else
        targeted.set("view", {static_cast<double>(target.viewKind)});
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    // Fills all three records, which are uninitialised until then; on a refusal they must not be
    // read, hence the early return.
    const int32_t defaults = WRPF_MakeRecords(&targeted.values(), src.width, src.height, &lens, &view, &sampling);
    if (defaults != WRPC_OK) return defaults;
    WRPF_FormatFill(&targeted.values(), src.format, &sampling);
    // The caller's fill goes in last, over the format's black, but gives way to a fill among the
    // parameters.
    if (fill && !params.given("fill")) {
        sampling.fillY = fill->fillY;
        sampling.fillU = fill->fillU;
        sampling.fillV = fill->fillV;
    }
    // A mode is configured in this single call. It passes no lens and returns before the
    // calibration, the layout and the banded map building, so none of these affect a mode.
    if (target.mode) return WRPC_Configure(handle_, &src, &dst, nullptr, &view, &sampling);
    if (params.calibration) lens = calibratedLens(params, {src.width, src.height});
    // The maps are built in bands the threads take in turn.
    const int32_t status = params.isLayout() ? prepareLayout(params, src, dst, lens, view, sampling)
                                             : WRPC_Prepare(handle_, &src, &dst, &lens, &view, &sampling);
    // Rows can be built only on a handle that accepted the geometry, so a refusal returns before
    // any band starts.
    if (status != WRPC_OK) return status;
    // The lambda refers to this call's locals, so runShared must not return while a band is still
    // running. Each band works out its own rows from its number; with more bands than rows some
    // get none, and they report WRPC_OK so that they do not fail the run.
    return bands_->runShared(bands_->sharedBands(), [&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(dst.height, bands_->sharedBands(), band, &first, &rows);
        return rows > 0 ? WRPC_BuildRows(handle_, first, rows) : WRPC_OK;
    });
}

// The views of --layout or --views over the output, the view options giving
// the first (a refused list is a usage error naming its view and word).
int32_t Corrector::prepareLayout(const CorrectionParams& params, const WRPCImage& src, const WRPCImage& dst,
                                 const WRPCLens& lens, const WRPCView& view, const WRPCSampling& sampling) {
    WRPCLayoutView views[WRPC_MAX_VIEWS];
    int32_t count = 0;
    // A list of views wins when both options are given. The else branch may dereference `layout`
    // because configure comes here only when isLayout() holds, and without views that means a
    // layout is set. A bad list throws with exit status 2 even from the configure that otherwise
    // returns statuses, while a refused layout goes back as a status.
    if (params.views) {
        char error[256] = "";
        if (WRPF_ParseViews(params.views->c_str(), &view, sampling.interpolation, views, &count, error,
                            sizeof error) != WRPC_OK)
            failUsage(std::string("--views: ") + error);
    } else {
        const int32_t status =
            WRPF_MakeLayout(*params.layout, &view, sampling.interpolation, dst.width, dst.height, views, &count);
        if (status != WRPC_OK) return status;
    }
    return WRPC_PrepareLayout(handle_, &src, &dst, &lens, views, count, &sampling);
}

// Stops after WRPC_Prepare, so no rows are built and correct cannot follow it. Only the target's
// viewKind goes into the records; its mode is not consulted, so this is for camera views.
void Corrector::prepareOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                              Layout layout) {
    const WRPCImage src = cameraGeometry(source, layout), dst = cameraGeometry(output, layout);
    CorrectionParams targeted = params;
    targeted.set("view", {static_cast<double>(target.viewKind)});
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    int32_t status = WRPF_MakeRecords(&targeted.values(), source.width, source.height, &lens, &view, &sampling);
    if (params.calibration) lens = calibratedLens(params, source);
    // Prepares only when the records were made, so the first refusal is the one reported.
    if (status == WRPC_OK) status = WRPC_Prepare(handle_, &src, &dst, &lens, &view, &sampling);
    if (status != WRPC_OK) failLibrary(refusedWhat(target), statusText(status));
}

void Corrector::configureOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                                int32_t format) {
    const int32_t status = configure(target, params, source, output, format);
    if (status != WRPC_OK) failLibrary(refusedWhat(target), statusText(status));
}

void Corrector::configureOrFail(const Target& target, const CorrectionParams& params, const WRPCImage& source,
                                const WRPCImage& output, Range range) {
    // Only a carrier for the three fill values: configure copies those and ignores its other
    // fields.
    WRPCSampling fill;
    WRPC_DefaultSampling(&fill);
    WRPF_FormatFill(&params.values(), source.format, &fill);
    // Full-range YUV: black is 0 (the format's black is video black).
    const bool yuv = fill.fillU != 0;
    // Only luma moves; the chroma fill stays neutral. A zero fillU is taken to mean the format is
    // not YUV, and its fill is left alone. When the parameters give a fill, configure ignores this
    // record, so the user's choice is not altered.
    if (range == Range::Full && yuv) fill.fillY = 0;
    const int32_t status = configure(target, params, source, output, &fill);
    if (status != WRPC_OK) failLibrary(refusedWhat(target), statusText(status));
}

void Corrector::correct(YuvFrame& source, YuvFrame& output) {
    correct(cameraFrame(source), cameraFrame(output));
}

// Uses the maps of the last configure, so both images must have the geometries given there. The
// bands share the source and write separate rows of the output.
void Corrector::correct(const WRPCImage& src, const WRPCImage& dst) {
    const int32_t status = bands_->runShared(bands_->sharedBands(), [&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(dst.height, bands_->sharedBands(), band, &first, &rows);
        return rows > 0 ? WRPC_CorrectRows(handle_, &src, &dst, first, rows) : WRPC_OK;
    });
    if (status != WRPC_OK) failLibrary("a frame", statusText(status));
}

std::string statusText(int32_t status) {
    return std::to_string(status) + " " + WRPC_StatusName(status) + " (" + WRPC_StatusMessage(status) + ")";
}

std::vector<int32_t> statusCodes() {
    std::vector<int32_t> codes;
    // Counts down 0, -1, -2 and so on until the library has no name for a code. This relies on the
    // codes having no gaps: one unnamed code would cut off all those below it.
    for (int32_t status = 0; std::string(WRPC_StatusName(status)) != "unknown status"; --status)
        codes.push_back(status);
    return codes;
}

// ---- the four functions of wrp.h -------------------------------------------------

namespace {

std::string modeLibraryStatusText(int32_t status) {
    const struct {
        int32_t code;
        const char* name;
    } names[] = {
        {WRP_ERR_HEAP, "WRP_ERR_HEAP"},
        {WRP_ERR_FORMAT, "WRP_ERR_FORMAT"},
        {WRP_ERR_MODE, "WRP_ERR_MODE"},
        {WRP_ERR_INVALID_VIEW, "WRP_ERR_INVALID_VIEW"},
        {WRP_ERR_NULL, "WRP_ERR_NULL"},
        {WRP_ERR_CAPACITY, "WRP_ERR_CAPACITY"},
        {WRP_ERR_OUTPUT_EXCEEDS_CAPACITY, "WRP_ERR_OUTPUT_EXCEEDS_CAPACITY"},
        {WRP_ERR_OFFSET_RANGE, "WRP_ERR_OFFSET_RANGE"},
        {WRP_ERR_GEOMETRY_MISMATCH, "WRP_ERR_GEOMETRY_MISMATCH"},
    };
    for (const auto& n : names)
        if (n.code == status) return std::to_string(status) + " " + n.name;
    // A code outside the table is still reported, as the bare number.
    return std::to_string(status);
}

// Takes its strides from the camera library's packed geometry, so both libraries read the tool's
// frame buffers in the same way. A layout other than NV12 is treated as I420, and the planes stay
// null for correct to fill.
WRPImage modeLibraryGeometry(Size size, Layout layout) {
    const WRPCImage camera = cameraGeometry(size, layout);
    WRPImage image{};
    image.format = layout == Layout::NV12 ? WRP_FORMAT_NV12 : WRP_FORMAT_I420;
    image.width = camera.width;
    image.height = camera.height;
    image.strideY = camera.strideY;
    image.strideUV = image.strideV = camera.strideU;
    return image;
}

// wrp.h reads exactly -1 as "default": a -1 that means itself becomes the
// nearest value above it.
int32_t wholeOrDefault(double value) { return std::isnan(value) ? -1 : static_cast<int32_t>(value); }
float realOrDefault(double value) {
    if (std::isnan(value)) return -1.0f;
    // Compares after narrowing to float, since a double such as -1.00000001 also rounds to -1.0f
    // and would be read as "default". Such a value becomes about -0.99999994, too small a step to
    // see in the picture.
    return static_cast<float>(value) == -1.0f ? std::nextafter(-1.0f, 0.0f) : static_cast<float>(value);
}

}  // namespace

ModeLibraryCorrector::ModeLibraryCorrector(Size capacity) {
    const WRPCreateParam param{capacity.width, capacity.height};
    const int32_t status = WRP_CreateHandle(&param, &handle_);
    if (status != WRP_OK)
        failLibrary("a handle for " + std::to_string(capacity.width) + "x" + std::to_string(capacity.height),
                    modeLibraryStatusText(status));
}

ModeLibraryCorrector::~ModeLibraryCorrector() { WRP_DestroyHandle(handle_); }

void ModeLibraryCorrector::configureOrFail(int32_t mode, const CorrectionParams& p, Size source, Size output,
                                           Layout layout) {
    WRPCorrectionInfo info{};
    info.src = modeLibraryGeometry(source, layout);
    info.dst = modeLibraryGeometry(output, layout);
    // A row not given yields NaN and so becomes -1, the library's default. Whole-number fields
    // lose their fraction towards zero: a centre of 539.5 is passed as 539.
    info.centerX = wholeOrDefault(p.value("center", 0));
    info.centerY = wholeOrDefault(p.value("center", 1));
    info.radius = wholeOrDefault(p.value("radius"));
    info.radialScalePercent = wholeOrDefault(p.value("radial-scale"));
    info.zoomPercent = wholeOrDefault(p.value("zoom"));
    info.rotation = wholeOrDefault(p.value("rotation"));
    info.viewXPercent = realOrDefault(p.value("view-point", 0));
    info.viewYPercent = realOrDefault(p.value("view-point", 1));
    info.tiltDegrees = realOrDefault(p.value("tilt"));
    info.panDegrees = realOrDefault(p.value("pan"));
    const int32_t status = WRP_InitialCorrectionInfo(handle_, mode, &info);
    if (status != WRP_OK) failLibrary("mode " + std::to_string(mode), modeLibraryStatusText(status));
}

// Rebuilds both geometries from the frames themselves on each call, so they must match what
// configureOrFail was given. The whole frame is done in one call on the calling thread's side,
// without bands.
void ModeLibraryCorrector::correct(YuvFrame& source, YuvFrame& output) {
    WRPImage src = modeLibraryGeometry({source.width, source.height}, source.layout);
    WRPImage dst = modeLibraryGeometry({output.width, output.height}, output.layout);
    src.planeY = source.planeY();
    src.planeU = source.planeU();
    src.planeV = source.planeV();
    dst.planeY = output.planeY();
    dst.planeU = output.planeU();
    dst.planeV = output.planeV();
    const int32_t status = WRP_ProcessCorrection(handle_, nullptr, &src, &dst);
    if (status != WRP_OK) failLibrary("a frame", modeLibraryStatusText(status));
}

}  // namespace wrp_cli
