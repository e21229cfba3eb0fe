// Frame correction: the checks of a frame against the context, then the copy
// of every output byte through the maps.
#pragma once

#include <cstdint>

#include "context.h"

namespace wrp {

int32_t correctFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst);

}  // namespace wrp
