// Mode parameters: a caller's correction record becomes the context's
// geometry and parameters, with each -1 replaced by its default. The camera
// library passes the same parameters as plain values (ModeParameters), which
// go into the context through the same conversions.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "wrp.h"

namespace wrp {

// The parameters of a mode, each one a value (no -1 stands for a default).
struct ModeParameters {
    int32_t centerX, centerY, radius;  // source pixels
    int32_t radialScalePercent;
    int32_t zoomPercent;
    int32_t rotation;  // divided by 6.28 to give radians
    float viewXPercent, viewYPercent;
    float tiltDegrees, panDegrees;
};

// The defaults of `mode` for a srcWidth x srcHeight source.
ModeParameters defaultModeParameters(int32_t mode, int32_t srcWidth, int32_t srcHeight);

// Stores the parameters in the context's units (fractions, radians).
void applyModeParameters(CorrectionContext& ctx, const ModeParameters& parameters);

// Replaces every field of `ctx` except the capacity, the map pointers and
// the layout by the geometry and parameters of `info`, with defaults for -1.
void normaliseCorrectionInfo(CorrectionContext& ctx, int32_t mode, const WRPCorrectionInfo& info);

}  // namespace wrp
