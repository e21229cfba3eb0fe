// Frames as numpy arrays: checked against the corrector's geometry and
// described to the camera library without a copy.
//
// Pictures come in the shapes OpenCV uses: (H, W, 3) uint8 for BGR and RGB,
// (H, W, 4) uint8 for the formats with alpha, (H, W) uint8 or uint16 for
// grey, (H, W, 2) uint8 for YUY2 and UYVY (even W). Planar YUV is one array
// holding the planes one after the other (shaped (rows, W) when W and H are
// even, as cv2.cvtColor(..., COLOR_BGR2YUV_I420) gives (H*3/2, W), or flat),
// or a tuple of plane arrays: (y, u, v), or (y, uv) for the formats of pairs
// (a pair plane may also be shaped (rows, W/2, 2)). 10- and 16-bit formats
// use uint16 arrays of the same shapes. Chroma planes are (W+1)/2 samples
// wide, so odd sizes work in the flat and the tuple forms.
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

    int32_t sampleBytes() const;  // 1, or 2 for 10- and 16-bit formats
    int32_t channels() const;     // of a picture's last axis (grey: 1); 0 for planar YUV
    int32_t planeCount() const;
    size_t planeBytes(int32_t plane) const;
    size_t packedBytes() const;
    // Strides of tightly packed planes, no plane pointers.
    WRPCImage geometry() const;
    std::string describe() const;  // "1920x1080 i420"
};

// A frame checked against `layout`, its planes pointed at. `name` ("frame",
// "out") heads every message. A wrong kind or dtype is a TypeError, a wrong
// shape, size, a non-contiguous or (for `writable`) read-only array a
// ValueError; pybind11::error_already_set carries them.
WRPCImage frameImage(pybind11::handle frame, const FrameLayout& layout, const char* name, bool writable);

// A new, uninitialised frame of `layout` in the form of `like`: a tuple of
// planes for a tuple, a picture's shape for a picture, else packed (shaped
// (rows, W) when the sides are even and `like` is, else flat).
pybind11::object newFrame(const FrameLayout& layout, pybind11::handle like);

// Whether two planes of one frame share bytes.
bool planesOverlap(const WRPCImage& image, const FrameLayout& layout);

// Whether the bytes of two frames overlap.
bool framesOverlap(const WRPCImage& a, const FrameLayout& la, const WRPCImage& b, const FrameLayout& lb);

}  // namespace wrp_python
