// Mode -> generator.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/map_geometry.h"
#include "core/status.h"
#include "modes.h"

namespace wrp {

// Checks the mode, the chroma layout, the capacity and the offset range of
// the geometry, then builds its maps at `level`; every level builds the same
// entries (tests force each one). Every refusal returns before a map entry
// is written.
Status dispatchCorrection(const MapGeometry& geometry, int32_t mode, ChromaLayout layout, SimdLevel level);

}  // namespace wrp
