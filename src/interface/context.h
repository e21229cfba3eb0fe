// The wrp library's working record of a handle (136 bytes at the start of
// block 0): the geometry and normalised parameters of the last successful
// initialisation and the two maps. The library's words are translated into
// the core's here, once: the record into MapGeometry, format numbers into
// pixel formats, the core's statuses into WRP_ codes.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/kernels.h"
#include "core/map_geometry.h"
#include "core/pixel_format.h"
#include "core/status.h"
#include "wrp.h"

namespace wrp {

struct CorrectionContext {
    int32_t srcWidth, srcHeight;
    int32_t srcStrideY, srcStrideUV, srcStrideV;
    int32_t dstWidth, dstHeight;
    int32_t capacityWidth, capacityHeight;
    int32_t dstStrideY, dstStrideU, dstStrideV;  // stored, never used
    int32_t centerX, centerY, radius;            // source pixels
    float radialScale, zoom;
    float rotation;       // radians
    float viewX, viewY;   // fractions of the image
    int32_t* lumaMap;     // capacityWidth*capacityHeight entries
    int32_t* chromaMap;   // same room
    float tilt, pan;      // radians
    ChromaLayout layout;  // of the maps' chroma entries; None before the first initialisation
    // The instruction-set level frames are copied at, found when the maps
    // were built: once per initialisation, not per frame.
    SimdLevel copyLevel;
    // The order each plane is copied in, chosen then from the maps and the
    // data caches (chooseCopyPlan).
    CopyPlan lumaPlan, chromaPlan;
    // Pads the record to the 136 bytes that creation requires block 0 to hold
    // (-5 below that) and clears; the maps follow at byte 256.
    uint8_t reserved[12];
};
static_assert(sizeof(CorrectionContext) == 136, "the context occupies 136 bytes of block 0");

// What the generators read of the record.
MapGeometry mapGeometryOf(const CorrectionContext& ctx);

// Replaces every field of `ctx` except the capacity, the map pointers, the
// layout and the level by the geometry and parameters of `info`, with
// defaults for -1.
void normaliseCorrectionInfo(CorrectionContext& ctx, int32_t mode, const WRPCorrectionInfo& info);

// Formats 1 and 2 are three planes (1: I420, 2: YV12; planes are passed by
// pointer, so both are corrected alike), 3 is luma and interleaved pairs
// (NV12 or NV21: pairs are copied whole).
inline const PixelFormatDescriptor* describeFormat(int32_t format) {
    switch (format) {
        case WRP_FORMAT_PLANAR_A: return &describe(PixelFormat::I420);
        case WRP_FORMAT_PLANAR_B: return &describe(PixelFormat::YV12);
        case WRP_FORMAT_SEMI_PLANAR: return &describe(PixelFormat::NV12);
        default: return nullptr;
    }
}

// Chroma layout of a frame format, or None for a format outside 1..3.
inline ChromaLayout chromaLayoutOfFormat(int32_t format) {
    const PixelFormatDescriptor* d = describeFormat(format);
    return d == nullptr ? ChromaLayout::None : chromaLayoutOf(*d);
}

// The core's statuses as this library reports them.
inline constexpr StatusRow kWrpStatusOf[] = {
    {Status::Ok, WRP_OK},
    {Status::UnknownMode, WRP_ERR_MODE},
    {Status::UnknownFormat, WRP_ERR_FORMAT},
    {Status::OddPairStride, WRP_ERR_FORMAT},
    {Status::OutputExceedsCapacity, WRP_ERR_OUTPUT_EXCEEDS_CAPACITY},
    {Status::OffsetRange, WRP_ERR_OFFSET_RANGE},
    {Status::InvalidView, WRP_ERR_INVALID_VIEW},
};
static_assert(statusTableIsComplete(kWrpStatusOf), "a WRP_ code for every core status, in order");

constexpr int32_t wrpStatusOf(Status status) { return kWrpStatusOf[static_cast<int32_t>(status)].code; }

}  // namespace wrp
