// The straightforward reference generator of any mode, for comparisons over
// every mode at once.
#pragma once

#include <cstdint>

#include "reference.h"
#include "reference_chord_radial.h"
#include "reference_virtual_camera.h"

namespace wrp_ref {

// Maps of `mode` for a normalised context; false when the mode's view is
// not a valid one.
inline bool referenceMaps(const CorrectionContext& c, int32_t mode, bool semi, Maps& maps) {
    if (mode < 6) {
        maps = panoramaFamily(c, mode, semi);
    } else if (mode < 9) {
        maps = rowChord(c, mode, semi);
    } else if (mode < 12) {
        maps = radial(c, mode, semi);
    } else {
        const VirtualCameraGeometry geometries[] = {VirtualCameraGeometry::PanTilt, VirtualCameraGeometry::Outward,
                                                  VirtualCameraGeometry::Inward};
        const VirtualCameraGeometry geometry = geometries[(mode - 12) % 3];
        Orientation o{};
        if (mode < 15 && !viewOrientation(c.viewX, c.viewY, geometry, o)) return false;
        if (mode >= 15) o = angleOrientation(c.tilt, c.pan);
        maps = virtualCamera(c, geometry, o, semi);
    }
    return true;
}

}  // namespace wrp_ref
