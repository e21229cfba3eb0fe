/*
 * Looks correction modes up in the front ends' name table, by number or by name.
 */
#include "modes.h"

namespace wrp_cli {

const char* modeName(int32_t mode) { return WRPF_NameOf(WRPF_NAMES_MODE, mode); }

// Indexes the table directly, so mode must be a valid mode number.
const char* modeDescription(int32_t mode) { return WRPF_Names(WRPF_NAMES_MODE, nullptr)[mode].help; }

int32_t findMode(const std::string& numberOrName) {
    int32_t mode = -1;
    if (WRPF_ValueOf(WRPF_NAMES_MODE, numberOrName.c_str(), &mode)) return mode;
    // Here "5" matches but "05" does not.
    for (mode = 0; mode < kModeCount; ++mode)
        if (numberOrName == std::to_string(mode)) return mode;
    return -1;
}

std::string modeFileStem(int32_t mode) {
    return std::string("mode-") + (mode < 10 ? "0" : "") + std::to_string(mode) + "-" + modeName(mode);
}

bool isVirtualCameraMode(int32_t mode) { return mode >= 12; }

}  // namespace wrp_cli
