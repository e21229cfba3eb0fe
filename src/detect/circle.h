// Image-circle detection: where a circular fisheye's picture lies in its
// frame, from the brightness samples of its frames alone.
//
// The circle is the outermost edge that has a flat dark surround outside it.
// A coarse pass (a box-averaged copy of at most kCoarseSide pixels a side)
// casts rays from the frame's centre and takes, on each, the first rise above
// the surround seen from the frame's edge inwards; a robust fit of those
// points gives a first circle, and a second coarse pass from its centre a
// better one. Fine passes then sample the full-resolution frames along rays
// across the predicted rim, take the radial-gradient maximum (to a fraction
// of a pixel) behind the outermost rise on each ray, and fit the circle by
// RANSAC and Tukey-weighted least squares, twice, in narrowing windows.
//
// Pixel i covers [i, i+1), as everywhere in the camera library: a circle
// centred on a W x H frame has its centre at (W / 2, H / 2).
//
// Nothing here allocates or keeps state: the coarse copy and the rays' points
// live on the stack (under 48 KiB in all), so any thread may detect at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wrp::detect {

// Several frames of one camera are read as one picture: at each point the
// brightest of them, so a rim dark in one frame may be lit in another. The
// brightness is one sample per pixel (luma, or green of RGB), a byte or a
// little-endian 16-bit word, `stepBytes` from one pixel's to the next.
struct LumaFrames {
    const uint8_t* const* samples;  // frameCount top-left pixels' samples
    int32_t frameCount;             // at least 1
    int32_t width;                  // at least kMinimumSide
    int32_t height;                 // at least kMinimumSide
    ptrdiff_t stride;               // bytes from one row to the next; may be negative
    int32_t stepBytes;              // bytes from one pixel's sample to the next
    bool wordSamples;               // 16-bit samples
    int32_t wordShift;              // right shift that turns a word into 8 bits
};

struct DetectedCircle {
    double centreX;  // source pixels
    double centreY;
    double radius;
    double confidence;  // share of the rim's directions inside the frame whose edge lies on the circle
};

constexpr int32_t kMinimumSide = 32;

// True with the circle; false when there is none: no flat dark surround
// around the picture (a perspective picture, a full-frame fisheye), too
// little of a rim inside the frame, or edges that agree on no circle.
// `frames` must be valid (the camera door checks it).
bool detectCircle(const LumaFrames& frames, DetectedCircle& circle);

}  // namespace wrp::detect
