// Mode -> generator and output format -> chroma layout.
#pragma once

#include <cstdint>

#include "interface/context.h"

namespace wrp {

// Chroma layout of an output format, or None for a format outside 1..3.
ChromaLayout chromaLayoutOfFormat(int32_t format);

// Checks the mode, the format, the capacity and the offset range of a
// normalised context, then builds its maps and stores the layout in it.
// Every refusal returns before a map entry is written.
int32_t dispatchCorrection(CorrectionContext& ctx, int32_t mode, int32_t dstFormat);

}  // namespace wrp
