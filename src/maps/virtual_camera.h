// The perspective camera of modes 12-17: its three geometries and the
// orientation that aims it.
#pragma once

#include <cstdint>
#include <optional>

namespace wrp {

// How the camera is turned and which way up its picture stands. Each aim
// (at a view point, by tilt and pan) has one mode per geometry.
enum class VirtualCameraGeometry {
    PanTilt,  // tilt, then pan about the frame's vertical axis (modes 12, 15)
    Outward,  // tilt off the lens axis, pan about it; top away from the centre (13, 16)
    Inward,   // the same turn; top toward the centre (14, 17)
};

// Cosine and sine of the pan angle (a turn about the lens axis for Outward
// and Inward, about the frame's vertical axis for PanTilt) and of the tilt
// angle (the turn of the camera's axis away from the lens axis).
struct VirtualCameraOrientation {
    float cosPan, sinPan;
    float cosTilt, sinTilt;
};

// Orientation that aims the camera of a geometry at the view point (viewX,
// viewY), fractions of the image. Empty when the view point lies more than
// 0.48 from the image's centre, or is not a number: no camera looks there.
std::optional<VirtualCameraOrientation> orientationOfViewPoint(float viewX, float viewY,
                                                               VirtualCameraGeometry geometry);

}  // namespace wrp
