// 8-bit YUV 4:2:0 frames as the tool keeps them: one contiguous buffer in
// file order (Y, then U and V for I420, or the interleaved UV plane for
// NV12), tightly packed, chroma rounded up for odd sizes as I420 and NV12 do.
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

struct YuvFrame {
    int32_t width = 0;
    int32_t height = 0;
    Layout layout = Layout::I420;
    std::vector<uint8_t> bytes;

    YuvFrame() = default;
    YuvFrame(int32_t w, int32_t h, Layout l);

    int32_t chromaWidth() const { return (width + 1) / 2; }   // samples (NV12: pairs) per row
    int32_t chromaHeight() const { return (height + 1) / 2; } // rows
    // Bytes from one chroma row to the next (U and V alike, or the pair plane).
    int32_t chromaStride() const { return layout == Layout::NV12 ? 2 * chromaWidth() : chromaWidth(); }
    size_t lumaBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    size_t chromaPlaneBytes() const {
        return static_cast<size_t>(chromaStride()) * static_cast<size_t>(chromaHeight());
    }

    uint8_t* planeY() { return bytes.data(); }
    uint8_t* planeU() { return bytes.data() + lumaBytes(); }  // NV12: the pair plane
    uint8_t* planeV() { return layout == Layout::NV12 ? nullptr : planeU() + chromaPlaneBytes(); }
    const uint8_t* planeY() const { return bytes.data(); }
    const uint8_t* planeU() const { return bytes.data() + lumaBytes(); }
    const uint8_t* planeV() const {
        return layout == Layout::NV12 ? nullptr : planeU() + chromaPlaneBytes();
    }

    // Chroma sample (i, j): U and V of the 2x2 block at column i, row j.
    uint8_t u(int32_t i, int32_t j) const;
    uint8_t v(int32_t i, int32_t j) const;
    void setChroma(int32_t i, int32_t j, uint8_t u, uint8_t v);
};

// Bytes of one frame of that size and layout (the same for I420 and NV12).
size_t frameBytes(int32_t width, int32_t height);

// The same picture in the other layout (a copy when the layout already fits).
YuvFrame toLayout(const YuvFrame& frame, Layout layout);

}  // namespace wrp_cli
