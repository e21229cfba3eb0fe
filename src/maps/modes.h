// The eighteen correction modes by number, as both front doors number them,
// and the family of generators each belongs to.
#pragma once

#include <cstdint>

namespace wrp {

constexpr int32_t kModeCount = 18;

enum class ModeFamily : int32_t {
    Panorama,        // 0, 1; 2 with the circle's edge at the bottom row
    DoublePanorama,  // 3, 4; 5 reversed
    RowChord,        // 6, 7, 8
    Radial,          // 9, 10, 11
    ViewPoint,       // 12, 13, 14: a perspective camera aimed at a point
    ViewAngle,       // 15, 16, 17: a perspective camera aimed by tilt and pan
};

constexpr bool isKnownMode(int32_t mode) { return mode >= 0 && mode < kModeCount; }

// Three modes per family, in order. Only for a known mode.
constexpr ModeFamily modeFamilyOf(int32_t mode) { return static_cast<ModeFamily>(mode / 3); }

}  // namespace wrp
