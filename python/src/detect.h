// wrp.detect_circle (see kDetectCircleDoc in module.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace wrp_python {

// {"center": (x, y), "radius": r, "confidence": c} of the frames (one uint8
// array, grey (H, W) or BGR (H, W, 3), or a sequence of them); a refusal is
// a StatusError.
pybind11::dict detectCircle(pybind11::object frames);

}  // namespace wrp_python
