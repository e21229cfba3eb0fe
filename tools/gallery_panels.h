// The gallery's panels: the pictures it reads, what each panel corrects,
// and the rows of the two sheets. The parameters of each panel are chosen to
// show what its mode or view is for, on a camera on a ceiling with north at
// the top of the picture, as the bundled samples are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corrector.h"
#include "frame.h"
#include "media.h"
#include "raster.h"

namespace wrp_cli {

constexpr int32_t kPanelsPerRow = 3;

// A picture the gallery reads: IN or one of the LENS=FILE arguments.
struct Picture {
    std::string name;
    std::optional<int32_t> lens;  // the lens it was taken with, when given
    Size size;
    Range range = Range::Full;
    YuvFrame frame;
};

// One panel: what it corrects and how it is shown.
struct Shot {
    std::string file;  // the panel's own PNG
    std::string title, variant;
    size_t picture = 0;  // index into the pictures
    Target target;
    CorrectionParams params;
    Size size;
    int32_t enlarge = 1;  // shown this many times as large (crops that show the sampling)
    std::string note;     // under the options: what the panel does not take from them, or ""
};

struct Panel {
    Shot shot;
    int32_t status = WRPC_OK;  // the library's answer to the configuration
    RgbImage picture;           // the corrected picture; empty when refused
};

using Row = std::vector<Panel>;

// "640×480", for labels.
std::string sizeText(Size size);

// The fisheye circle of a picture, source pixels.
struct Circle {
    double centerX, centerY, radius;
};

// The circle `params` give (--center, --radius, or those --circle auto
// found), else the library's default: centred, touching the shorter sides.
Circle circleOf(const CorrectionParams& params, Size source);

// The eighteen modes, three panels a row, a panorama in a row of its own.
// The perspective modes (12-17) take the frame's inscribed ellipse for the
// circle: the points their panels aim at are placed on `circle`.
std::vector<Row> modeRows(Size source, const Circle& circle);
// The camera views: a row of `lensPictures` through the same aim, then
// flat, equirect, cylindrical, the horizon panorama and nearest beside
// bilinear sampling, of picture `views`.
std::vector<Row> viewRows(const std::vector<Picture>& pictures, const std::vector<size_t>& lensPictures,
                          size_t views);

}  // namespace wrp_cli
