// The tool's contact with the libraries. Everything goes through the camera
// library (wrp_camera.h): the eighteen modes as its mode views, and camera
// views of any lens. `--library wrp` runs a mode through the four functions
// of wrp.h instead, whose maps are the same.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

#include "band_threads.h"
#include "calibration.h"
#include "frame.h"
#include "modes.h"
#include "wrp.h"
#include "wrp_camera.h"
#include "wrp_frontend.h"

namespace wrp_cli {

// Correction parameters as given on the command line, one entry per row of
// the front ends' parameter table (src/frontend/wrp_frontend.h); a value not
// given takes the library's default for the source.
class CorrectionParams {
public:
    CorrectionParams() { WRPF_ClearValues(&values_); }

    bool given(const char* name) const { return WRPF_IsGiven(&values_, &row(name)); }
    // Value `index` of the row, NaN when not given.
    double value(const char* name, int index = 0) const;
    // The row's values: those not listed are not given.
    void set(const char* name, std::initializer_list<double> values);
    void set(const WRPFParameter& parameter, const std::vector<double>& values);
    // Every value `over` gives replaces this one's.
    void overlay(const CorrectionParams& over);
    const WRPFValues& values() const { return values_; }

    // The table row of that name; a name not in the table is a fault of the tool.
    static const WRPFParameter& row(const char* name);

    // A calibration file's lens (--calibration): it replaces the lens the
    // table's values make, fitted to each source (WRPF_FitCalibration); a
    // --lens-fov given too sets its field.
    std::optional<WRPFCalibration> calibration;
    // Several views in one output: a named layout (--layout, WRPF_LAYOUT_*)
    // of the view the values make, or a list of views (--views).
    std::optional<int32_t> layout;
    std::optional<std::string> views;
    bool isLayout() const { return layout.value_or(WRPF_LAYOUT_NONE) != WRPF_LAYOUT_NONE || views.has_value(); }

private:
    WRPFValues values_;
};

// The lens of a --calibration file fitted to a source of this size, with a
// note on stderr when the file's resolution differs (a ToolError when it
// cannot be fitted).
WRPCLens calibratedLens(const CorrectionParams& params, Size source);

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
    int32_t configure(const Target& target, const CorrectionParams& params, Size source, Size output,
                      int32_t format);
    int32_t configure(const Target& target, const CorrectionParams& params, Size source, Size output, Layout layout) {
        return configure(target, params, source, output, formatOfLayout(layout));
    }
    // As configure, but a refusal is a ToolError.
    void configureOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                         int32_t format);
    void configureOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                         Layout layout) {
        configureOrFail(target, params, source, output, formatOfLayout(layout));
    }
    // Checks and commits a camera view without building its maps (enough
    // for the point calls); a refusal is a ToolError.
    void prepareOrFail(const Target& target, const CorrectionParams& params, Size source, Size output,
                       Layout layout);
    // Corrects one frame into `output` (already of the configured size and layout).
    void correct(YuvFrame& source, YuvFrame& output);
    const WRPCHandle* handle() const { return handle_; }

    // The same for frames of any format of the camera library (a video
    // decoder's own): geometries without planes to configure, whole images
    // to correct. Without a given fill, the fill is the format's black in
    // the frames' levels.
    void configureOrFail(const Target& target, const CorrectionParams& params, const WRPCImage& source,
                         const WRPCImage& output, Range range);
    void correct(const WRPCImage& source, const WRPCImage& output);

private:
    int32_t configure(const Target& target, const CorrectionParams& params, const WRPCImage& source,
                      const WRPCImage& output, const WRPCSampling* sampling);
    int32_t prepareLayout(const CorrectionParams& params, const WRPCImage& src, const WRPCImage& dst,
                          const WRPCLens& lens, const WRPCView& view, const WRPCSampling& sampling);
    WRPCHandle* handle_ = nullptr;
    std::unique_ptr<wrp_frontend::BandThreads> bands_;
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
