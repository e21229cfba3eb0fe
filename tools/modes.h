// What the tool knows about the eighteen correction modes: names for labels
// and messages, and the parameters each mode reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wrp_cli {

constexpr int32_t kModeCount = 18;

struct ModeInfo {
    const char* name;     // "double-panorama-reversed": what --mode accepts besides the number
    const char* family;   // "panorama", "double panorama", ...
    const char* variant;  // what sets the mode apart within its family, briefly (labels)
    const char* description;
};

const ModeInfo& modeInfo(int32_t mode);
// The mode of that number ("5") or name ("double-panorama-reversed"), or -1.
int32_t findMode(const std::string& numberOrName);
// "mode-05-double-panorama-reversed" (no extension).
std::string modeFileStem(int32_t mode);

// Command-line parameters, for the "has no effect in mode N" notes: those of
// the modes, and those of the camera views (lens, view and sampling).
enum class Parameter {
    Center, Radius, RadialScale, Zoom, Rotation, ViewPoint, Tilt, Pan,
    Lens, LensFov, Kb, Focal, Mount, Yaw, Pitch, Roll, Elevation, Fov, Interpolation, Fill
};
bool modeReads(int32_t mode, Parameter parameter);
bool viewReads(Parameter parameter);
// "modes 0-11 and camera views", for the notes.
std::string readersOf(Parameter parameter);

// Modes 12-17 sample the ellipse inscribed in the output rectangle, measured
// from the source's top-left corner: they need the source's own size.
bool isVirtualCameraMode(int32_t mode);

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace wrp_cli
