// The pixel-format table: the maps' chroma layout is derived from a row, and
// only shapes the 4:2:0 map rule can address get one.
#include <gtest/gtest.h>

#include "core/pixel_format.h"

namespace {

using wrp::ChromaLayout;
using wrp::ColorFamily;
using wrp::ComponentLayout;
using wrp::PixelFormatDescriptor;

PixelFormatDescriptor row(ColorFamily family, uint8_t planes, uint8_t bytes, uint8_t shiftX, uint8_t shiftY,
                          ComponentLayout a, ComponentLayout b, ComponentLayout c) {
    const auto bits = static_cast<uint8_t>(8 * bytes);
    return {wrp::PixelFormat::I420, family, planes, 3, bytes, bits, 0, shiftX, shiftY, {a, b, c}};
}

// Rows as the formats still to come would read: none may be taken for the
// maps of 4:2:0 frames of one byte per sample.
TEST(PixelFormat, ShapesTheMapRuleCannotAddressHaveNoChromaLayout) {
    const auto yuv = ColorFamily::Yuv, rgb = ColorFamily::Rgb;
    const struct {
        const char* name;
        PixelFormatDescriptor row;
        ChromaLayout layout;
    } cases[] = {
        {"4:2:0 planes", row(yuv, 3, 1, 1, 1, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}), ChromaLayout::Planar},
        {"4:2:0 planes V first", row(yuv, 3, 1, 1, 1, {0, 0, 1}, {2, 0, 1}, {1, 0, 1}), ChromaLayout::Planar},
        {"4:2:0 pairs", row(yuv, 2, 1, 1, 1, {0, 0, 1}, {1, 0, 2}, {1, 1, 2}), ChromaLayout::SemiPlanar},
        {"4:2:0 pairs V first", row(yuv, 2, 1, 1, 1, {0, 0, 1}, {1, 1, 2}, {1, 0, 2}),
         ChromaLayout::SemiPlanar},
        {"4:2:2 planes", row(yuv, 3, 1, 1, 0, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}), ChromaLayout::None},
        {"4:2:2 pairs", row(yuv, 2, 1, 1, 0, {0, 0, 1}, {1, 0, 2}, {1, 1, 2}), ChromaLayout::None},
        {"4:4:4 planes", row(yuv, 3, 1, 0, 0, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}), ChromaLayout::None},
        {"4:2:2 packed Y0 U Y1 V", row(yuv, 1, 1, 1, 0, {0, 0, 2}, {0, 1, 4}, {0, 3, 4}), ChromaLayout::None},
        {"4:2:0 planes of words", row(yuv, 3, 2, 1, 1, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}), ChromaLayout::None},
        {"4:2:0 pairs of words", row(yuv, 2, 2, 1, 1, {0, 0, 2}, {1, 0, 4}, {1, 2, 4}), ChromaLayout::None},
        {"packed RGB", row(rgb, 1, 1, 0, 0, {0, 0, 3}, {0, 1, 3}, {0, 2, 3}), ChromaLayout::None},
    };
    for (const auto& c : cases) EXPECT_EQ(wrp::chromaLayoutOf(c.row), c.layout) << c.name;
}

}  // namespace
