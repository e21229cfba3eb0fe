// The tool's only contact with the library: one handle through the four
// public functions of wrp.h.
#pragma once

#include <cstdint>
#include <optional>

#include "frame.h"
#include "modes.h"
#include "wrp.h"

namespace wrp_cli {

// Correction parameters as given on the command line; an empty one asks the
// library for its default (-1, or -1.0 for the floats).
struct CorrectionParams {
    std::optional<int32_t> centerX, centerY;  // source pixels
    std::optional<int32_t> radius;            // source pixels
    std::optional<int32_t> radialScalePercent;
    std::optional<int32_t> zoomPercent;
    std::optional<int32_t> rotation;          // 1/6.28 radian
    std::optional<float> viewXPercent, viewYPercent;
    std::optional<float> tiltDegrees, panDegrees;
};

class Corrector {
public:
    // A handle whose maps hold `capacity`; a refusal is a ToolError.
    explicit Corrector(Size capacity);
    ~Corrector();
    Corrector(const Corrector&) = delete;
    Corrector& operator=(const Corrector&) = delete;

    // Builds the maps; returns the library's status (the gallery shows a
    // refusal instead of stopping).
    int32_t initialise(int32_t mode, const CorrectionParams& params, Size source, Size output, Layout layout);
    // As initialise, but a refusal is a ToolError.
    void initialiseOrFail(int32_t mode, const CorrectionParams& params, Size source, Size output, Layout layout);
    // Corrects one frame into `output` (already of the initialised size and layout).
    void correct(YuvFrame& source, YuvFrame& output);

private:
    ::WRPManager* handle_ = nullptr;
};

}  // namespace wrp_cli
