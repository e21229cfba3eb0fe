// The aim of the virtual perspective camera of modes 12-17.
#pragma once

#include <cstdint>
#include <optional>

namespace wrp {

// Cosine and sine of the pan angle (a turn about the lens axis in the
// variants of modes 13 and 14, about the frame's vertical axis in that of
// mode 12) and of the tilt angle (the turn of the camera's axis away from the
// lens axis).
struct ViewOrientation {
    float cosPan, sinPan;
    float cosTilt, sinTilt;
};

// Orientation that aims the camera of mode 12, 13 or 14 at the view point
// (viewX, viewY), fractions of the image. Empty when the view point lies more
// than 0.48 from the image's centre, or is not a number: no camera of these
// modes looks there.
std::optional<ViewOrientation> computeViewOrientation(float viewX, float viewY, int32_t mode);

}  // namespace wrp
