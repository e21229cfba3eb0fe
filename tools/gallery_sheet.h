// The gallery's contact sheets: a header (the source picture and lines of
// text), then rows of panels, each labelled, scaled to fit, and captioned
// with the options of wrp correct that reproduce it; a refused panel gray
// with the refusal.
#pragma once

#include <string>
#include <vector>

#include "gallery_panels.h"
#include "label.h"
#include "raster.h"

namespace wrp_cli {

class SheetPainter {
public:
    // Finds the fonts (a ToolError without them).
    SheetPainter();

    RgbImage paint(const std::string& heading, const std::vector<std::string>& lines, const Picture& source,
                   const RgbImage& sourcePicture, const std::vector<Row>& rows);

private:
    void label(RgbImage& sheet, int32_t x, int32_t y, int32_t width, const std::string& title,
               const std::string& variant, const std::string& size);
    std::vector<std::string> wrap(const std::vector<std::string>& words, int32_t width);
    void refused(RgbImage& sheet, int32_t x, int32_t y, Size box, int32_t status);

    Font bold_, regular_;
};

}  // namespace wrp_cli
