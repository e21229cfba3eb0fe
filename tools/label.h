// Text for the contact sheet, drawn with FreeType from a TrueType font file
// (DejaVu Sans from Debian's fonts-dejavu-core unless WRP_FONT names another).
#pragma once

#include <string>

#include "raster.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace wrp_cli {

class Font {
public:
    // The first readable font of WRP_FONT and the usual DejaVu paths; a
    // ToolError that says what to install when there is none.
    static std::string findFile(bool bold);

    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Width in pixels of `text` (UTF-8) at `pixels` em size.
    int32_t measure(const std::string& text, int32_t pixels);
    // Draws `text` with its baseline at y, starting at x, blended over the image.
    void draw(RgbImage& image, int32_t x, int32_t baseline, const std::string& text, int32_t pixels, Rgb colour);

private:
    // Runs `glyph` on every glyph of the text with its pen position; returns the width.
    template <typename GlyphFn>
    int32_t layOut(const std::string& text, int32_t pixels, GlyphFn glyph);
    ::FT_LibraryRec_* library_ = nullptr;
    ::FT_FaceRec_* face_ = nullptr;
};

}  // namespace wrp_cli
