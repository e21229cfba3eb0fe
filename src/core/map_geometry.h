// What a map build reads: the source and output geometry, the mode's
// parameters in the generators' units, and the two maps it writes. Plain
// values; each front door fills one from its own records.
#pragma once

#include <cstdint>

#include "pixel_format.h"

namespace wrp {

struct MapGeometry {
    int32_t srcWidth, srcHeight;
    int32_t srcStrideY, srcStrideUV;  // bytes; U and V planes share their stride
    int32_t dstWidth, dstHeight;
    int32_t capacityWidth, capacityHeight;  // entries the maps have room for
    int32_t centerX, centerY, radius;       // source pixels
    float radialScale, zoom;
    float rotation;      // radians
    float viewX, viewY;  // fractions of the image
    float tilt, pan;     // radians
    int32_t* lumaMap;    // capacityWidth*capacityHeight entries
    int32_t* chromaMap;  // same room
};

}  // namespace wrp
