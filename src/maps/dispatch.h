// Mode -> generator.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace wrp {

// Checks the mode, the format, the capacity and the offset range of a
// normalised context, then builds its maps and stores the layout in it.
// Every refusal returns before a map entry is written.
int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat);

}  // namespace wrp
