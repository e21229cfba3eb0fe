// Pixel formats as rows of one table: where each component's samples lie
// (plane, byte offset and step within a row), how wide a sample is, and how
// far chroma is subsampled. Code that needs a fact about a format reads it
// here, so that a new format is one row (plus the kernels its shape needs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wrp {

// The order of the rows in kPixelFormats.
enum class PixelFormat : uint8_t {
    I420,  // planes Y, U, V; 4:2:0
    YV12,  // planes Y, V, U; 4:2:0
    NV12,  // Y, then one plane of interleaved U, V pairs; 4:2:0
    NV21,  // Y, then one plane of interleaved V, U pairs; 4:2:0
    NV16,  // Y, then one plane of interleaved U, V pairs; 4:2:2
    I422,  // planes Y, U, V; 4:2:2
    I444,  // planes Y, U, V; 4:4:4
    YUY2,  // one plane, Y0 U Y1 V for each two pixels; 4:2:2
    UYVY,  // one plane, U Y0 V Y1; 4:2:2
    Gray8,
    Rgb24,  // bytes R G B
    Bgr24,  // bytes B G R
    Rgba,
    Bgra,
    Argb,
    Abgr,
    P010,     // NV12 of 16-bit words, the 10 bits at the top
    I420P10,  // I420 of 16-bit words, the 10 bits at the bottom
    I422P10,
    I444P10,
    Gray16,
    Rgb48,   // 16-bit words R G B
    Rgba64,  // 16-bit words R G B A
    Count
};

enum class ColorFamily : uint8_t { Gray, Yuv, Rgb };

// Where one component's samples lie: in plane `plane` (counted in the order
// the planes follow each other in one contiguous frame), the first at byte
// `offsetBytes` of its row, the next `stepBytes` further on. Interleaved
// pairs give U and V a step of two samples; packed 4:2:2 (Y0 U Y1 V) gives
// Y a step of 2 and U, V a step of 4 bytes.
struct ComponentLayout {
    uint8_t plane;
    uint8_t offsetBytes;
    uint8_t stepBytes;
};

struct PixelFormatDescriptor {
    PixelFormat format;
    ColorFamily family;
    uint8_t planeCount;
    uint8_t componentCount;  // components[] holds Y, U, V (or R, G, B), then alpha
    uint8_t bytesPerSample;  // 1, or 2 for little-endian 16-bit words
    uint8_t bitsPerSample;   // significant bits of a sample
    uint8_t sampleShift;     // bits the value sits above bit 0 of its word (high-aligned 10-bit words: 6)
    uint8_t chromaShiftX;    // log2 of the horizontal chroma subsampling (4:2:0 and 4:2:2: 1)
    uint8_t chromaShiftY;    // log2 of the vertical chroma subsampling (4:2:0: 1)
    ComponentLayout components[4];
};

