/*
 * Answers questions about the correction modes from one table whose index is the mode number:
 * lookup by number or name, a file stem, and which parameters a mode or a camera view takes.
 * modeReads and viewReads decide by ranges of mode numbers and by enum order, and readersOf puts
 * the same ranges into words, so a new mode or parameter means changing the table, both tests and
 * the text together.
 */
#include "modes.h"

namespace wrp_cli {

namespace {

// The names follow the family, then what sets the mode apart; modes with the
// maps of another are its "alt" variants.
const ModeInfo kModes[kModeCount] = {
    {"panorama", "panorama", "edge at top", "full-turn panorama, circle edge at the top row"},
    {"panorama-alt", "panorama", "as 0", "same maps as 0"},
    {"panorama-reversed", "panorama", "reversed", "full-turn panorama, circle edge at the bottom row"},
    {"double-panorama", "double panorama", "edge at top", "two stacked half-turn strips, edge at each strip's top"},
    {"double-panorama-alt", "double panorama", "as 3", "same maps as 3"},
    {"double-panorama-reversed", "double panorama", "reversed",
     "two stacked half-turn strips, edge at each strip's bottom"},
    {"row-chord", "row chord", "", "each row's chord of the circle stretched to the full width"},
    {"row-chord-alt1", "row chord", "as 6", "same maps as 6"},
    {"row-chord-alt2", "row chord", "as 6", "same maps as 6"},
    {"radial", "radial", "", "radial correction around the circle's centre (zoom default 50)"},
    {"radial-alt1", "radial", "as 9", "same maps as 9"},
    {"radial-alt2", "radial", "as 9", "same maps as 9"},
    {"view-point", "view point", "pan-tilt", "perspective view aimed at a point: tilt, then pan about the vertical"},
    {"view-point-outward", "view point", "outward", "perspective view aimed at a point, top away from the centre"},
    {"view-point-inward", "view point", "inward", "perspective view aimed at a point, top toward the centre"},
    {"view-angle", "view angle", "pan-tilt", "perspective view by angles: tilt, then pan about the vertical"},
    {"view-angle-outward", "view angle", "outward", "perspective view by angles, turned about the lens axis"},
    {"view-angle-inward", "view angle", "inward", "view-angle-outward with both angles negated"},
};

}  // namespace

// No bounds check: mode must be 0 to 17, as findMode returns when it finds one.
const ModeInfo& modeInfo(int32_t mode) { return kModes[mode]; }

// Text is compared exactly, so "5" finds mode 5 but "05" gives -1.
int32_t findMode(const std::string& numberOrName) {
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        if (numberOrName == kModes[mode].name || numberOrName == std::to_string(mode)) return mode;
    return -1;
}

// The added zero keeps names sorted by mode number, mode-05 before mode-12.
std::string modeFileStem(int32_t mode) {
    return std::string("mode-") + (mode < 10 ? "0" : "") + std::to_string(mode) + "-" + kModes[mode].name;
}

bool modeReads(int32_t mode, Parameter parameter) {
    switch (parameter) {
    case Parameter::Center:
    case Parameter::Radius: return mode <= 11;
    case Parameter::RadialScale: return mode <= 5 || (mode >= 9 && mode <= 11);
    case Parameter::Zoom: return true;
    case Parameter::Rotation: return mode <= 5;
    case Parameter::ViewPoint: return mode >= 12 && mode <= 14;
    case Parameter::Tilt:
    // Open upwards: a mode added after 17 would count as reading tilt and pan.
    case Parameter::Pan: return mode >= 15;
    default: return false;  // the camera views' own
    }
}

// Relies on the enum's order: Lens and everything after it belongs to the camera views, so a
// parameter for modes must be declared before Lens.
bool viewReads(Parameter parameter) {
    return parameter == Parameter::Center || parameter == Parameter::Radius || parameter >= Parameter::Lens;
}

std::string readersOf(Parameter parameter) {
    const char* modes = "";
    switch (parameter) {
    case Parameter::Center:
    case Parameter::Radius: modes = "modes 0-11"; break;
    case Parameter::RadialScale: modes = "modes 0-5, 9-11"; break;
    case Parameter::Zoom: modes = "every mode"; break;
    case Parameter::Rotation: modes = "modes 0-5"; break;
    case Parameter::ViewPoint: modes = "modes 12-14"; break;
    case Parameter::Tilt:
    case Parameter::Pan: modes = "modes 15-17"; break;
    default: break;
    }
    if (!viewReads(parameter)) return modes;
    // Center yields "modes 0-11 and camera views"; Lens, for which modes is empty, just "camera
    // views".
    return *modes ? std::string(modes) + " and camera views" : std::string("camera views");
}

// The same modes for which modeReads denies Center and Radius.
bool isVirtualCameraMode(int32_t mode) { return mode >= 12; }

}  // namespace wrp_cli
