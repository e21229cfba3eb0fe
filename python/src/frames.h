// Frames as numpy arrays: checked against the corrector's geometry and
// described to the camera library without a copy.
//
// A frame is one uint8 array holding the planes one after the other (packed:
// shaped (H*3/2, W) when W and H are even, as cv2.cvtColor(...,
// COLOR_BGR2YUV_I420) gives it, or flat), or a tuple of plane arrays: (y, u,
// v) for I420 and YV12, (y, uv) for NV12 and (y, vu) for NV21. Chroma planes
// are (W+1)/2 x (H+1)/2 samples, so odd sizes work in the flat and the
// tuple forms.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>

#include "wrp_camera.h"

namespace wrp_python {

// One frame geometry: a format and a size, with tightly packed planes.
struct FrameLayout {
    int32_t format = WRPC_FORMAT_I420;  // WRPC_FORMAT_*
    int32_t width = 0;
    int32_t height = 0;

    int32_t chromaWidth() const { return (width + 1) / 2; }
    int32_t chromaHeight() const { return (height + 1) / 2; }
    bool semiPlanar() const { return format == WRPC_FORMAT_NV12 || format == WRPC_FORMAT_NV21; }
    size_t lumaBytes() const { return size_t(width) * size_t(height); }
    size_t chromaPlaneBytes() const { return size_t(chromaWidth()) * size_t(chromaHeight()); }
    size_t packedBytes() const { return lumaBytes() + 2 * chromaPlaneBytes(); }
    bool hasImageShape() const { return width % 2 == 0 && height % 2 == 0; }
    // Strides of tightly packed planes, no plane pointers.
    WRPCImage geometry() const;
    std::string describe() const;  // "1920x1080 I420"
};

// A frame checked against `layout`, its planes pointed at. `name` ("frame",
// "out") heads every message. A wrong kind or dtype is a TypeError, a wrong
// shape, size, a non-contiguous or (for `writable`) read-only array a
// ValueError; pybind11::error_already_set carries them.
WRPCImage frameImage(pybind11::handle frame, const FrameLayout& layout, const char* name, bool writable);

// A new, uninitialised frame of `layout` in the form of `like`: a tuple of
// planes for a tuple, else packed (shaped (H*3/2, W) when the sides are even
// and `like` is, else flat).
pybind11::object newFrame(const FrameLayout& layout, pybind11::handle like);

// Whether the bytes of two frames overlap.
bool framesOverlap(const WRPCImage& a, const FrameLayout& la, const WRPCImage& b, const FrameLayout& lb);

}  // namespace wrp_python
