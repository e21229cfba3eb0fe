// Frame correction: the checks of a frame against the context, then the copy
// of every output byte through the maps.
#pragma once

#include <cstdint>

#include "context.h"

namespace wrp {

// The maps of a frame's luma plane and of its chroma planes as the copy
// reads them, in the orders the context keeps.
MapRows lumaRowsOf(const CorrectionContext& ctx);
MapRows chromaRowsOf(const CorrectionContext& ctx);

// The bytes one frame's copy reads and writes: every plane's entries, its
// source rows and its output (what the copy plans weigh against the caches).
int64_t frameBytesOf(const CorrectionContext& ctx);

int32_t correctFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst);

}  // namespace wrp
