/*
 * Turns argv into an Options value and refuses what cannot be used. parseOptions splits the
 * arguments, looks up each option in the table of optionRules and runs its Apply function, which
 * parses the text with the helpers above the table and stores the result; optionTable exposes the
 * help half of the same table. Checks that need more than one option come later: targetOf demands
 * exactly one of mode and view, and checkParamsAgainstSource needs the source's size. Parameters
 * not given stay unset, so later code can tell a default from a choice.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "errors.h"

namespace wrp_cli {

// These names are also what parseFileType accepts, so changing one changes the command line.
const char* fileTypeName(FileType type) {
    switch (type) {
    case FileType::Png: return "png";
    case FileType::Jpeg: return "jpeg";
    case FileType::Y4m: return "y4m";
    case FileType::RawI420: return "i420";
    case FileType::RawNv12: return "nv12";
    }
    return "";
}

bool isRaw(FileType type) { return type == FileType::RawI420 || type == FileType::RawNv12; }

std::optional<FileType> fileTypeFromName(const std::string& path, Layout yuvLayout) {
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "shots.v2/clip" has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative char values, which bytes of UTF-8 names may be, hence the
    // cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return FileType::Png;
    if (extension == "jpg" || extension == "jpeg") return FileType::Jpeg;
    if (extension == "y4m") return FileType::Y4m;
    if (extension == "i420") return FileType::RawI420;
    if (extension == "nv12") return FileType::RawNv12;
    // This extension names no layout, so the caller's does: openSource and openSink pass the one
    // from --format.
    if (extension == "yuv") return yuvLayout == Layout::NV12 ? FileType::RawNv12 : FileType::RawI420;
    return std::nullopt;
}

namespace {

// In these four lists an entry's index is the number stored in the options, since parseName
// returns it, so reordering one changes what the library is told.
const std::vector<const char*> kViewKinds = {"flat", "equirect", "cylindrical"};  // WRPC_VIEW_* order
const std::vector<const char*> kLenses = {"equidistant", "equisolid", "orthographic", "stereographic", "kb"};
const std::vector<const char*> kMounts = {"forward", "ceiling", "floor"};
// Nearest must stay 0: runMaps refuses any other value.
const std::vector<const char*> kInterpolations = {"nearest", "bilinear"};

// An index outside the list, negative ones included, gives "?" rather than a read past the end.
const char* nameOf(const std::vector<const char*>& names, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : "?";
}

}  // namespace

const char* viewKindName(int32_t kind) { return nameOf(kViewKinds, kind); }
const char* lensName(int32_t lens) { return nameOf(kLenses, lens); }
const char* mountName(int32_t mount) { return nameOf(kMounts, mount); }
const char* interpolationName(int32_t interpolation) { return nameOf(kInterpolations, interpolation); }

namespace {

int32_t parseInt(const std::string& option, const std::string& text, int32_t min, int32_t max) {
    char* end = nullptr;
    // strtol sets errno but never clears it, so an old ERANGE would look like an overflow.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // *end catches trailing text, as in "12px"; an empty string leaves *end at zero too and needs
    // its own test.
    if (text.empty() || *end != '\0' || errno == ERANGE)
        failUsage(option + ": '" + text + "' is not a whole number");
    // The limits are int32_t, so past this test the cast from long loses nothing.
    if (value < min || value > max)
        failUsage(option + ": " + text + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
    return static_cast<int32_t>(value);
}

// A number in [min, max], read at the precision it is stored in: float32
// parameters straight from the text, so the tool passes on exactly what
// strtof gives.
template <typename Real>
Real parseReal(const std::string& option, const std::string& text, Real min, Real max) {
    char* end = nullptr;
    // Parsing a float through double would round twice, which can change the last bit.
    const Real value = sizeof(Real) == sizeof(float) ? static_cast<Real>(std::strtof(text.c_str(), &end))
                                                     : static_cast<Real>(std::strtod(text.c_str(), &end));
    // strtod accepts "nan" and "inf", and 1e999 overflows to infinity. NaN must be stopped here,
    // because both comparisons below would be false for it.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        failUsage(option + ": '" + text + "' is not a number");
    // The message shows the limits as int, so they should be whole numbers that fit one.
    if (value < min || value > max)
        failUsage(option + ": " + text + " is out of range (" + std::to_string(static_cast<int>(min)) + " to " +
                  std::to_string(static_cast<int>(max)) + ")");
    return value;
}

float parseFloat(const std::string& option, const std::string& text, float min, float max) {
    return parseReal(option, text, min, max);
}

// Fixes the type as double, so callers may pass integer limits such as 0 and kMaxSide; called
// directly, the template would deduce its type from them.
double parseNumber(const std::string& option, const std::string& text, double min, double max) {
    return parseReal(option, text, min, max);
}

std::pair<std::string, std::string> splitPair(const std::string& option, const std::string& text, char separator,
                                              const char* syntax) {
    const size_t at = text.find(separator);
    // Exactly one separator: "640x480" gives "640" and "480", while "1x2x3" is refused. An empty
    // half, as in "640x", gets through and is refused when it is parsed as a number.
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos)
        failUsage(option + ": '" + text + "' is not " + syntax);
    return {text.substr(0, at), text.substr(at + 1)};
}

// Comma-separated parts, `count` of them (or `alternative`, when not 0).
std::vector<std::string> splitList(const std::string& option, const std::string& text, size_t count,
                                   const char* syntax, size_t alternative = 0) {
    std::vector<std::string> parts;
    // Each comma ends a part, so "1,,3" has three parts with an empty middle, and an empty text
    // has one empty part; parseNumber and parseInt refuse the empty ones.
    for (size_t at = 0;;) {
        const size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // After this test callers may index parts without checks up to count, or up to alternative
    // once they have looked at the size.
    if (parts.size() != count && (alternative == 0 || parts.size() != alternative))
        failUsage(option + ": '" + text + "' is not " + syntax);
    return parts;
}

// A name of `names` (the index), else a refusal that lists them.
int32_t parseName(const std::string& option, const std::string& text, const std::vector<const char*>& names) {
    // The list for the message grows during the search, as in "flat, equirect or cylindrical"; a
    // match returns before it is used.
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (text == names[i]) return static_cast<int32_t>(i);
        list += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    failUsage(option + ": '" + text + "' is not " + list);
}

// --view: a view kind, or the view point of modes 12-14.
void applyView(Options& o, const std::string& n, const std::string& v) {
    // The first character decides: a letter means a kind, so "flat" fills viewKind, while "40,50"
    // fills the two percentages. The forms store separate fields, so giving --view in one form
    // leaves the other's value alone.
    if (!v.empty() && std::isalpha(static_cast<unsigned char>(v[0]))) {
        o.viewKind = parseName(n, v, kViewKinds);
        return;
    }
    const auto [x, y] = splitPair(n, v, ',', "flat, equirect, cylindrical or XPCT,YPCT");
    o.params.viewXPercent = parseFloat(n + " x", x, 0.0f, 100.0f);
    o.params.viewYPercent = parseFloat(n + " y", y, 0.0f, 100.0f);
}

Size parseSize(const std::string& option, const std::string& text, int32_t min, bool even) {
    const auto [w, h] = splitPair(option, text, 'x', "WxH");
    // Braces evaluate left to right, so a bad width is reported before a bad height.
    const Size size{parseInt(option + " width", w, min, kMaxSide), parseInt(option + " height", h, min, kMaxSide)};
    // Only --out-size asks for this; raw input may have odd sides.
    if (even && (size.width % 2 != 0 || size.height % 2 != 0))
        failUsage(option + ": " + text + " must be even in both directions (4:2:0 output)");
    return size;
}

Layout parseLayout(const std::string& option, const std::string& text) {
    if (text == "i420") return Layout::I420;
    if (text == "nv12") return Layout::NV12;
    failUsage(option + ": '" + text + "' is not i420 or nv12");
}

FileType parseFileType(const std::string& option, const std::string& text) {
    for (FileType type : {FileType::Png, FileType::Jpeg, FileType::Y4m, FileType::RawI420, FileType::RawNv12})
        if (text == fileTypeName(type)) return type;
    if (text == "jpg") return FileType::Jpeg;
    failUsage(option + ": '" + text + "' is not png, jpeg, y4m, i420 or nv12");
}

Range parseRange(const std::string& option, const std::string& text) {
    if (text == "limited") return Range::Limited;
    if (text == "full") return Range::Full;
    failUsage(option + ": '" + text + "' is not limited or full");
}

int32_t parseMode(const std::string& option, const std::string& text) {
    const int32_t mode = findMode(text);
    if (mode >= 0) return mode;
    // A text that starts like a number gets parseInt's message: "18" is out of range, "5x" is not
    // a whole number.
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        parseInt(option, text, 0, kModeCount - 1);  // refuses with the range
    failUsage(option + ": '" + text + "' is not a mode number or name (see wrp modes)");
}

using Apply = std::function<void(Options&, const std::string& option, const std::string& value)>;

// Pairs what the help prints with what parsing does, so an option is added in one place. Apply
// receives the option's long name for its messages.
struct OptionRule {
    OptionHelp help;
    Apply apply;
};

// Masks that say which commands an option belongs to. parseOptions does not consult them: an
// option may stand before the command, when the command is not known yet. kForViews has the same
// bits as kForCorrections but marks the options of camera views.
constexpr unsigned kForCorrections = kForCorrect | kForGallery | kForMaps;
constexpr unsigned kForTargets = kForCorrect | kForMaps;  // a mode or a view
constexpr unsigned kForViews = kForTargets | kForGallery;  // the lens, view and sampling of camera views

const std::vector<OptionRule>& optionRules() {
    // Built on the first call and kept until exit, so pointers from findRule stay valid. The order
    // here is also the order of optionTable.
    static const std::vector<OptionRule> rules = {
        {{"--mode", "-m", "N|NAME", "correction mode, 0-17 or its name (see wrp modes); correct needs it or --view KIND",
          kForTargets},
         [](Options& o, const std::string& n, const std::string& v) { o.mode = parseMode(n, v); }},
        {{"--out-size", "-o", "WxH", "output size, even, 2-16384 a side; default suits the mode's family "
                                     "(panoramas 2S x S/2, double panoramas 3S/2 x 3S/4 with S the source's "
                                     "shorter side, other modes the source's size)",
          kForTargets},
         [](Options& o, const std::string& n, const std::string& v) { o.outSize = parseSize(n, v, 2, true); }},
        {{"--view", "", "KIND|XPCT,YPCT", "a camera view, flat, equirect or cylindrical (instead of --mode); or "
                                          "the view point of modes 12-14, percent of the width from the left and "
                                          "of the height from the top, 0-100 each, default 40,50",
          kForCorrections},
         applyView},
        {{"--center", "-c", "X,Y", "fisheye circle's centre, source pixels inside the frame (pixel i covers i to "
                                   "i+1); default the frame's centre (W/2, H/2); modes 0-11 (whole pixels) and views",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             const auto [x, y] = splitPair(n, v, ',', "X,Y");
             // Both coordinates are set together; checkParamsAgainstSource tests centerX alone
             // before it reads centerY. The upper limit here is only the general one, as the
             // source's size is not known yet.
             o.params.centerX = parseNumber(n + " x", x, 0, kMaxSide);
             o.params.centerY = parseNumber(n + " y", y, 0, kMaxSide);
         }},
        {{"--radius", "-r", "R", "fisheye circle's radius, source pixels, above 0 up to 32767; default min(W, H)/2; "
                                 "modes 0-11 (whole pixels) and views",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.radius = parseNumber(n, v, 0, 32767);
             // parseNumber's limits are inclusive, so zero needs its own refusal.
             if (*o.params.radius <= 0) failUsage(n + ": " + v + " is not above 0");
         }},
        {{"--lens", "-l", "NAME", "the lens's projection: equidistant (default), equisolid, orthographic, "
                                  "stereographic or kb (OpenCV's fisheye model: --kb, --focal); views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) { o.params.lens = parseName(n, v, kLenses); }},
        {{"--lens-fov", "", "DEG", "field of view the image circle covers, degrees, above 0 below 360; default "
                                   "180; views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.lensFovDegrees = parseNumber(n, v, 0, 360);
         }},
        {{"--kb", "", "K1,K2,K3,K4", "Kannala-Brandt coefficients of --lens kb, as cv::fisheye gives them; "
                                     "default 0,0,0,0",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             // Exactly four parts or a refusal, so the loop never reads past the end.
             const auto parts = splitList(n, v, 4, "K1,K2,K3,K4");
             std::array<double, 4> k{};
             for (size_t i = 0; i < 4; ++i) k[i] = parseNumber(n, parts[i], -1e6, 1e6);
             o.params.kb = k;
         }},
        {{"--focal", "", "FX[,FY]", "focal lengths of --lens kb, pixels; default: the edge of --lens-fov on "
                                    "the circle. (Its principal point is --center: OpenCV's cx,cy plus 0.5.)",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             const auto parts = splitList(n, v, 1, "FX or FX,FY", 2);
             o.params.fx = parseNumber(n, parts[0], 0, 1e6);
             // A single value serves both axes: "500" gives fx = fy = 500, "500,510" sets them
             // apart.
             o.params.fy = parts.size() == 2 ? parseNumber(n, parts[1], 0, 1e6) : *o.params.fx;
         }},
        {{"--mount", "", "NAME", "how the lens is mounted: forward (default; angles from the lens axis), ceiling "
                                 "or floor (pitch 0 is the horizon); views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) { o.params.mount = parseName(n, v, kMounts); }},
        {{"--yaw", "", "DEG", "turn of the view to the right, degrees, -360 to 360; default 0; views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.yawDegrees = parseNumber(n, v, -360, 360);
         }},
        {{"--pitch", "", "DEG", "turn of the view up, degrees, -360 to 360; default 0; views", kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.pitchDegrees = parseNumber(n, v, -360, 360);
         }},
        {{"--roll", "", "DEG", "clockwise turn of the picture, degrees, -360 to 360; default 0; views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.rollDegrees = parseNumber(n, v, -360, 360);
         }},
        {{"--elevation", "", "DEG", "slides the output window up (or down, negative) without turning the view: "
                                    "the latitude of its centre row, degrees, -90 to 90; default 0; views. "
                                    "A ceiling camera's horizon panorama: --view equirect --mount ceiling "
                                    "--fov 360,80 --elevation -40",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.elevationDegrees = parseNumber(n, v, -90, 90);
         }},
        {{"--fov", "-f", "H[,V]", "the view's field of view, degrees, horizontal and vertical; default 90, and "
                                  "V from the output's aspect; views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             const auto parts = splitList(n, v, 1, "H or H,V", 2);
             o.params.hfovDegrees = parseNumber(n, parts[0], 0, 360);
             // Not set when only H is given, so that V can follow the output's aspect.
             if (parts.size() == 2) o.params.vfovDegrees = parseNumber(n, parts[1], 0, 360);
         }},
        {{"--interp", "-i", "NAME", "sampling: nearest (default) or bilinear; views", kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.interpolation = parseName(n, v, kInterpolations);
         }},
        {{"--fill", "", "Y,U,V", "colour of rays that miss the picture, 0-255 each; default black in the "
                                 "frames' levels (16,128,128 limited, 0,128,128 full); views",
          kForViews},
         [](Options& o, const std::string& n, const std::string& v) {
             const auto parts = splitList(n, v, 3, "Y,U,V");
             // The three values are set as a whole or not at all; unset leaves the default, which
             // depends on the frames' levels.
             o.params.fill = {parseInt(n, parts[0], 0, 255), parseInt(n, parts[1], 0, 255),
                              parseInt(n, parts[2], 0, 255)};
         }},
        {{"--radial-scale", "", "PCT", "depth of the panorama ring / strength of the radial correction, percent, "
                                       "0-100; default 20; modes 0-5, 9-11",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.radialScalePercent = parseInt(n, v, 0, 100);
         }},
        {{"--zoom", "-z", "PCT", "zoom, percent, 0-1000; default 50 in modes 9-11, else 95; all modes",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.params.zoomPercent = parseInt(n, v, 0, 1000); }},
        {{"--rotation", "", "R", "panorama rotation in units of 1/6.28 radian (a full turn is 39.5), 0-40; "
                                 "default 0; modes 0-5",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.params.rotation = parseInt(n, v, 0, 40); }},
        {{"--tilt", "-t", "DEG", "tilt, degrees, -360 to 360; default 0; modes 15-17", kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.tiltDegrees = parseFloat(n, v, -360.0f, 360.0f);
         }},
        {{"--pan", "-p", "DEG", "pan, degrees, -360 to 360; default 0; modes 15-17", kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             o.params.panDegrees = parseFloat(n, v, -360.0f, 360.0f);
         }},
        {{"--format", "", "i420|nv12", "layout of the frames the library corrects (its formats 1 and 3) and of "
                                       ".yuv files; default i420",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.layout = parseLayout(n, v); }},
        {{"--range", "", "limited|full", "video levels of the YUV frames, for the conversion to and from PNG and "
                                         "JPEG; default: a Y4M input's XCOLORRANGE tag, else limited for Y4M and "
                                         "raw input (ffmpeg's yuv420p), full for pictures",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.range = parseRange(n, v); }},
        {{"--size", "-s", "WxH", "size of raw input frames, 1-16384 a side; required for raw input (maps "
                                 "without IN: the source's size)",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.rawSize = parseSize(n, v, 1, false); }},
        {{"--in-type", "", "TYPE", "input type png|jpeg|y4m|i420|nv12, instead of the name's extension",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.inType = parseFileType(n, v); }},
        {{"--out-type", "", "TYPE", "output type png|jpeg|y4m|i420|nv12, instead of the name's extension "
                                    "(standard output: default y4m)",
          kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) { o.outType = parseFileType(n, v); }},
        {{"--quality", "", "Q", "JPEG output quality, 1-100; default 90", kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) { o.jpegQuality = parseInt(n, v, 1, 100); }},
        {{"--threads", "-j", "N", "threads, each correcting a band of output rows, 1-256; default one per core",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.threads = parseInt(n, v, 1, 256); }},
        {{"--library", "", "NAME", "wrp_camera (default) or wrp: a mode through the four functions of wrp.h, "
                                   "whose maps are the same",
          kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) {
             // parseName returns 0 for wrp_camera and 1 for wrp, so the flag is true only for wrp,
             // which targetOf accepts for modes alone.
             o.modeLibrary = parseName(n, v, {"wrp_camera", "wrp"}) == 1;
         }},
        {{"--xmap", "", "FILE", "maps: the 16-bit PGM of source columns for FFmpeg's remap filter", kForMaps},
         [](Options& o, const std::string&, const std::string& v) { o.xmapPath = v; }},
        {{"--ymap", "", "FILE", "maps: the 16-bit PGM of source rows", kForMaps},
         [](Options& o, const std::string&, const std::string& v) { o.ymapPath = v; }},
        {{"--quiet", "-q", "", "no progress line and no notes, only errors", kForCorrections},
         [](Options& o, const std::string&, const std::string&) { o.quiet = true; }},
        {{"--help", "-h", "", "this help (after a command: that command's)", kForEvery},
         [](Options& o, const std::string&, const std::string&) { o.help = true; }},
        {{"--version", "", "", "the tool's version", kForEvery},
         [](Options& o, const std::string&, const std::string&) { o.version = true; }},
    };
    return rules;
}

// Names must match in full; there are no abbreviations. The test of shortName keeps an option
// without a short form from matching an empty name.
const OptionRule* findRule(const std::string& name) {
    for (const OptionRule& rule : optionRules())
        if (name == rule.help.name || (*rule.help.shortName && name == rule.help.shortName)) return &rule;
    return nullptr;
}

// A lone "-" is a plain argument, since it stands for standard input or output.
bool isOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg != "-"; }

}  // namespace

const std::vector<OptionHelp>& optionTable() {
    // Copied from the rules once, on the first call, so the returned reference stays valid.
    static const std::vector<OptionHelp> table = [] {
        std::vector<OptionHelp> helps;
        for (const OptionRule& rule : optionRules()) helps.push_back(rule.help);
        return helps;
    }();
    return table;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || !isOption(arg)) {
            // The first plain argument is the command and later ones are its arguments, so "wrp
            // --quiet correct in.png" and "wrp correct in.png --quiet" parse alike.
            if (options.command.empty())
                options.command = arg;
            else
                options.arguments.push_back(arg);
            continue;
        }
        // After a bare "--" everything is a plain argument, which lets a file name start with a
        // dash.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=VALUE; a short option takes its value from the next argument.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // Without "=" equals is npos and the whole argument is the name. Only the first "="
        // splits, so "--xmap=a=b.pgm" has the value "a=b.pgm".
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = findRule(name);
        if (!rule) failUsage("unknown option " + name + " (see wrp --help)");
        // The help text steers parsing here: an option whose value syntax is empty is a flag and
        // takes no value.
        const bool isFlag = !*rule->help.value;
        // The next argument is taken whatever it starts with, so "--elevation -40" works.
        // "--zoom=" passes an empty value on, which is left to the Apply function to judge.
        std::string value;
        if (isFlag && equals != std::string::npos)
            failUsage(name + " takes no value");
        else if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (!isFlag && i + 1 < argc)
            value = argv[++i];
        else if (!isFlag)
            failUsage(name + " needs a value (" + rule->help.value + ")");
        // The long name is passed even for "-z", so messages speak of --zoom. A repeated option
        // runs again and overwrites: "--zoom 50 --zoom 80" leaves 80.
        rule->apply(options, rule->help.name, value);
    }
    return options;
}

Target targetOf(const Options& options) {
    // This test and the next leave exactly one of mode and viewKind set. The index into kViewKinds
    // is in range because parseName produced it.
    if (options.mode && options.viewKind) failUsage("--mode and --view " + std::string(kViewKinds[static_cast<size_t>(*options.viewKind)]) +
                                                    " exclude each other: a mode or a camera view");
    if (!options.mode && !options.viewKind)
        failUsage(options.command + " needs --mode N|NAME (0-17, see wrp modes) or --view flat|equirect|cylindrical");
    if (options.modeLibrary && !options.mode) failUsage("--library wrp serves the modes only");
    Target target;
    target.mode = options.mode;
    // Assigned only for a view; code tells the two apart by whether target.mode is set, as
    // checkParamsAgainstSource does.
    if (options.viewKind) target.viewKind = *options.viewKind;
    return target;
}

int threadCount(const Options& options) {
    if (options.threads > 0) return options.threads;
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 thread; a
    // machine reporting 384 gets 256, the same ceiling as --threads.
    return std::max(1, std::min(256, static_cast<int>(std::thread::hardware_concurrency())));
}

namespace {

std::string numberText(double value) {
    char text[32];
    // %g drops trailing zeros, so messages show 960 and 960.5 where std::to_string would give
    // 960.000000. Its six significant digits fit the buffer.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void checkParamsAgainstSource(const CorrectionParams& params, Size source, const Target& target) {
    const std::string center =
        params.centerX ? numberText(*params.centerX) + "," + numberText(*params.centerY) : std::string();
    // Pixels cover 0 up to but not including the width, so 1919.5 lies inside a source 1920 wide
    // and 1920 does not. Negative values need no test, as the parser of --center refuses them.
    if (params.centerX && (*params.centerX >= source.width || *params.centerY >= source.height))
        failUsage("--center: " + center + " lies outside the " + std::to_string(source.width) + "x" +
                  std::to_string(source.height) + " source");
    // Camera views take fractions, so the remaining tests concern the modes only.
    if (!target.mode) return;
    // An unset value passes, as its default is not the user's to correct; 960.5 fails because its
    // floor is 960.
    const auto whole = [](const std::optional<double>& v) { return !v || *v == std::floor(*v); };
    if (!whole(params.centerX) || !whole(params.centerY))
        failUsage("--center: " + center + ": the modes take whole pixels");
    if (!whole(params.radius)) failUsage("--radius: " + numberText(*params.radius) + ": the modes take whole pixels");
}

}  // namespace wrp_cli
