#include "corrector.h"

#include "errors.h"
#include "wrp.h"

namespace wrp_cli {

namespace {

[[noreturn]] void failLibrary(const std::string& what, int32_t status) {
    throw ToolError(kExitLibrary, "the library refused " + what + ": " + statusText(status));
}

}  // namespace

Corrector::Corrector(Size capacity) {
    const WRPCreateParam param{capacity.width, capacity.height};
    const int32_t status = WRP_CreateHandle(&param, &handle_);
    if (status != WRP_OK)
        failLibrary("a handle for " + std::to_string(capacity.width) + "x" + std::to_string(capacity.height), status);
}

Corrector::~Corrector() { WRP_DestroyHandle(handle_); }

int32_t Corrector::initialise(int32_t mode, const CorrectionParams& p, Size source, Size output, Layout layout) {
    WRPCorrectionInfo info{};
    info.src = describeGeometry(source.width, source.height, layout);
    info.dst = describeGeometry(output.width, output.height, layout);
    info.centerX = p.centerX.value_or(-1);
    info.centerY = p.centerY.value_or(-1);
    info.radius = p.radius.value_or(-1);
    info.radialScalePercent = p.radialScalePercent.value_or(-1);
    info.zoomPercent = p.zoomPercent.value_or(-1);
    info.rotation = p.rotation.value_or(-1);
    info.viewXPercent = p.viewXPercent.value_or(-1.0f);
    info.viewYPercent = p.viewYPercent.value_or(-1.0f);
    info.tiltDegrees = p.tiltDegrees.value_or(-1.0f);
    info.panDegrees = p.panDegrees.value_or(-1.0f);
    return WRP_InitialCorrectionInfo(handle_, mode, &info);
}

void Corrector::initialiseOrFail(int32_t mode, const CorrectionParams& params, Size source, Size output,
                                 Layout layout) {
    const int32_t status = initialise(mode, params, source, output, layout);
    if (status != WRP_OK) failLibrary("mode " + std::to_string(mode), status);
}

void Corrector::correct(YuvFrame& source, YuvFrame& output) {
    const WRPImage src = describeFrame(source);
    const WRPImage dst = describeFrame(output);
    const int32_t status = WRP_ProcessCorrection(handle_, nullptr, &src, &dst);
    if (status != WRP_OK) failLibrary("a frame", status);
}

}  // namespace wrp_cli
