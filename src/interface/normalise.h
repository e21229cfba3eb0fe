// Normalisation: a caller's correction record becomes the context's geometry
// and parameters, with each -1 replaced by its default.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "wrp.h"

namespace wrp {

// Replaces every field of `ctx` except the capacity, the map pointers and
// the layout by the geometry and parameters of `info`, with defaults for -1.
void normaliseCorrectionInfo(CorrectionContext& ctx, int32_t mode, const WRPCorrectionInfo& info);

}  // namespace wrp
