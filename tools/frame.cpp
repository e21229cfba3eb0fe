/*
 * Computes plane sizes, allocates one contiguous buffer per frame, and turns plane numbers and
 * chroma coordinates into positions in it. Sizes by format come from the camera library, while
 * sizes by layout are computed here from rounded-up chroma. Plane lookup follows the file order,
 * and the chroma accessors build on it, so converting between I420 and NV12 needs no layout cases
 * of its own.
 */
#include "frame.h"

#include <algorithm>

#include "wrp_camera.h"
#include "wrp_frontend.h"

namespace wrp_cli {

int32_t formatOfLayout(Layout layout) { return layout == Layout::NV12 ? WRPC_FORMAT_NV12 : WRPC_FORMAT_I420; }

Layout layoutOfFormat(int32_t format) { return format == WRPC_FORMAT_NV12 ? Layout::NV12 : Layout::I420; }

const char* formatName(int32_t format) {
    const char* name = WRPF_NameOf(WRPF_NAMES_FORMAT, format);
    return name ? name : "?";
}

int32_t filePlane(int32_t format, int32_t index) {
    // 3 - index swaps 1 and 2, so the same mapping serves in both directions; Y stays first.
    return format == WRPC_FORMAT_YV12 && index > 0 ? 3 - index : index;
}

namespace {

size_t bytesOfPlane(int32_t format, int32_t width, int32_t height, int32_t plane) {
    WRPCImage image{};
    // A format or size the library refuses counts as 0 bytes, which leaves such a frame with an
    // empty buffer.
    if (WRPC_DefaultImage(&image, format, width, height) != WRPC_OK) return 0;
    int32_t rowBytes = 0, rows = 0;
    WRPC_PlaneSize(&image, plane, &rowBytes, &rows);
    return static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
}

}  // namespace

size_t frameBytes(int32_t width, int32_t height, int32_t format) {
    return bytesOfPlane(format, width, height, 0) + bytesOfPlane(format, width, height, 1) +
           bytesOfPlane(format, width, height, 2);
}

// Formats other than NV12 get layout I420, so format, not layout, tells what the buffer holds.
YuvFrame::YuvFrame(int32_t w, int32_t h, int32_t f)
    : width(w), height(h), layout(layoutOfFormat(f)), format(f), bytes(frameBytes(w, h, f)) {}

size_t YuvFrame::planeBytes(int32_t p) const { return bytesOfPlane(format, width, height, p); }

size_t YuvFrame::rowBytes(int32_t p) const { return bytesOfPlane(format, width, 1, p); }

const uint8_t* YuvFrame::plane(int32_t p) const {
    // Without this return, plane 2 of an NV12 frame would come out as the end of the buffer
    // instead of null.
    if (planeBytes(p) == 0) return nullptr;
    size_t offset = 0;
    // Adds up the planes stored before p: in a 4x2 YV12 frame, U starts at 8 + 2 = 10, after Y and
    // V.
    for (int32_t i = 0; filePlane(format, i) != p; ++i) offset += planeBytes(filePlane(format, i));
    return bytes.data() + offset;
}

uint8_t* YuvFrame::plane(int32_t p) { return const_cast<uint8_t*>(static_cast<const YuvFrame&>(*this).plane(p)); }

const char* layoutName(Layout layout) { return layout == Layout::NV12 ? "nv12" : "i420"; }

const char* rangeName(Range range) { return range == Range::Full ? "full" : "limited"; }

size_t frameBytes(int32_t width, int32_t height) {
    // For 5x3, chroma is 3 x 2 = 6 samples, so the frame takes 15 + 12 = 27 bytes.
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * chroma;
}

YuvFrame::YuvFrame(int32_t w, int32_t h, Layout l)
    : width(w), height(h), layout(l), format(formatOfLayout(l)), bytes(frameBytes(w, h)) {}

uint8_t YuvFrame::u(int32_t i, int32_t j) const {
    const size_t row = static_cast<size_t>(j) * static_cast<size_t>(chromaStride());
    return layout == Layout::NV12 ? planeU()[row + 2 * static_cast<size_t>(i)] : planeU()[row + i];
}

uint8_t YuvFrame::v(int32_t i, int32_t j) const {
    const size_t row = static_cast<size_t>(j) * static_cast<size_t>(chromaStride());
    // NV12 has no plane 2, so V is read from the pair plane, one byte after its U.
    return layout == Layout::NV12 ? planeU()[row + 2 * static_cast<size_t>(i) + 1] : planeV()[row + i];
}

// Indices are not checked: i must stay below chromaWidth() and j below chromaHeight().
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
    std::copy(frame.planeY(), frame.planeY() + frame.lumaBytes(), out.planeY());
    for (int32_t j = 0; j < frame.chromaHeight(); ++j)
        for (int32_t i = 0; i < frame.chromaWidth(); ++i) out.setChroma(i, j, frame.u(i, j), frame.v(i, j));
    return out;
}

}  // namespace wrp_cli