inline constexpr PixelFormatDescriptor kPixelFormats[] = {
    {PixelFormat::I420, ColorFamily::Yuv, 3, 3, 1, 8, 0, 1, 1, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
    {PixelFormat::YV12, ColorFamily::Yuv, 3, 3, 1, 8, 0, 1, 1, {{0, 0, 1}, {2, 0, 1}, {1, 0, 1}}},
    {PixelFormat::NV12, ColorFamily::Yuv, 2, 3, 1, 8, 0, 1, 1, {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}}},
    {PixelFormat::NV21, ColorFamily::Yuv, 2, 3, 1, 8, 0, 1, 1, {{0, 0, 1}, {1, 1, 2}, {1, 0, 2}}},
    {PixelFormat::NV16, ColorFamily::Yuv, 2, 3, 1, 8, 0, 1, 0, {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}}},
    {PixelFormat::I422, ColorFamily::Yuv, 3, 3, 1, 8, 0, 1, 0, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
    {PixelFormat::I444, ColorFamily::Yuv, 3, 3, 1, 8, 0, 0, 0, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
    {PixelFormat::YUY2, ColorFamily::Yuv, 1, 3, 1, 8, 0, 1, 0, {{0, 0, 2}, {0, 1, 4}, {0, 3, 4}}},
    {PixelFormat::UYVY, ColorFamily::Yuv, 1, 3, 1, 8, 0, 1, 0, {{0, 1, 2}, {0, 0, 4}, {0, 2, 4}}},
    {PixelFormat::Gray8, ColorFamily::Gray, 1, 1, 1, 8, 0, 0, 0, {{0, 0, 1}}},
    {PixelFormat::Rgb24, ColorFamily::Rgb, 1, 3, 1, 8, 0, 0, 0, {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}}},
    {PixelFormat::Bgr24, ColorFamily::Rgb, 1, 3, 1, 8, 0, 0, 0, {{0, 2, 3}, {0, 1, 3}, {0, 0, 3}}},
    {PixelFormat::Rgba, ColorFamily::Rgb, 1, 4, 1, 8, 0, 0, 0, {{0, 0, 4}, {0, 1, 4}, {0, 2, 4}, {0, 3, 4}}},
    {PixelFormat::Bgra, ColorFamily::Rgb, 1, 4, 1, 8, 0, 0, 0, {{0, 2, 4}, {0, 1, 4}, {0, 0, 4}, {0, 3, 4}}},
    {PixelFormat::Argb, ColorFamily::Rgb, 1, 4, 1, 8, 0, 0, 0, {{0, 1, 4}, {0, 2, 4}, {0, 3, 4}, {0, 0, 4}}},
    {PixelFormat::Abgr, ColorFamily::Rgb, 1, 4, 1, 8, 0, 0, 0, {{0, 3, 4}, {0, 2, 4}, {0, 1, 4}, {0, 0, 4}}},
    {PixelFormat::P010, ColorFamily::Yuv, 2, 3, 2, 10, 6, 1, 1, {{0, 0, 2}, {1, 0, 4}, {1, 2, 4}}},
    {PixelFormat::I420P10, ColorFamily::Yuv, 3, 3, 2, 10, 0, 1, 1, {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}},
    {PixelFormat::I422P10, ColorFamily::Yuv, 3, 3, 2, 10, 0, 1, 0, {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}},
    {PixelFormat::I444P10, ColorFamily::Yuv, 3, 3, 2, 10, 0, 0, 0, {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}},
    {PixelFormat::Gray16, ColorFamily::Gray, 1, 1, 2, 16, 0, 0, 0, {{0, 0, 2}}},
    {PixelFormat::Rgb48, ColorFamily::Rgb, 1, 3, 2, 16, 0, 0, 0, {{0, 0, 6}, {0, 2, 6}, {0, 4, 6}}},
    {PixelFormat::Rgba64,
     ColorFamily::Rgb,
     1,
     4,
     2,
     16,
     0,
     0,
     0,
     {{0, 0, 8}, {0, 2, 8}, {0, 4, 8}, {0, 6, 8}}},
};

constexpr bool pixelFormatRowsInOrder() {
    constexpr std::size_t count = sizeof kPixelFormats / sizeof kPixelFormats[0];
    if (count != static_cast<std::size_t>(PixelFormat::Count)) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::size_t>(kPixelFormats[i].format) != i) return false;
    return true;
}
static_assert(pixelFormatRowsInOrder(), "one row per PixelFormat, in the enum's order");

constexpr const PixelFormatDescriptor& describe(PixelFormat format) {
    return kPixelFormats[static_cast<std::size_t>(format)];
}

// How the maps address a chroma sample: in a plane of its own (one entry
// serves U and V, which share their offsets), or as an interleaved pair.
// Entries of one layout address other bytes in the other, so maps are built
// for one and frames of the other are refused.
enum class ChromaLayout : int32_t {
    None = 0,        // no chroma the maps know how to address (or no maps built yet)
    Planar = 1,      // (sx/2) + (sy/2)*srcStrideUV
    SemiPlanar = 2,  // sx + (sy/2)*srcStrideUV, read as an even-aligned pair
};

constexpr ChromaLayout chromaLayoutOf(const PixelFormatDescriptor& d) {
    if (d.family != ColorFamily::Yuv || d.chromaShiftX != 1 || d.chromaShiftY != 1 || d.bytesPerSample != 1)
        return ChromaLayout::None;
    const ComponentLayout& u = d.components[1];
    const ComponentLayout& v = d.components[2];
    if (u.plane != v.plane && u.stepBytes == 1 && v.stepBytes == 1) return ChromaLayout::Planar;
    if (u.plane == v.plane && u.stepBytes == 2 && v.stepBytes == 2) return ChromaLayout::SemiPlanar;
    return ChromaLayout::None;
}

static_assert(chromaLayoutOf(describe(PixelFormat::YV12)) == ChromaLayout::Planar, "YV12 is planar");
static_assert(chromaLayoutOf(describe(PixelFormat::NV21)) == ChromaLayout::SemiPlanar, "NV21 has pairs");

}  // namespace wrp
