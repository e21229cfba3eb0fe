/*
 * Translates command-line parameters and frame sizes into the C structs of two correction
 * libraries, and turns a refusing status into a ToolError or, in configure, hands it back. Both
 * correctors follow the same order: the constructor creates a handle for a capacity, a configure
 * call passes geometry without pixel pointers, and correct then passes frames with their planes.
 * Corrector splits the work into bands of output rows that share one handle, while
 * ModeLibraryCorrector makes a single library call per frame. Frames given to correct must have
 * the size and layout that were configured.
 */
#include "corrector.h"

#include <cmath>

#include "errors.h"

namespace wrp_cli {

namespace {

// Takes the status already as text, because the two libraries number and name their codes
// separately and each caller formats its own.
[[noreturn]] void failLibrary(const std::string& what, const std::string& status) {
    throw ToolError(kExitLibrary, "the library refused " + what + ": " + status);
}

// Tests whether a mode is present, not its value, so mode 0 is still named as a mode.
std::string refusedWhat(const Target& target) {
    return target.mode ? "mode " + std::to_string(*target.mode) : std::string("the view");
}

// Leaves the plane pointers null, which is how configure passes it; cameraFrame adds them. The
// strides must match the tight packing of YuvFrame, or rows would be read at the wrong offsets.
WRPCImage cameraGeometry(Size size, Layout layout) {
    WRPCImage image{};
    image.format = layout == Layout::NV12 ? WRPC_FORMAT_NV12 : WRPC_FORMAT_I420;
    image.width = size.width;
    image.height = size.height;
    image.strideY = size.width;
    // Rounds up so that an odd last column keeps its chroma: width 641 gives 321 samples, a stride
    // of 321 for I420 and 642 for the interleaved pairs of NV12.
    const int32_t chromaWidth = (size.width + 1) / 2;
    image.strideU = image.strideV = layout == Layout::NV12 ? 2 * chromaWidth : chromaWidth;
    return image;
}

// The image borrows pointers into the frame's buffer, so the frame must stay alive and unresized
// while the image is in use. For NV12 planeV is null and planeU points to the pairs.
WRPCImage cameraFrame(YuvFrame& frame) {
    WRPCImage image = cameraGeometry({frame.width, frame.height}, frame.layout);
    image.planeY = frame.planeY();
    image.planeU = frame.planeU();
    image.planeV = frame.planeV();
    return image;
}

// An empty option leaves the field as it was, so the library's defaults must be filled in before
// this is called. The cast lets an option and its field differ in type.
template <typename T, typename U>
void setIfGiven(T& field, const std::optional<U>& value) {
    if (value) field = static_cast<T>(*value);
}

WRPCView modeView(int32_t mode, const CorrectionParams& p, Size source) {
    WRPCView view;
    // Has to come first: the view is declared without an initializer, and the options below
    // replace just the fields that were given.
    WRPC_DefaultModeView(&view, mode, source.width, source.height);
    setIfGiven(view.centerX, p.centerX);
    setIfGiven(view.centerY, p.centerY);
    setIfGiven(view.radius, p.radius);
    setIfGiven(view.radialScalePercent, p.radialScalePercent);
    setIfGiven(view.zoomPercent, p.zoomPercent);
    setIfGiven(view.rotation, p.rotation);
    setIfGiven(view.viewXPercent, p.viewXPercent);
    setIfGiven(view.viewYPercent, p.viewYPercent);
    setIfGiven(view.tiltDegrees, p.tiltDegrees);
    setIfGiven(view.panDegrees, p.panDegrees);
    return view;
}

WRPCLens cameraLens(const CorrectionParams& p, Size source) {
    WRPCLens lens;
    WRPC_DefaultLens(&lens, source.width, source.height);
    setIfGiven(lens.projection, p.lens);
    setIfGiven(lens.centerX, p.centerX);
    setIfGiven(lens.centerY, p.centerY);
    setIfGiven(lens.radius, p.radius);
    setIfGiven(lens.fovDegrees, p.lensFovDegrees);
    // Kannala-Brandt: the principal point in OpenCV's pixels (centres on
    // integers), and without --focal the focal length that puts the edge of
    // the field of view on the circle, as for an equidistant lens.
    lens.cx = lens.centerX - 0.5;
    lens.cy = lens.centerY - 0.5;
    constexpr double kPi = 3.14159265358979323846;
    // Half the field of view in radians, divided into the radius: radius 500 and 180 degrees give
    // 500 / 1.5708, about 318.3 pixels. With neither option given, the library's default focal
    // length stays.
    if (p.radius || p.lensFovDegrees) lens.fx = lens.fy = lens.radius / (lens.fovDegrees * kPi / 360.0);
    // Set after the derived value so that an explicit focal length wins over one computed from the
    // circle.
    setIfGiven(lens.fx, p.fx);
    setIfGiven(lens.fy, p.fy);
    if (p.kb)
        for (int i = 0; i < 4; ++i) lens.k[i] = (*p.kb)[static_cast<size_t>(i)];
    return lens;
}

WRPCView cameraView(int32_t kind, const CorrectionParams& p) {
    WRPCView view;
    WRPC_DefaultView(&view);
    view.kind = kind;
    setIfGiven(view.mount, p.mount);
    setIfGiven(view.yawDegrees, p.yawDegrees);
    setIfGiven(view.pitchDegrees, p.pitchDegrees);
    setIfGiven(view.rollDegrees, p.rollDegrees);
    setIfGiven(view.elevationDegrees, p.elevationDegrees);
    setIfGiven(view.hfovDegrees, p.hfovDegrees);
    setIfGiven(view.vfovDegrees, p.vfovDegrees);
    return view;
}

}  // namespace

// ---- the camera library --------------------------------------------------------

Size defaultOutputSize(const Target& target, Size source) {
    WRPCView view;
    WRPC_DefaultView(&view);
    // The kind decides how the target is read. A camera view has no mode, so the mode field below
    // falls back to 0.
    view.kind = target.mode ? WRPC_VIEW_MODE : target.viewKind;
    view.mode = target.mode.value_or(0);
    Size size;
    const int32_t status = WRPC_DefaultOutputSize(&view, source.width, source.height, &size.width, &size.height);
    // Size is written by the library through the two pointers, so a refusal must throw before it
    // is returned.
    if (status != WRPC_OK) failLibrary("the output size of " + refusedWhat(target), statusText(status));
    return size;
}

// The band threads are constructed before the handle is requested, so if that throws there is no
// handle to release. If the library refuses, the destructor does not run, but bands_ is still
// freed as a finished member.
Corrector::Corrector(Size capacity, int threads) : bands_(std::make_unique<BandThreads>(threads)) {
    const int32_t status = WRPC_Create(capacity.width, capacity.height, &handle_);
    if (status != WRPC_OK)
        failLibrary("a handle for " + std::to_string(capacity.width) + "x" + std::to_string(capacity.height),
                    statusText(status));
}

Corrector::~Corrector() { WRPC_Destroy(handle_); }

// A mode is configured in one library call; a camera view is prepared once and its maps are then
// built by the bands. A refusal comes back as a status on both paths, and configureOrFail is the
// wrapper that throws.
int32_t Corrector::configure(const Target& target, const CorrectionParams& params, Size source, Size output,
                             Layout layout) {
    const WRPCImage src = cameraGeometry(source, layout), dst = cameraGeometry(output, layout);
    WRPCSampling sampling;
    WRPC_DefaultSampling(&sampling);
    if (target.mode) {
        const WRPCView view = modeView(*target.mode, params, source);
        // No lens is passed for a mode: the circle's centre and radius travel in the view, where
        // modeView put them.
        return WRPC_Configure(handle_, &src, &dst, nullptr, &view, &sampling);
    }
    // Modes have returned by now, so interpolation and fill affect camera views alone; a mode runs
    // with the default sampling.
    setIfGiven(sampling.interpolation, params.interpolation);
    if (params.fill) {
        sampling.fillY = (*params.fill)[0];
        sampling.fillU = (*params.fill)[1];
        sampling.fillV = (*params.fill)[2];
    }
    const WRPCLens lens = cameraLens(params, source);
    const WRPCView view = cameraView(target.viewKind, params);
    // The maps are built in bands, one per thread.
    const int32_t status = WRPC_Prepare(handle_, &src, &dst, &lens, &view, &sampling);
    // Stops before the bands start, since they would build rows on a handle whose preparation was
    // refused.
    if (status != WRPC_OK) return status;
    return bands_->run([&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(output.height, bands_->count(), band, &first, &rows);
        // With more bands than rows some bands get none, for example 2 output rows over 4 bands.
        // Such a band reports success without calling the library.
        return rows > 0 ? WRPC_BuildRows(handle_, first, rows) : WRPC_OK;
    });
}

void Corrector::configureOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                                Layout layout) {
    const int32_t status = configure(target, params, source, output, layout);
    if (status != WRPC_OK) failLibrary(refusedWhat(target), statusText(status));
}

