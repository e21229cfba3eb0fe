// The working record of a handle: the geometry and normalised parameters of
// the last successful initialisation, and the two maps. Every map generator
// reads only this record.
#pragma once

#include <cstdint>

#include "cpu.h"
#include "wrp.h"  // the format numbers

namespace wrp {

// Chroma layout the maps were built for. Frames of the other layout would
// read through entries meant for different planes, so frame correction
// refuses them.
enum class ChromaLayout : int32_t {
    None = 0,        // no successful initialisation yet
    Planar = 1,      // formats 1 and 2: (sx/2) + (sy/2)*srcStrideUV
    SemiPlanar = 2,  // format 3: sx + (sy/2)*srcStrideUV, read as an even-aligned pair
};

struct CorrectionContext {
    int32_t srcWidth, srcHeight;
    int32_t srcStrideY, srcStrideUV, srcStrideV;
    int32_t dstWidth, dstHeight;
    int32_t capacityWidth, capacityHeight;
    int32_t dstStrideY, dstStrideU, dstStrideV;  // stored, never used
    int32_t centerX, centerY, radius;            // source pixels
    float radialScale, zoom;
    float rotation;        // radians
    float viewX, viewY;    // fractions of the image
    int32_t* lumaMap;      // capacityWidth*capacityHeight entries
    int32_t* chromaMap;    // same room
    float tilt, pan;       // radians
    ChromaLayout layout;   // of the maps' chroma entries
    // The instruction-set level frames are copied at, found when the maps
    // were built: once per initialisation, not per frame.
    SimdLevel copyLevel;
    // Pads the record to the 136 bytes that creation requires block 0 to hold
    // (-5 below that) and clears; the maps follow at byte 256.
    uint8_t reserved[24];
};
static_assert(sizeof(CorrectionContext) == 136, "the context occupies 136 bytes of block 0");

// Chroma layout of a frame format, or None for a format outside 1..3.
inline ChromaLayout chromaLayoutOfFormat(int32_t format) {
    switch (format) {
        case WRP_FORMAT_PLANAR_A:
        case WRP_FORMAT_PLANAR_B: return ChromaLayout::Planar;
        case WRP_FORMAT_SEMI_PLANAR: return ChromaLayout::SemiPlanar;
        default: return ChromaLayout::None;
    }
}

}  // namespace wrp
