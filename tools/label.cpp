/*
 * Turns a UTF-8 string into antialiased pixels in an RgbImage. findFile picks a font path, the
 * constructor opens it, and measure and draw both go through layOut, which walks the code points,
 * keeps the pen position and hands each rendered glyph to a callback. Both calls set the size on
 * the shared face_, so one Font serves one caller at a time.
 */
#include "label.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "errors.h"

namespace wrp_cli {

namespace {

// Code points of a UTF-8 string (the labels' own text, so well formed).
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The mask strips the length bits: for "é", bytes C3 A9, extra is 1, C3 & 3F leaves 3, and
        // 3 << 6 | 29 gives E9.
        char32_t code = lead & (0x7F >> extra);
        for (int n = 0; n < extra && i < text.size(); ++n, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(code);
    }
    return out;
}

}  // namespace

std::string Font::findFile(bool bold) {
    std::vector<std::string> candidates;
    // WRP_FONT comes first for bold text too; if it is unreadable, the DejaVu files are still
    // tried.
    if (const char* chosen = std::getenv("WRP_FONT")) candidates.push_back(chosen);
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    if (bold) candidates.push_back(dejavu + "DejaVuSans-Bold.ttf");
    candidates.push_back(dejavu + "DejaVuSans.ttf");
    for (const std::string& path : candidates)
        if (access(path.c_str(), R_OK) == 0) return path;
    failInput("no font for the contact sheet labels: install fonts-dejavu-core (apt-get install "
              "fonts-dejavu-core) or set WRP_FONT to a .ttf file");
}

Font::Font(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) failInput("FreeType could not start");
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        // failInput throws, and a constructor that throws gets no destructor call, so the library
        // is released here.
        FT_Done_FreeType(library_);
        failInput("cannot load the font " + path);
    }
}

Font::~Font() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

template <typename GlyphFn>
int32_t Font::layOut(const std::string& text, int32_t pixels, GlyphFn glyph) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    int32_t pen = 0;
    FT_UInt previous = 0;
    for (char32_t code : decodeUtf8(text)) {
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        // Index 0 is the missing glyph, so neither it nor the start of the text takes part in
        // kerning. Distances are in 1/64 pixel, hence the shifts by 6.
        if (previous && index && FT_HAS_KERNING(face_)) {
            FT_Vector kerning;
            FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += static_cast<int32_t>(kerning.x >> 6);
        }
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) continue;
        glyph(face_->glyph, pen);
        pen += static_cast<int32_t>(face_->glyph->advance.x >> 6);
        previous = index;
    }
    return pen;
}

int32_t Font::measure(const std::string& text, int32_t pixels) {
    return layOut(text, pixels, [](FT_GlyphSlot, int32_t) {});
}

void Font::draw(RgbImage& image, int32_t x, int32_t baseline, const std::string& text, int32_t pixels, Rgb colour) {
    layOut(text, pixels, [&](FT_GlyphSlot slot, int32_t pen) {
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t left = x + pen + slot->bitmap_left, top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int32_t px = left + static_cast<int32_t>(col), py = top + static_cast<int32_t>(row);
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                const int alpha = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                uint8_t* p = image.at(px, py);
                const uint8_t ink[3] = {colour.r, colour.g, colour.b};
                // Rounded blend by coverage: ink 0 over 200 at alpha 128 gives (200 * 127 + 127) /
                // 255 = 100; alpha 0 leaves exactly the old value and alpha 255 exactly the ink.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((ink[c] * alpha + p[c] * (255 - alpha) + 127) / 255);
            }
    });
}

}  // namespace wrp_cli
