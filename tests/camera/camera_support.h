// Fixtures of the camera library's tests: frames that own their planes, a
// handle that cleans up after itself, and requests with every record at its
// defaults.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "camera_api/handle.h"
#include "frames.h"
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

// A frame whose planes live in the object, each ending flush against an
// inaccessible page (a read or write past a plane's last row faults); `pad`
// extra bytes per row (kept even where pairs must start at even offsets).
// Plane sizes are the library's own (WRPC_PlaneSize); a format it does not
// know gets I420's.
class Frame {
public:
    Frame(int32_t format, int32_t width, int32_t height, int32_t pad = 0) {
        const bool known = WRPC_DefaultImage(&image_, format, width, height) == WRPC_OK;
        if (!known) WRPC_DefaultImage(&image_, WRPC_FORMAT_I420, width, height);
        const bool pairs = semiPlanar(format) || format == WRPC_FORMAT_NV16;
        int32_t* strides[] = {&image_.strideY, &image_.strideU, &image_.strideV};
        for (int32_t plane = 0; plane < 3; ++plane) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&image_, plane, &rowBytes, &rows);
            if (rowBytes == 0) continue;
            *strides[plane] = rowBytes + (pairs && plane == 1 ? (pad + 1) / 2 * 2 : pad);
            planes_[plane] = wrp_test::PageEndBytes(size_t(*strides[plane]) * (rows - 1) + rowBytes);
        }
        image_.format = format;
        point();
    }
    Frame(const Frame& other) : image_(other.image_) {
        for (int32_t p = 0; p < 3; ++p) planes_[p] = other.planes_[p];
        point();
    }
    Frame& operator=(const Frame&) = delete;

    const WRPCImage& image() const { return image_; }
    WRPCImage& image() { return image_; }
    wrp_test::PageEndBytes& plane(int32_t p) { return planes_[p]; }
    const wrp_test::PageEndBytes& plane(int32_t p) const { return planes_[p]; }
    wrp_test::PageEndBytes& y() { return planes_[0]; }
    wrp_test::PageEndBytes& u() { return planes_[1]; }
    wrp_test::PageEndBytes& v() { return planes_[2]; }
    const wrp_test::PageEndBytes& y() const { return planes_[0]; }

    // Every byte of every plane from `seed`.
    void randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto& plane : planes_)
            for (uint8_t& b : plane) b = static_cast<uint8_t>(rng());
    }
    bool operator==(const Frame& o) const {
        return planes_[0] == o.planes_[0] && planes_[1] == o.planes_[1] && planes_[2] == o.planes_[2];
    }

private:
    void point() {
        image_.planeY = planes_[0].size() == 0 ? nullptr : planes_[0].data();
        image_.planeU = planes_[1].size() == 0 ? nullptr : planes_[1].data();
        image_.planeV = planes_[2].size() == 0 ? nullptr : planes_[2].data();
    }
    WRPCImage image_{};
    wrp_test::PageEndBytes planes_[3];
};

inline int32_t strideOf(const WRPCImage& image, int32_t plane) {
    return plane == 0 ? image.strideY : plane == 1 ? image.strideU : image.strideV;
}
inline uint8_t* planeOf(const WRPCImage& image, int32_t plane) {
    return plane == 0 ? image.planeY : plane == 1 ? image.planeU : image.planeV;
}

// The planes of `frame` stored bottom row first: the same picture through
// negative strides, the plane pointers at the top row (the last in memory).
struct Flipped {
    std::vector<uint8_t> planes[3];
    WRPCImage image;
    explicit Flipped(Frame& frame) : image(frame.image()) {
        uint8_t** pointers[] = {&image.planeY, &image.planeU, &image.planeV};
        int32_t* strides[] = {&image.strideY, &image.strideU, &image.strideV};
        for (int32_t p = 0; p < 3; ++p) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&image, p, &rowBytes, &rows);
            if (rowBytes == 0) continue;
            const int32_t stride = *strides[p];
            planes[p].assign(size_t(stride) * rows, 0);
            for (int32_t r = 0; r < rows; ++r)
                std::copy_n(frame.plane(p).begin() + size_t(r) * stride, rowBytes,
                            planes[p].begin() + size_t(rows - 1 - r) * stride);
            *pointers[p] = planes[p].data() + size_t(rows - 1) * stride;
            *strides[p] = -stride;
        }
    }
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

inline MapCopy copyMaps(const WRPCHandle& h) {
    const auto& s = h.setup;
    const size_t lumaCount = static_cast<size_t>(s.dstWidth) * s.dstHeight;
    const auto& f = *s.layout;
    const size_t chromaCount = static_cast<size_t>(
        f.chromaShiftX + f.chromaShiftY == 0 ? 0 : half(s.dstWidth) * (f.chromaShiftY ? half(s.dstHeight) : s.dstHeight));
    const auto& m = h.maps;
    return {{m.luma.entries, m.luma.entries + lumaCount},
            {m.chroma.entries, m.chroma.entries + chromaCount},
            {m.luma.weights, m.luma.weights + lumaCount},
            {m.chroma.weights, m.chroma.weights + chromaCount}};
}

// The samples of the bilinear neighbourhood at cell (cx, cy) of a plane
// whose centres lie inside the image circle (bit 2 * row + column), the
// circle taken into the plane's pixels as the maps take positions (x scaleX
// + offsetX, y scaleY); all four for a lens without one. Neighbourhoods that
// reach outside blend the inside samples only, so the tests compare the
// others with the plain blend.
inline uint32_t samplesInsideCircle(const WRPCHandle& h, double scaleX, double offsetX, double scaleY,
                                    int32_t cx, int32_t cy) {
    const auto& lens = h.setup.lens;
    if (!wrp::lens::hasImageCircle(lens)) return 0xF;
    uint32_t inside = 0;
    for (int32_t t = 0; t < 4; ++t) {
        const double centreX = lens.circleCentreX * scaleX + offsetX;
        const double u = (cx + (t & 1) + 0.5 - centreX) / (lens.circleRadius * scaleX);
        const double v = (cy + (t >> 1) + 0.5 - lens.circleCentreY * scaleY) / (lens.circleRadius * scaleY);
        if (u * u + v * v <= 1.0) inside |= 1u << t;
    }
    return inside;
}

}  // namespace camera_test