// The bands share the handle and both images, and each corrects its own range of output rows,
// split by the same WRPC_BandRows call as the maps. The images live on this stack frame and are
// captured by reference.
void Corrector::correct(YuvFrame& source, YuvFrame& output) {
    const WRPCImage src = cameraFrame(source), dst = cameraFrame(output);
    const int32_t status = bands_->run([&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(output.height, bands_->count(), band, &first, &rows);
        return rows > 0 ? WRPC_CorrectRows(handle_, &src, &dst, first, rows) : WRPC_OK;
    });
    if (status != WRPC_OK) failLibrary("a frame", statusText(status));
}

// The gallery cuts this text at the first " (" to get the number and name without the message, so
// keep that separator.
std::string statusText(int32_t status) {
    return std::to_string(status) + " " + WRPC_StatusName(status) + " (" + WRPC_StatusMessage(status) + ")";
}

std::vector<int32_t> statusCodes() {
    std::vector<int32_t> codes;
    // Walks 0, -1, -2 and so on until the library has no name for a code, so the codes must be
    // contiguous: a gap would end the list early. Wrapping the name in std::string compares the
    // text, not the pointers.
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
    // A code that is not in the table still prints, as its bare number.
    return std::to_string(status);
}

// Derives the strides from cameraGeometry so that both libraries see the same packing of a
// YuvFrame.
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
int32_t orDefault(const std::optional<double>& value) {
    return value ? static_cast<int32_t>(*value) : -1;
}
float orDefault(const std::optional<float>& value) {
    if (!value) return -1.0f;
    // An angle of -1 degree goes in as about -0.99999994, close enough to look the same but
    // distinct from the "default" marker.
    return *value == -1.0f ? std::nextafter(-1.0f, 0.0f) : *value;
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
    // Zeroed first, so the plane pointers inside src and dst stay null here; correct supplies them
    // per frame. The lens, view and sampling options have no field filled here and do not reach
    // this library.
    WRPCorrectionInfo info{};
    info.src = modeLibraryGeometry(source, layout);
    info.dst = modeLibraryGeometry(output, layout);
    info.centerX = orDefault(p.centerX);
    info.centerY = orDefault(p.centerY);
    info.radius = orDefault(p.radius);
    info.radialScalePercent = p.radialScalePercent.value_or(-1);
    info.zoomPercent = p.zoomPercent.value_or(-1);
    info.rotation = p.rotation.value_or(-1);
    info.viewXPercent = orDefault(p.viewXPercent);
    info.viewYPercent = orDefault(p.viewYPercent);
    info.tiltDegrees = orDefault(p.tiltDegrees);
    info.panDegrees = orDefault(p.panDegrees);
    const int32_t status = WRP_InitialCorrectionInfo(handle_, mode, &info);
    if (status != WRP_OK) failLibrary("mode " + std::to_string(mode), modeLibraryStatusText(status));
}

void ModeLibraryCorrector::correct(YuvFrame& source, YuvFrame& output) {
    // Geometry is rebuilt from the frames themselves on each call, then the planes are attached;
    // the pointers borrow the frames' buffers.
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
