// The tool's contact with the libraries. Everything goes through the camera
// library (wrp_camera.h): the eighteen modes as its mode views, and camera
// views of any lens. `--library wrp` runs a mode through the four functions
// of wrp.h instead, whose maps are the same.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "band_threads.h"
#include "frame.h"
#include "modes.h"
#include "wrp.h"
#include "wrp_camera.h"

namespace wrp_cli {

// Correction parameters as given on the command line; an empty one takes
// the library's default for the source.
struct CorrectionParams {
    // The fisheye circle: modes 0-11 and every lens (whole pixels for modes).
    std::optional<double> centerX, centerY;  // source pixels
    std::optional<double> radius;            // source pixels
    // The modes' own.
    std::optional<int32_t> radialScalePercent;
    std::optional<int32_t> zoomPercent;
    std::optional<int32_t> rotation;  // 1/6.28 radian
    std::optional<float> viewXPercent, viewYPercent;
    std::optional<float> tiltDegrees, panDegrees;
    // Camera views: the lens, the view and the sampling.
    std::optional<int32_t> lens;        // WRPC_LENS_*
    std::optional<double> lensFovDegrees;
    std::optional<std::array<double, 4>> kb;  // k1..k4
    std::optional<double> fx, fy;
    std::optional<int32_t> mount;       // WRPC_MOUNT_*
    std::optional<double> yawDegrees, pitchDegrees, rollDegrees;
    std::optional<double> elevationDegrees;
    std::optional<double> hfovDegrees, vfovDegrees;
    std::optional<int32_t> interpolation;      // WRPC_INTERP_*
    std::optional<std::array<int32_t, 3>> fill;  // Y, U, V
};

// What a run corrects to: a mode (0-17) or a camera view (WRPC_VIEW_*).
struct Target {
    std::optional<int32_t> mode;
    int32_t viewKind = 0;  // WRPC_VIEW_FLAT
};

// The output size the camera library picks for a target when --out-size is
// not given (a refusal is a ToolError).
Size defaultOutputSize(const Target& target, Size source);
inline Size defaultOutputSize(int32_t mode, Size source) { return defaultOutputSize(Target{mode}, source); }

// Frames corrected through one handle of the camera library, as bands of
// output rows on threads the corrector owns.
class Corrector {
public:
    // A handle whose maps hold `capacity`; `threads` bands per frame. A
    // refusal is a ToolError.
    Corrector(Size capacity, int threads);
    ~Corrector();
    Corrector(const Corrector&) = delete;
    Corrector& operator=(const Corrector&) = delete;

    // Builds the maps; returns the library's status (the gallery shows a
    // refusal instead of stopping).
    int32_t configure(const Target& target, const CorrectionParams& params, Size source, Size output, Layout layout);
    // As configure, but a refusal is a ToolError.
    void configureOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                         Layout layout);
    // Corrects one frame into `output` (already of the configured size and layout).
    void correct(YuvFrame& source, YuvFrame& output);

private:
    WRPCHandle* handle_ = nullptr;
    std::unique_ptr<BandThreads> bands_;
};

// One mode through the four functions of wrp.h (--library wrp).
class ModeLibraryCorrector {
public:
    explicit ModeLibraryCorrector(Size capacity);
    ~ModeLibraryCorrector();
    ModeLibraryCorrector(const ModeLibraryCorrector&) = delete;
    ModeLibraryCorrector& operator=(const ModeLibraryCorrector&) = delete;

    void configureOrFail(int32_t mode, const CorrectionParams& params, Size source, Size output, Layout layout);
    void correct(YuvFrame& source, YuvFrame& output);

private:
    WRPManager* handle_ = nullptr;
};

// "-15 WRPC_ERR_VIEW (The view kind ... is refused.)".
std::string statusText(int32_t status);
// The camera library's status codes, 0 first, for the help.
std::vector<int32_t> statusCodes();

}  // namespace wrp_cli
