/*
 * Does the size arithmetic and chroma addressing for tightly packed 4:2:0 frames, and converts
 * between the two layouts. The accessors u, v and setChroma hide whether chroma is planar or
 * interleaved, which lets toLayout copy samples without separate code per direction. None of them
 * checks its indices.
 */
#include "frame.h"

#include <algorithm>

namespace wrp_cli {

const char* layoutName(Layout layout) { return layout == Layout::NV12 ? "nv12" : "i420"; }

const char* rangeName(Range range) { return range == Range::Full ? "full" : "limited"; }

size_t frameBytes(int32_t width, int32_t height) {
    // Each factor is widened before multiplying, so the product is not computed in 32 bits. A 5x3
    // frame has 3x2 chroma samples per plane: 15 + 2 * 6 = 27 bytes.
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * chroma;
}

YuvFrame::YuvFrame(int32_t w, int32_t h, Layout l)
    : width(w), height(h), layout(l), bytes(frameBytes(w, h)) {}

uint8_t YuvFrame::u(int32_t i, int32_t j) const {
    const size_t row = static_cast<size_t>(j) * static_cast<size_t>(chromaStride());
    return layout == Layout::NV12 ? planeU()[row + 2 * static_cast<size_t>(i)] : planeU()[row + i];
}

uint8_t YuvFrame::v(int32_t i, int32_t j) const {
    const size_t row = static_cast<size_t>(j) * static_cast<size_t>(chromaStride());
    // V follows its U in the pair plane; planeV() is null for NV12 and must not be indexed.
    return layout == Layout::NV12 ? planeU()[row + 2 * static_cast<size_t>(i) + 1] : planeV()[row + i];
}

void YuvFrame::setChroma(int32_t i, int32_t j, uint8_t uValue, uint8_t vValue) {
    const size_t row = static_cast<size_t>(j) * static_cast<size_t>(chromaStride());
    if (layout == Layout::NV12) {
        planeU()[row + 2 * static_cast<size_t>(i)] = uValue;
        planeU()[row + 2 * static_cast<size_t>(i) + 1] = vValue;
    } else {
        planeU()[row + i] = uValue;
        planeV()[row + i] = vValue;
    }
}

YuvFrame toLayout(const YuvFrame& frame, Layout layout) {
    if (frame.layout == layout) return frame;
    YuvFrame out(frame.width, frame.height, layout);
    // Luma is stored identically in both layouts, so it is copied whole.
    std::copy(frame.planeY(), frame.planeY() + frame.lumaBytes(), out.planeY());
    for (int32_t j = 0; j < frame.chromaHeight(); ++j)
        for (int32_t i = 0; i < frame.chromaWidth(); ++i) out.setChroma(i, j, frame.u(i, j), frame.v(i, j));
    return out;
}

}  // namespace wrp_cli
