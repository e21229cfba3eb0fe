// The eighteen correction modes as the tool names them: their names and
// labels come from the front ends' name table (src/frontend/wrp_frontend.h).
#pragma once

#include <cstdint>
#include <string>

#include "wrp_frontend.h"

namespace wrp_cli {

constexpr int32_t kModeCount = WRPF_MODE_COUNT;

// "double-panorama-reversed": what --mode accepts besides the number.
const char* modeName(int32_t mode);
// "the two stacked half-turn strips ...": one line for the help.
const char* modeDescription(int32_t mode);
// The mode of that number ("5") or name ("double-panorama-reversed", or an
// older spelling), or -1.
int32_t findMode(const std::string& numberOrName);
// "mode-05-double-panorama-reversed" (no extension).
std::string modeFileStem(int32_t mode);

// Modes 12-17 sample the ellipse inscribed in the output rectangle, measured
// from the source's top-left corner: they need the source's own size.
bool isVirtualCameraMode(int32_t mode);

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace wrp_cli
