// Fixtures of the camera library's tests: frames that own their planes, a
// handle that cleans up after itself, and requests with every record at its
// defaults.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "camera_api/handle.h"
#include "wrp_camera.h"

namespace camera_test {

// Tests build a Request, which allocates a source and an output Frame and fills the three records
// through the library's default functions, then change single fields and take it through a Handle:
// configure, or prepare and a build of the rows, and then correct. A Frame keeps its pixels in
// vectors and hands out a WRPCImage that points into them, so it must outlive each call that uses
// the image. copyMaps reads the handle's internal maps, so tests can compare entries as well as
// pixels.
inline bool semiPlanar(int32_t format) {
    return format == WRPC_FORMAT_NV12 || format == WRPC_FORMAT_NV21;
}
// Rounds up, so an odd side keeps a chroma sample for its last column or row: half(33) = 17,
// half(32) = 16.
inline int32_t half(int32_t n) { return (n + 1) / 2; }

// A frame whose planes live in the object; `pad` extra bytes per row.
class Frame {
public:
    Frame(int32_t format, int32_t width, int32_t height, int32_t pad = 0) {
        image_.format = format;
        image_.width = width;
        image_.height = height;
        image_.strideY = width + pad;
        // A row of pairs takes two bytes per sample: width 33 with pad 1 gives 17 * 2 + 1 = 35 for
        // NV12, and 17 + 1 = 18 for I420.
        image_.strideU = half(width) * (semiPlanar(format) ? 2 : 1) + pad;
        image_.strideV = semiPlanar(format) ? 0 : image_.strideU;
        y_.assign(static_cast<size_t>(image_.strideY) * height, 0);
        u_.assign(static_cast<size_t>(image_.strideU) * half(height), 0);
        if (!semiPlanar(format)) v_.assign(u_.size(), 0);
        point();
    }
    // The copied image_ still points into the other frame's vectors; without point() a write
    // through the copy's image would land in the original.
    Frame(const Frame& other) : image_(other.image_), y_(other.y_), u_(other.u_), v_(other.v_) {
        point();
    }
    Frame& operator=(const Frame&) = delete;

    const WRPCImage& image() const { return image_; }
    WRPCImage& image() { return image_; }
    std::vector<uint8_t>& y() { return y_; }
    std::vector<uint8_t>& u() { return u_; }
    std::vector<uint8_t>& v() { return v_; }
    const std::vector<uint8_t>& y() const { return y_; }

    // Every byte of every plane from `seed`.
    void randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto* plane : {&y_, &u_, &v_})
            for (uint8_t& b : *plane) b = static_cast<uint8_t>(rng());
    }
    // Compares the planes whole, row padding included, so a write past a row's width counts as a
    // difference. Sizes and strides are not compared.
    bool operator==(const Frame& o) const { return y_ == o.y_ && u_ == o.u_ && v_ == o.v_; }

private:
    // Has to run after the vectors have their final size, since growing one can move its storage.
    // An empty v_ becomes a null planeV.
    void point() {
        image_.planeY = y_.data();
        image_.planeU = u_.data();
        image_.planeV = v_.empty() ? nullptr : v_.data();
    }
    WRPCImage image_{};
    std::vector<uint8_t> y_, u_, v_;
};

class Handle {
public:
    explicit Handle(int32_t capacityW = 1024, int32_t capacityH = 1024) {
        // A failure is not raised here; it stays in status_ for createStatus().
        status_ = WRPC_Create(capacityW, capacityH, &handle_);
    }
    ~Handle() { WRPC_Destroy(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int32_t createStatus() const { return status_; }
    WRPCHandle* get() const { return handle_; }
    const WRPCHandle& operator*() const { return *handle_; }

private:
    WRPCHandle* handle_ = nullptr;
    int32_t status_ = 0;
};

// Everything WRPC_Configure takes, the records at their defaults.
struct Request {
    Frame src, dst;
    WRPCLens lens{};
    WRPCView view{};
    WRPCSampling sampling{};

    Request(int32_t format, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH)
        : src(format, srcW, srcH), dst(format, dstW, dstH) {
        WRPC_DefaultLens(&lens, srcW, srcH);
        WRPC_DefaultView(&view);
        WRPC_DefaultSampling(&sampling);
        src.randomise(1);
    }
    int32_t configure(WRPCHandle* h) const {
        return WRPC_Configure(h, &src.image(), &dst.image(), &lens, &view, &sampling);
    }
    int32_t prepare(WRPCHandle* h) const {
        return WRPC_Prepare(h, &src.image(), &dst.image(), &lens, &view, &sampling);
    }
    int32_t correct(const WRPCHandle* h) { return WRPC_Correct(h, &src.image(), &dst.image()); }
};

// The luma and chroma entries (and weights) of a configured handle.
struct MapCopy {
    std::vector<int32_t> luma, chroma;
    std::vector<uint32_t> lumaWeights, chromaWeights;
    bool operator==(const MapCopy& o) const {
        return luma == o.luma && chroma == o.chroma && lumaWeights == o.lumaWeights &&
               chromaWeights == o.chromaWeights;
    }
};

// Takes a deep copy, so the result survives a rebuild of the same handle. Dimensions come from the
// handle's setup, so that must be filled: 37x11 gives 407 luma and 19 * 6 = 114 chroma entries.
inline MapCopy copyMaps(const WRPCHandle& h) {
    const auto& s = h.setup;
    const size_t lumaCount = static_cast<size_t>(s.dstWidth) * s.dstHeight;
    const size_t chromaCount = static_cast<size_t>(half(s.dstWidth)) * half(s.dstHeight);
    const auto& m = h.maps;
    return {{m.luma.entries, m.luma.entries + lumaCount},
            {m.chroma.entries, m.chroma.entries + chromaCount},
            {m.luma.weights, m.luma.weights + lumaCount},
            {m.chroma.weights, m.chroma.weights + chromaCount}};
}

}  // namespace camera_test
