// Frames as the tool keeps them: one contiguous buffer in file order (the
// planes of the camera library's format one after the other, tightly
// packed: Y, then U and V for I420, or the interleaved UV plane for NV12;
// the pixels of a picture), chroma rounded up for odd sizes. The 8-bit 4:2:0
// layouts (I420, NV12) also say how pictures are converted for the modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wrp_cli {

enum class Layout { I420, NV12 };

const char* layoutName(Layout layout);

// Video levels of the YUV samples: limited (Y 16-235, chroma 16-240, the
// range of video from cameras and ffmpeg's yuv420p) or full (0-255, JPEG's).
// They matter only where pictures are converted to or from RGB.
enum class Range { Limited, Full };

const char* rangeName(Range range);  // "limited", "full"

// Largest width or height the tool reads or writes, in pixels.
constexpr int32_t kMaxSide = 16384;

// The camera library's format of a 4:2:0 layout, and the layout of a format
// (I420 for any format but NV12).
int32_t formatOfLayout(Layout layout);
Layout layoutOfFormat(int32_t format);
// The vocabulary's name of a format ("i420", "rgb48").
const char* formatName(int32_t format);
// The format's planes (0 to 2) in file order: YV12 keeps V before U.
int32_t filePlane(int32_t format, int32_t index);

struct YuvFrame {
    int32_t width = 0;
    int32_t height = 0;
    Layout layout = Layout::I420;
    int32_t format = 1;  // WRPC_FORMAT_I420
    std::vector<uint8_t> bytes;

    YuvFrame() = default;
    YuvFrame(int32_t w, int32_t h, Layout l);
    YuvFrame(int32_t w, int32_t h, int32_t format);

    // Bytes of plane 0..2 (0 for a plane the format does not use) and the
    // plane's first byte (null then).
    size_t planeBytes(int32_t plane) const;
    size_t rowBytes(int32_t plane) const;
    uint8_t* plane(int32_t plane);
    const uint8_t* plane(int32_t plane) const;

    int32_t chromaWidth() const { return (width + 1) / 2; }   // samples (NV12: pairs) per row
    int32_t chromaHeight() const { return (height + 1) / 2; } // rows
    // Bytes from one chroma row to the next (U and V alike, or the pair plane).
    int32_t chromaStride() const { return layout == Layout::NV12 ? 2 * chromaWidth() : chromaWidth(); }
    size_t lumaBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    size_t chromaPlaneBytes() const {
        return static_cast<size_t>(chromaStride()) * static_cast<size_t>(chromaHeight());
    }

    uint8_t* planeY() { return bytes.data(); }
    uint8_t* planeU() { return plane(1); }  // NV12: the pair plane
    uint8_t* planeV() { return plane(2); }
    const uint8_t* planeY() const { return bytes.data(); }
    const uint8_t* planeU() const { return plane(1); }
    const uint8_t* planeV() const { return plane(2); }

    // I420 and NV12 frames: chroma sample (i, j), U and V of the 2x2 block at column i, row j.
    uint8_t u(int32_t i, int32_t j) const;
    uint8_t v(int32_t i, int32_t j) const;
    void setChroma(int32_t i, int32_t j, uint8_t u, uint8_t v);
};

// Bytes of one frame of that size and layout (the same for I420 and NV12),
// or of that format.
size_t frameBytes(int32_t width, int32_t height);
size_t frameBytes(int32_t width, int32_t height, int32_t format);

// The same picture in the other layout (a copy when the layout already fits).
YuvFrame toLayout(const YuvFrame& frame, Layout layout);

}  // namespace wrp_cli
