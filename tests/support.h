// Shared fixtures of the unit suite: a handle that cleans up after itself,
// correction-info builders and access to the maps of a handle.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "frames.h"
#include "interface/handle.h"
#include "maps/dispatch.h"
#include "wrp.h"

namespace wrp_test {

// Geometry of a tightly packed frame (no plane pointers).
inline void describeImage(WRPImage& image, int32_t format, int32_t width, int32_t height) {
    image.format = format;
    image.width = width;
    image.height = height;
    image.strideY = width;
    image.strideUV = chromaRowBytes(format, width);
    image.strideV = image.strideUV;
}

// Every parameter at its -1 default.
inline WRPCorrectionInfo defaultInfo(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH,
                                     int32_t format = WRP_FORMAT_PLANAR_A) {
    WRPCorrectionInfo info;
    std::memset(&info, 0, sizeof info);
    describeImage(info.src, format, srcW, srcH);
    describeImage(info.dst, format, dstW, dstH);
    info.centerX = info.centerY = info.radius = -1;
    info.radialScalePercent = info.zoomPercent = info.rotation = -1;
    info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
    return info;
}

class Handle {
public:
    explicit Handle(int32_t capacityW = 2048, int32_t capacityH = 2048) {
        const WRPCreateParam param{capacityW, capacityH};
        status_ = WRP_CreateHandle(&param, &handle_);
    }
    ~Handle() { WRP_DestroyHandle(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int32_t createStatus() const { return status_; }
    WRPManager* get() const { return handle_; }
    const wrp::CorrectionContext& context() const { return *handle_->context; }

    int32_t init(int32_t mode, const WRPCorrectionInfo& info) {
        return WRP_InitialCorrectionInfo(handle_, mode, &info);
    }

    int32_t luma(int32_t x, int32_t y) const {
        return context().lumaMap[static_cast<int64_t>(y) * context().dstWidth + x];
    }
    int32_t chroma(int32_t i, int32_t j) const {
        return context().chromaMap[static_cast<int64_t>(j) * (context().dstWidth / 2) + i];
    }
    std::vector<int32_t> lumaMap() const {
        const auto& c = context();
        return std::vector<int32_t>(c.lumaMap, c.lumaMap + static_cast<int64_t>(c.dstWidth) * c.dstHeight);
    }
    std::vector<int32_t> chromaMap() const {
        const auto& c = context();
        return std::vector<int32_t>(c.chromaMap,
                                    c.chromaMap + static_cast<int64_t>(c.dstWidth / 2) * (c.dstHeight / 2));
    }

private:
    WRPManager* handle_ = nullptr;
    int32_t status_ = 0;
};

// Builds the maps of a normalised context at a forced level, as an
// initialisation does; the status in the library's codes.
inline int32_t buildMapsAt(const wrp::CorrectionContext& ctx, int32_t mode, int32_t format,
                           wrp::SimdLevel level) {
    return wrp::wrpStatusOf(
        wrp::dispatchCorrection(wrp::mapGeometryOf(ctx), mode, wrp::chromaLayoutOfFormat(format), level));
}

// Offset a source position (sx, sy) gets in the luma map of a handle.
inline int32_t lumaOffset(const Handle& h, int32_t sx, int32_t sy) {
    return sx + sy * h.context().srcStrideY;
}

// A source position, for tables of (output pixel -> source position).
struct SourcePos {
    int32_t sx, sy;
};

// The source position of a luma offset in a source of the given stride.
inline SourcePos sourcePosOf(int32_t offset, int32_t strideY) { return {offset % strideY, offset / strideY}; }

// Initialisation info describing the frames' own geometries, parameters at
// their defaults.
inline WRPCorrectionInfo infoForFrames(const Frame& src, const Frame& dst) {
    WRPCorrectionInfo info = defaultInfo(src.image.width, src.image.height, dst.image.width,
                                         dst.image.height, dst.image.format);
    info.src = src.image;
    info.dst = dst.image;
    return info;
}

}  // namespace wrp_test
