// Mode -> generator.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "core/cpu.h"

namespace wrp {

// Checks the mode, the format, the capacity and the offset range of a
// normalised context, then builds its maps and stores the layout in it.
// Every refusal returns before a map entry is written.
// The maps are built with the highest instruction-set level this machine
// runs; every level builds the same entries (tests force each one).
int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat);
int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat, SimdLevel level);

}  // namespace wrp
