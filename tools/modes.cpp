#include "modes.h"

#include <algorithm>

#include "wrp.h"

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

int32_t even(int32_t value) { return std::max(2, value & ~1); }

}  // namespace

const ModeInfo& modeInfo(int32_t mode) { return kModes[mode]; }

int32_t findMode(const std::string& numberOrName) {
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        if (numberOrName == kModes[mode].name || numberOrName == std::to_string(mode)) return mode;
    return -1;
}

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
    case Parameter::View: return mode >= 12 && mode <= 14;
    case Parameter::Tilt:
    case Parameter::Pan: return mode >= 15;
    }
    return false;
}

const char* modesReading(Parameter parameter) {
    switch (parameter) {
    case Parameter::Center:
    case Parameter::Radius: return "0-11";
    case Parameter::RadialScale: return "0-5, 9-11";
    case Parameter::Zoom: return "all";
    case Parameter::Rotation: return "0-5";
    case Parameter::View: return "12-14";
    case Parameter::Tilt:
    case Parameter::Pan: return "15-17";
    }
    return "";
}

bool isPerspectiveMode(int32_t mode) { return mode >= 12; }

Size defaultOutputSize(int32_t mode, Size source) {
    const int32_t side = std::min(source.width, source.height);
    if (mode <= 2) return {even(2 * side), even(side / 2)};
    if (mode <= 5) return {even(3 * side / 2), even(3 * side / 4)};
    return {even(source.width), even(source.height)};
}

const std::vector<StatusInfo>& statusTable() {
    static const std::vector<StatusInfo> table = {
        {WRP_OK, "WRP_OK", "success"},
        {WRP_ERR_HEAP, "WRP_ERR_HEAP", "the heap refused a memory block"},
        {WRP_ERR_BLOCK_NO_BASE, "WRP_ERR_BLOCK_NO_BASE", "a memory block has no base"},
        {WRP_ERR_BLOCK_ALIGNMENT, "WRP_ERR_BLOCK_ALIGNMENT", "a memory block's alignment is not 128"},
        {WRP_ERR_BLOCK_TOO_SMALL, "WRP_ERR_BLOCK_TOO_SMALL", "a memory block is too small"},
        {WRP_ERR_BLOCK_SIZE_GRANULE, "WRP_ERR_BLOCK_SIZE_GRANULE", "a memory block's size is not a multiple of 128"},
        {WRP_ERR_BLOCK_MISALIGNED, "WRP_ERR_BLOCK_MISALIGNED", "a memory block's base is not aligned to 128"},
        {WRP_ERR_FORMAT, "WRP_ERR_FORMAT", "pixel format refused"},
        {WRP_ERR_MODE, "WRP_ERR_MODE", "mode not in 0..17"},
        {WRP_ERR_INVALID_VIEW, "WRP_ERR_INVALID_VIEW", "view point too far from the centre"},
        {WRP_ERR_NULL, "WRP_ERR_NULL", "a required pointer is null, or no handle"},
        {WRP_ERR_CAPACITY, "WRP_ERR_CAPACITY", "the capacity is too large or negative"},
        {WRP_ERR_OUTPUT_EXCEEDS_CAPACITY, "WRP_ERR_OUTPUT_EXCEEDS_CAPACITY", "the output exceeds the handle's capacity"},
        {WRP_ERR_OFFSET_RANGE, "WRP_ERR_OFFSET_RANGE", "a source offset does not fit int32"},
        {WRP_ERR_GEOMETRY_MISMATCH, "WRP_ERR_GEOMETRY_MISMATCH", "a frame does not match the initialised geometry"},
    };
    return table;
}

std::string statusText(int32_t status) {
    for (const StatusInfo& info : statusTable())
        if (info.code == status) return std::to_string(status) + " " + info.name + " (" + info.meaning + ")";
    return std::to_string(status) + " (a status this tool does not know)";
}

}  // namespace wrp_cli
