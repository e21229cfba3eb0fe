// What the benchmarks share: a handle whose maps are built for one
// geometry, one source frame of random bytes and one output frame, and the
// sizes the benchmarks run at.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "interface/handle.h"
#include "wrp.h"

namespace wrp_bench {

struct Size {
    const char* name;
    int32_t width, height;
};
constexpr Size k1080p{"1080p", 1920, 1080};
constexpr Size k4K{"4K", 3840, 2160};
constexpr Size k8K{"8K", 7680, 4320};

inline bool isSemiPlanar(int32_t format) { return format == WRP_FORMAT_SEMI_PLANAR; }
inline const char* formatName(int32_t format) {
    return isSemiPlanar(format) ? "NV12" : format == WRP_FORMAT_YV12 ? "YV12" : "I420";
}

// Every parameter at its default, tight strides.
inline WRPCorrectionInfo defaultInfo(Size src, Size dst, int32_t format) {
    WRPCorrectionInfo info;
    std::memset(&info, 0, sizeof info);
    auto describe = [format](WRPImage& image, Size s) {
        const int32_t chromaStride = isSemiPlanar(format) ? s.width : s.width / 2;
        image = WRPImage{format, s.width, s.height, s.width, chromaStride, chromaStride,
                         nullptr, nullptr, nullptr, {0, 0}};
    };
    describe(info.src, src);
    describe(info.dst, dst);
    info.centerX = info.centerY = info.radius = -1;
    info.radialScalePercent = info.zoomPercent = info.rotation = -1;
    info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
    return info;
}

// One frame's planes (V empty in NV12).
struct Planes {
    std::vector<uint8_t> y, u, v;
    WRPImage image;

    explicit Planes(const WRPImage& geometry, uint32_t seed) : image(geometry) {
        const size_t chromaRows = static_cast<size_t>(geometry.height / 2);
        y.resize(static_cast<size_t>(geometry.strideY) * geometry.height);
        u.resize(static_cast<size_t>(geometry.strideUV) * chromaRows);
        v.resize(isSemiPlanar(geometry.format) ? 0 : u.size());
        std::mt19937 rng(seed);
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = static_cast<uint8_t>(rng());
        image.planeY = y.data();
        image.planeU = u.data();
        image.planeV = v.empty() ? nullptr : v.data();
    }
};

// A handle with the maps of `mode` from a `src` frame to a `dst` frame.
struct Corrector {
    WRPManager* handle = nullptr;
    WRPCorrectionInfo info;
    int32_t status;
    Planes src, dst;

    Corrector(int32_t mode, Size srcSize, Size dstSize, int32_t format)
        : info(defaultInfo(srcSize, dstSize, format)), status(WRP_ERR_NULL), src(info.src, 1),
          dst(info.dst, 2) {
        const WRPCreateParam capacity{dstSize.width, dstSize.height};
        if (WRP_CreateHandle(&capacity, &handle) == WRP_OK)
            status = WRP_InitialCorrectionInfo(handle, mode, &info);
    }
    ~Corrector() { WRP_DestroyHandle(handle); }
    Corrector(const Corrector&) = delete;
    Corrector& operator=(const Corrector&) = delete;

    const wrp::CorrectionContext& context() const { return *handle->context; }
    int32_t correct() { return WRP_ProcessCorrection(handle, nullptr, &src.image, &dst.image); }
};

// "copy/I420/1080p/mode15/wrp": one benchmark's name, grouped by what it
// measures, the peer last; scripts/bench_table.py reads these.
inline std::string benchName(const std::string& what, const std::string& peer) {
    return what + "/" + peer;
}

}  // namespace wrp_bench
