/*
 * Turns the command line into an Options value and checks which options go together. One list of
 * rules drives it: addTableOptions makes rules from the front ends' parameter table, optionRules
 * adds the tool's own, and optionTable hands the same entries to the help. parseOptions finds the
 * rule of each argument and runs its apply function, which parses the text and stores the result.
 * Text that does not parse ends in failUsage, which does not return. targetOf and
 * checkParamsAgainstSource run after parsing, since they need the full set of options or the size
 * of the source.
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
#include "wrp_frontend.h"

namespace wrp_cli {

// These words are also what parseFileType accepts, so changing one changes the values of --in-type
// and --out-type as well as the messages.
const char* fileTypeName(FileType type) {
    switch (type) {
    case FileType::Png: return "png";
    case FileType::Jpeg: return "jpeg";
    case FileType::Y4m: return "y4m";
    case FileType::RawI420: return "i420";
    case FileType::RawNv12: return "nv12";
    case FileType::Raw: return "raw";
    }
    return "";
}

bool isRaw(FileType type) {
    return type == FileType::RawI420 || type == FileType::RawNv12 || type == FileType::Raw;
}

// The format argument counts for Raw alone: RawNv12 and RawI420 fix their own, and Raw without a
// format falls back to I420.
int32_t rawFormat(FileType type, std::optional<int32_t> yuvFormat) {
    if (type == FileType::RawNv12) return WRPC_FORMAT_NV12;
    if (type == FileType::Raw && yuvFormat) return *yuvFormat;
    return WRPC_FORMAT_I420;
}

std::optional<FileType> fileTypeFromName(const std::string& path, std::optional<int32_t> yuvFormat) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder: "clips.v2/take" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return FileType::Png;
    if (extension == "jpg" || extension == "jpeg") return FileType::Jpeg;
    if (extension == "y4m") return FileType::Y4m;
    if (extension == "i420") return FileType::RawI420;
    if (extension == "nv12") return FileType::RawNv12;
    if (extension == "yuv") {
        // A .yuv name says nothing about the layout, so the format decides: none or I420 gives
        // RawI420, NV12 gives RawNv12, and another one gives Raw, which keeps that format.
        if (!yuvFormat || *yuvFormat == WRPC_FORMAT_I420) return FileType::RawI420;
        return *yuvFormat == WRPC_FORMAT_NV12 ? FileType::RawNv12 : FileType::Raw;
    }
    return std::nullopt;
}

namespace {

// Replaces a null name by "?", so that callers can build a std::string from the result.
const char* nameOr(int32_t table, int32_t value) {
    const char* name = WRPF_NameOf(table, value);
    return name ? name : "?";
}

std::string numberText(double value) {
    char text[32];
    // The %g form drops trailing zeros and keeps six significant digits: 40 prints as "40", not
    // "40.000000".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

const char* viewKindName(int32_t kind) { return nameOr(WRPF_NAMES_VIEW, kind); }
const char* lensName(int32_t lens) { return nameOr(WRPF_NAMES_LENS, lens); }
const char* mountName(int32_t mount) { return nameOr(WRPF_NAMES_MOUNT, mount); }
const char* interpolationName(int32_t interpolation) { return nameOr(WRPF_NAMES_INTERPOLATION, interpolation); }

namespace {

// Parses a whole decimal number within min and max, both included, or refuses it with the option's
// name.
int32_t parseInt(const std::string& option, const std::string& text, int32_t min, int32_t max) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, because strtol leaves end at the terminator there just as
    // after a good number. The test on end refuses "12px", and ERANGE a number too long for long.
    if (text.empty() || *end != '\0' || errno == ERANGE)
        failUsage(option + ": '" + text + "' is not a whole number");
    // Compared as long, before the cast, so a value beyond int32 is refused instead of wrapped.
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
    // Going through strtod and then narrowing would round twice and could give a neighbouring
    // float, so the float version calls strtof on the text itself.
    const Real value = sizeof(Real) == sizeof(float) ? static_cast<Real>(std::strtof(text.c_str(), &end))
                                                     : static_cast<Real>(std::strtod(text.c_str(), &end));
    // The isfinite test refuses "nan" and "inf", which strtod accepts, and numbers too large for
    // the type, which come back as infinity. NaN would also pass the range test below, as its
    // comparisons are false.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        failUsage(option + ": '" + text + "' is not a number");
    if (value < min || value > max)
        failUsage(option + ": " + text + " is out of range (" + numberText(min) + " to " + numberText(max) + ")");
    return value;
}

float parseFloat(const std::string& option, const std::string& text, float min, float max) {
    return parseReal(option, text, min, max);
}

double parseNumber(const std::string& option, const std::string& text, double min, double max) {
    return parseReal(option, text, min, max);
}

std::pair<std::string, std::string> splitPair(const std::string& option, const std::string& text, char separator,
                                              const char* syntax) {
    // Exactly one separator is required: "640x480" splits into "640" and "480", while "640" and
    // "640x480x2" are refused. Either half may be empty; the caller's number parser refuses that.
    const size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos)
        failUsage(option + ": '" + text + "' is not " + syntax);
    return {text.substr(0, at), text.substr(at + 1)};
}

// Comma-separated parts, `count` of them (or `alternative`, when not 0).
std::vector<std::string> splitList(const std::string& option, const std::string& text, size_t count,
                                   const char* syntax, size_t alternative = 0) {
    std::vector<std::string> parts;
    // Empty parts are kept, so "1,,2" counts as three parts and its middle one is refused later as
    // a number, instead of the values closing up.
    for (size_t at = 0;;) {
        const size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (parts.size() != count && (alternative == 0 || parts.size() != alternative))
        failUsage(option + ": '" + text + "' is not " + syntax);
    return parts;
}

// A name of `names` (the index), else a refusal that lists them.
int32_t parseName(const std::string& option, const std::string& text, const std::vector<const char*>& names) {
    // The list for the message is built while searching, and reads like "a, b or c". It is used
    // only when no name matched.
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (text == names[i]) return static_cast<int32_t>(i);
        list += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    failUsage(option + ": '" + text + "' is not " + list);
}

// "flat, equirect or cylindrical": the names of a table.
std::string nameList(int32_t table, const char* last = " or ") {
    // With three names this gives "a, b or c"; `last` replaces the word before the final name.
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(table, &count);
    std::string list;
    for (int32_t i = 0; i < count; ++i) list += std::string(i == 0 ? "" : i + 1 == count ? last : ", ") + names[i].name;
    return list;
}

// Decides which message a bad mode gets: "99" or "-3" goes to parseInt and is reported as out of
// range, "foo" as neither a number nor a name.
bool looksNumeric(const std::string& text) {
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+' ||
                             text[0] == '.');
}

// One value of a table row, checked against the row's range. Values the
// library keeps as float32 are read as float32, so that the tool passes on
// exactly what strtof gives.
double parseValue(const WRPFParameter& p, const std::string& option, const std::string& text) {
    // Names are tried before numbers, and a choice takes a number just where its row carries
    // WRPF_NUMBERS_TOO. The result is a double for every row type; callers cast it back for
    // choices.
    if (p.type == WRPF_CHOICE) {
        int32_t value = 0;
        if (WRPF_ValueOf(p.names, text.c_str(), &value)) return value;
        if (p.flags & WRPF_NUMBERS_TOO) {
            if (looksNumeric(text)) return parseInt(option, text, static_cast<int32_t>(p.min), static_cast<int32_t>(p.max));
            failUsage(option + ": '" + text + "' is not a mode number or name (see wrp modes)");
        }
        failUsage(option + ": '" + text + "' is not " + nameList(p.names));
    }
    if (p.type == WRPF_INTEGER) return parseInt(option, text, static_cast<int32_t>(p.min), static_cast<int32_t>(p.max));
    // A value counts as float32 when the row's mode field is a float that belongs to a record. Its
    // limits are narrowed too, so a text equal to a limit compares equal.
    const bool float32 = p.modeField.type == WRPF_FIELD_FLOAT && p.modeField.record != WRPF_RECORD_NONE;
    const double value = float32 ? parseFloat(option, text, static_cast<float>(p.min), static_cast<float>(p.max))
                                 : parseNumber(option, text, p.min, p.max);
    // The range test before this one includes the minimum; rows with this flag exclude it, so a
    // row with minimum 0 refuses "0" here.
    if ((p.flags & WRPF_ABOVE_MIN) && value <= p.min) failUsage(option + ": " + text + " is not above " + numberText(p.min));
    return value;
}

// The values of a table row: `count` of them, or at least `required`.
std::vector<double> parseValues(const WRPFParameter& p, const std::string& option, const std::string& text) {
    // A list must have either `count` parts or exactly `required` parts, nothing in between: with
    // a count of 3 and 1 required, two parts are refused.
    const std::string syntax = p.valueWord;
    // A row with one value is not split, so a stray comma stays in the text and is refused by the
    // value's own parser.
    std::vector<std::string> parts = p.count == 1 ? std::vector<std::string>{text}
                                                  : splitList(option, text, static_cast<size_t>(p.count),
                                                              syntax.c_str(), static_cast<size_t>(p.required));
    if (p.count > 1 && parts.size() < static_cast<size_t>(p.required)) failUsage(option + ": '" + text + "' is not " + syntax);
    std::vector<double> values;
    for (size_t i = 0; i < parts.size(); ++i) {
        // "--center x": the coordinate of a point, named.
        const bool point = p.count == 2 && p.required == 2 && p.type == WRPF_REAL;
        values.push_back(parseValue(p, point ? option + (i == 0 ? " x" : " y") : option, parts[i]));
    }
    return values;
}

// Both sides are checked on their own, so the message names the width or the height. The upper
// limit is kMaxSide; the lower one and the even rule depend on the option, so 641x480 is fine for
// raw input but refused as an output size.
Size parseSize(const std::string& option, const std::string& text, int32_t min, bool even) {
    const auto [w, h] = splitPair(option, text, 'x', "WxH");
    const Size size{parseInt(option + " width", w, min, kMaxSide), parseInt(option + " height", h, min, kMaxSide)};
    if (even && (size.width % 2 != 0 || size.height % 2 != 0))
        failUsage(option + ": " + text + " must be even in both directions (4:2:0 output)");
    return size;
}

int32_t parseFormat(const std::string& option, const std::string& text) {
    int32_t format = 0;
    // Formats are taken by name alone. On a miss the whole table is listed, so the message follows
    // the table as it grows.
    if (WRPF_ValueOf(WRPF_NAMES_FORMAT, text.c_str(), &format)) return format;
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(WRPF_NAMES_FORMAT, &count);
    std::string list;
    for (int32_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + names[i].name;
    failUsage(option + ": '" + text + "' is not a format (" + list + ")");
}

FileType parseFileType(const std::string& option, const std::string& text) {
    // Goes through the names of fileTypeName, and adds "jpg" as a second spelling of jpeg.
    for (FileType type : {FileType::Png, FileType::Jpeg, FileType::Y4m, FileType::RawI420, FileType::RawNv12,
                          FileType::Raw})
        if (text == fileTypeName(type)) return type;
    if (text == "jpg") return FileType::Jpeg;
    failUsage(option + ": '" + text + "' is not png, jpeg, y4m, i420, nv12 or raw");
}

// "4000000", "4000k", "4M": bits per second.
int64_t parseBitrate(const std::string& option, const std::string& text) {
    // The suffix is removed and the rest read as a real number, so "4000k" and "4M" both give
    // 4000000 and "1.5M" gives 1500000. A lone "k" leaves an empty text, which is refused.
    std::string digits = text;
    int64_t scale = 1;
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) scale = 1000;
    if (!digits.empty() && (digits.back() == 'm' || digits.back() == 'M')) scale = 1000000;
    if (scale != 1) digits.pop_back();
    // The limit applies before scaling. The largest result is 1e12 times 1000000, or 1e18, which
    // still fits in int64.
    const double value = parseNumber(option, digits, 1, 1e12);
    return static_cast<int64_t>(value * static_cast<double>(scale));
}

Range parseRange(const std::string& option, const std::string& text) {
    if (text == "limited") return Range::Limited;
    if (text == "full") return Range::Full;
    failUsage(option + ": '" + text + "' is not limited or full");
}

using Apply = std::function<void(Options&, const std::string& option, const std::string& value)>;

// One option: how it is matched, what the help shows and what it does. The text pointers in `help`
// must point into this rule's own strings once the list is complete; optionRules sets them.
struct OptionRule {
    std::string name;      // "--zoom"
    std::string helpText;  // what help.help points at
    OptionHelp help;
    // Gets the option's long name for messages, and the value text, which is empty for a flag.
    Apply apply;
    int32_t switchNames = -1;  // a choice that names true: alone, not followed by one of its names, it is true
};

constexpr unsigned kForCorrections = kForCorrect | kForGallery | kForMaps | kForPoint | kForBatch;
constexpr unsigned kForTargets = kForCorrect | kForMaps | kForPoint | kForBatch;  // a mode or a view
constexpr unsigned kForFiles = kForCorrect | kForBatch;                           // the commands that write files

// The tool's short names and its own words for some rows of the table.
struct ToolWords {
    const char* name;       // the row
    const char* shortName;  // "-c", or empty
    const char* note;       // added to the row's help, or empty
    const char* defaultText;  // instead of the row's, or null
};

// Looked up by row name. A row that is missing here still becomes an option, without a short name
// or a note; an entry whose name matches no row has no effect.
const ToolWords kToolWords[] = {
    {"mode", "-m", "correct needs it or --view KIND", nullptr},
    {"view", "", "--view XPCT,YPCT is the older spelling of --view-point",
     "none (correct and maps need it or --mode)"},
    {"center", "-c", "inside the frame", nullptr},
    {"circle", "", "given: --center and --radius; auto: as wrp detect finds it in the first frames of IN "
                   "(whole pixels for the modes)", nullptr},
    {"radius", "-r", "", nullptr},
    {"zoom", "-z", "", nullptr},
    {"tilt", "-t", "", nullptr},
    {"pan", "-p", "", nullptr},
    {"lens", "-l", "", nullptr},
    {"elevation", "", "a ceiling camera's horizon panorama: --view equirect --mount ceiling --fov 360,80 "
                      "--elevation -40", nullptr},
    {"fov", "-f", "", nullptr},
    {"interp", "-i", "", nullptr},
    {"fill", "", "", "black in the frames' levels (16,128,128 limited, 0,128,128 full)"},
};

// Null means that the table row has no extra words, and callers check for it.
const ToolWords* toolWords(const char* name) {
    for (const ToolWords& words : kToolWords)
        if (std::strcmp(words.name, name) == 0) return &words;
    return nullptr;
}

// The help of a table row: meaning, range, default and readers.
std::string rowHelp(const WRPFParameter& p, const ToolWords* words) {
    // One buffer serves both table calls below; each result is appended to the help before the
    // next call overwrites it.
    char text[160];
    std::string help = p.help;
    if (p.type == WRPF_CHOICE) {
        if (!(p.flags & WRPF_NUMBERS_TOO)) help += ": " + nameList(p.names);
    } else {
        WRPF_RangeText(&p, text, sizeof text);
        help += std::string(", ") + text + (p.count > 1 && p.type != WRPF_REAL ? " each" : "");
    }
    if (words && *words->note) help += std::string("; ") + words->note;
    // Comparing the default with itself is false only for NaN, which marks no default. So a target
    // row without one shows nothing, while other rows show their default text.
    if (!(p.flags & WRPF_TARGET) || p.defaults[0] == p.defaults[0])
        help += std::string("; default ") + (words && words->defaultText ? words->defaultText : p.defaultText);
    if (!(p.flags & WRPF_TARGET)) {
        WRPF_ReadersText(&p, text, sizeof text);
        help += std::string("; ") + text;
        // Marks real-valued rows that the modes store as int32. checkParamsAgainstSource refuses
        // fractions in such rows when a mode reads them.
        if (p.type == WRPF_REAL && p.modeField.type == WRPF_FIELD_INT32 && p.modes) help += " (whole pixels in modes)";
    }
    return help;
}

// The rows of the parameter table as options; "mode" and "view" choose the
// target, the others set a correction parameter.
void addTableOptions(std::vector<OptionRule>& rules) {
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        // The apply functions below keep a reference to this row, and the rules live until the
        // program ends, so the table has to live as long.
        const WRPFParameter& p = rows[i];
        const ToolWords* words = toolWords(p.name);
        OptionRule rule;
        rule.name = std::string("--") + p.name;
        // The name and the help text stay null here, because the rule is still going to move;
        // optionRules fills them in at the end.
        rule.help = {nullptr, words ? words->shortName : "", p.valueWord, nullptr,
                     (p.flags & WRPF_TARGET) ? kForTargets : kForCorrections};
        rule.helpText = rowHelp(p, words);
        int32_t truth = 0;
        // A choice that has a "true" among its names can be written without a value. The value
        // found in truth is not used; parseOptions supplies the word "true" instead.
        if (p.type == WRPF_CHOICE && WRPF_ValueOf(p.names, "true", &truth)) {
            rule.switchNames = p.names;
            rule.helpText += std::string("; ") + rule.name + " alone: true";
        }
        if (std::strcmp(p.name, "mode") == 0) {
            rule.apply = [&p](Options& o, const std::string& n, const std::string& v) {
                o.mode = static_cast<int32_t>(parseValue(p, n, v));
            };
        } else if (std::strcmp(p.name, "view") == 0) {
            // The old spelling of --view-point: --view XPCT,YPCT.
            rule.apply = [&p](Options& o, const std::string& n, const std::string& v) {
                // View kinds begin with a letter, so a value that begins with anything else, such
                // as "50,40" or "-10,5", is taken as a point. An empty value goes on to the name
                // lookup.
                if (!v.empty() && !std::isalpha(static_cast<unsigned char>(v[0]))) {
                    // The row of view-point supplies the ranges and the place to store the values,
                    // while messages still name the option as the user wrote it, --view.
                    const WRPFParameter& point = CorrectionParams::row("view-point");
                    o.params.set(point, parseValues(point, n, v));
                    return;
                }
                o.viewKind = static_cast<int32_t>(parseValue(p, n, v));
            };
        } else {
            rule.apply = [&p](Options& o, const std::string& n, const std::string& v) {
                o.params.set(p, parseValues(p, n, v));
            };
        }
        rules.push_back(std::move(rule));
    }
}

// The tool's own options, beside those of the table.
OptionRule toolRule(OptionHelp help, Apply apply) {
    OptionRule rule;
    rule.name = help.name;
    rule.helpText = help.help;
    rule.help = help;
    rule.apply = std::move(apply);
    return rule;
}

// The list is built on the first call and kept until the program ends, so references and text
// pointers taken from it stay good. Table rows come first, which is also their order in
// optionTable.
const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules = [] {
        std::vector<OptionRule> all;
        addTableOptions(all);
        const std::vector<std::pair<OptionHelp, Apply>> own = {
        {{"--out-size", "-o", "WxH", "output size, even, 2-16384 a side; default suits the mode's family "
                                     "(panoramas 2S x S/2, double panoramas 3S/2 x 3S/4 with S the source's "
                                     "shorter side, other modes the source's size)",
          kForTargets},
         [](Options& o, const std::string& n, const std::string& v) { o.outSize = parseSize(n, v, 2, true); }},
        {{"--format", "", "NAME", "format of the frames the library corrects and of .yuv files (i420, nv12, "
                                  "nv16, i422, i444, yuy2, uyvy, p010, i420-10, rgb, bgr, rgba, gray, gray16, ...); default "
                                  "the input's own (a picture's RGB or grey, a Y4M's colour space, i420 for raw "
                                  "frames); the modes correct i420 or nv12",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             o.format = parseFormat(n, v);
             // The layout is derived from the format at once, so the two cannot disagree when
             // --format is repeated.
             o.layout = layoutOfFormat(*o.format);
         }},
        {{"--range", "", "limited|full", "video levels of the YUV frames, for the conversion to and from PNG and "
                                         "JPEG; default: a Y4M input's XCOLORRANGE tag, else limited for Y4M and "
                                         "raw input (ffmpeg's yuv420p), full for pictures",
          kForCorrections | kForDetect},
         [](Options& o, const std::string& n, const std::string& v) { o.range = parseRange(n, v); }},
        {{"--size", "-s", "WxH", "size of raw input frames, 1-16384 a side; required for raw input (maps "
                                 "without IN: the source's size)",
          kForCorrections | kForDetect},
         [](Options& o, const std::string& n, const std::string& v) { o.rawSize = parseSize(n, v, 1, false); }},
        {{"--in-type", "", "TYPE", "input type png|jpeg|y4m|i420|nv12, instead of the name's extension",
          kForCorrections | kForDetect},
         [](Options& o, const std::string& n, const std::string& v) { o.inType = parseFileType(n, v); }},
        {{"--out-type", "", "TYPE", "output type png|jpeg|y4m|i420|nv12, instead of the name's extension "
                                    "(standard output: default y4m)",
          kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) { o.outType = parseFileType(n, v); }},
        {{"--quality", "", "Q", "JPEG output quality, 1-100; default 90", kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) { o.jpegQuality = parseInt(n, v, 1, 100); }},
        {{"--codec", "", "NAME", "video files: the encoder (libx264, libx265, mpeg4, ffv1, ...); default H.264 "
                                 "by libx264 where the container holds it, else the container's own",
          kForFiles},
         [](Options& o, const std::string&, const std::string& v) { o.videoCodec = v; }},
        {{"--crf", "", "Q", "video files: the encoder's constant quality (libx264: 0-51, lower is better); "
                            "default the encoder's",
          kForFiles},
         [](Options& o, const std::string& n, const std::string& v) { o.crf = parseNumber(n, v, 0, 63); }},
        {{"--bitrate", "", "BITS", "video files: the encoder's bit rate per second (4000000, 4000k, 4M); "
                                   "default the encoder's",
          kForFiles},
         [](Options& o, const std::string& n, const std::string& v) { o.bitrate = parseBitrate(n, v); }},
        {{"--preset", "", "NAME", "video files: the encoder's speed preset (libx264: ultrafast ... veryslow); "
                                  "default the encoder's",
          kForFiles},
         [](Options& o, const std::string&, const std::string& v) { o.preset = v; }},
        {{"--out-dir", "", "DIR", "batch: the folder the corrected files go to, under their own names; required",
          kForBatch},
         [](Options& o, const std::string&, const std::string& v) { o.outDir = v; }},
        {{"--jobs", "", "N", "batch: files corrected at once, 1-256; default 1", kForBatch},
         [](Options& o, const std::string& n, const std::string& v) { o.jobs = parseInt(n, v, 1, 256); }},
        {{"--threads", "-j", "N", "threads, each correcting a band of output rows, 1-256; default one per core",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) { o.threads = parseInt(n, v, 1, 256); }},
        {{"--library", "", "NAME", "wrp_camera (default) or wrp: a mode through the four functions of wrp.h, "
                                   "whose maps are the same",
          kForCorrect},
         [](Options& o, const std::string& n, const std::string& v) {
             // Index 1 is "wrp", so naming the default library again turns an earlier --library
             // wrp off.
             o.modeLibrary = parseName(n, v, {"wrp_camera", "wrp"}) == 1;
         }},
        {{"--calibration", "", "FILE", "the lens of a calibration file: a camera chain or camera YAML "
                                       "(pinhole, omni, ds, eucm), OpenCV FileStorage YAML/XML with a fisheye K and "
                                       "D, a calibration JSON (kb4, ds, eucm, ucm) or a ROS camera_info (equidistant); "
                                       "fitted to the source's size",
          kForCorrections},
         [](Options& o, const std::string&, const std::string& v) { o.calibrationPath = v; }},
        {{"--camera", "", "NAME", "the camera of a --calibration file with several: cam0 (default), cam1, ...",
          kForCorrections},
         [](Options& o, const std::string&, const std::string& v) { o.camera = v; }},
        {{"--layout", "", "NAME", "several views in one output: 2x2 (90 degrees of yaw apart), 1x2, 2x1, 1+3 (a "
                                  "panorama above three views), double-panorama; the view options give the first",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             int32_t layout = 0;
             // The number is kept in params.layout even for "none"; targetOf treats that value the
             // same as no --layout at all.
             if (!WRPF_ValueOf(WRPF_NAMES_LAYOUT, v.c_str(), &layout))
                 failUsage(n + ": '" + v + "' is not a layout (none, 2x2, 1x2, 2x1, 1+3, double-panorama)");
             o.params.layout = layout;
         }},
        {{"--views", "", "FILE|LIST", "several views in one output, a line each of key=value words (x, y, width, "
                                      "height, kind, mount, interpolation, yaw, pitch, roll, hfov, vfov, elevation; "
                                      "the view options fill the rest): from FILE, or a LIST with '=' in it, views "
                                      "between ';'",
          kForCorrections},
         [](Options& o, const std::string& n, const std::string& v) {
             // Each view is made of key=value words, so an equals sign marks a list. A file whose
             // name contains one is therefore not opened.
             if (v.find('=') != std::string::npos) {
                 o.params.views = v;
                 return;
             }
             std::FILE* file = std::fopen(v.c_str(), "rb");
             // The reason comes from errno, so it has to be read before another library call can
             // change it.
             if (file == nullptr) failInput(n + ": cannot read " + v + ": " + std::strerror(errno));
             std::string text;
             char buffer[4096];
             for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
             std::fclose(file);
             o.params.views = text;
         }},
        {{"--from", "", "WHAT", "point: what the input lines are: source, output (pixels) or ray (x y z)",
          kForPoint},
         [](Options& o, const std::string&, const std::string& v) { o.pointFrom = v; }},
        {{"--to", "", "WHAT", "point: what to write: ray, source, output (pixels) or aim (yaw pitch, degrees)",
          kForPoint},
         [](Options& o, const std::string&, const std::string& v) { o.pointTo = v; }},
        {{"--xmap", "", "FILE", "maps: the 16-bit PGM of source columns for FFmpeg's remap filter", kForMaps},
         [](Options& o, const std::string&, const std::string& v) { o.xmapPath = v; }},
        {{"--ymap", "", "FILE", "maps: the 16-bit PGM of source rows", kForMaps},
         [](Options& o, const std::string&, const std::string& v) { o.ymapPath = v; }},
        {{"--quiet", "-q", "", "no progress line and no notes, only errors", kForCorrections | kForDetect},
         [](Options& o, const std::string&, const std::string&) { o.quiet = true; }},
        {{"--no-fsync", "", "", "replace outputs without waiting for the disk (by default a file reaches the "
                                "disk before its name, so a power loss leaves the old or the whole new one)",
          kForCorrections},
         [](Options& o, const std::string&, const std::string&) { o.noFsync = true; }},
        {{"--help", "-h", "", "this help (after a command: that command's)", kForEvery},
         [](Options& o, const std::string&, const std::string&) { o.help = true; }},
        {{"--version", "", "", "the tool's version", kForEvery},
         [](Options& o, const std::string&, const std::string&) { o.version = true; }},
        };
        for (const auto& [help, apply] : own) all.push_back(toolRule(help, apply));
        // Stable strings for the help table.
        for (OptionRule& rule : all) {
            // Only now is the vector complete. Taken earlier, these pointers could dangle: growing
            // the vector moves the rules, and a short string keeps its characters inside the
            // object that moves. Returning the vector leaves its elements where they are.
            rule.help.name = rule.name.c_str();
            rule.help.help = rule.helpText.c_str();
        }
        return all;
    }();
    return rules;
}

const OptionRule* findRule(const std::string& name) {
    // Matches the whole long or short name; abbreviations such as --thr are unknown options. The
    // empty short name of a rule is left out of the comparison.
    for (const OptionRule& rule : optionRules())
        if (name == rule.help.name || (*rule.help.shortName && name == rule.help.shortName)) return &rule;
    return nullptr;
}

// A lone "-" stands for standard input or output and is an ordinary argument. Something like "-5"
// counts as an option here, so a file of that name has to follow "--".
bool isOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg != "-"; }

}  // namespace

const std::vector<OptionHelp>& optionTable() {
    // Copies the entries but not their texts, which still belong to the rules; that works because
    // optionRules keeps them for the whole run.
    static const std::vector<OptionHelp> table = [] {
        std::vector<OptionHelp> helps;
        for (const OptionRule& rule : optionRules()) helps.push_back(rule.help);
        return helps;
    }();
    return table;
}

// Works through the arguments from left to right, storing values as it goes. Which options may be
// combined is left to targetOf and the commands, so the order in which they are given does not
// matter there.
Options parseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || !isOption(arg)) {
            // The first word that is not an option is the command, so options may stand before it.
            // Whether the command exists is not checked here.
            if (options.command.empty())
                options.command = arg;
            else
                options.arguments.push_back(arg);
            continue;
        }
        // Tested before the rule lookup, which would report "--" as an unknown option.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=VALUE; a short option takes its value from the next argument.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // Only the first equals sign splits: "--views=x=0" gives the name --views and the value
        // "x=0". Without one, substr takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = findRule(name);
        if (!rule) failUsage("unknown option " + name + " (see wrp --help)");
        int32_t named = 0;
        // Decides whether an on/off choice stands without a value. It does when the next argument
        // is absent or is not one of its names; that argument is then left for the next round, so
        // a file name after the option is not swallowed.
        const bool alone = rule->switchNames >= 0 && equals == std::string::npos &&
                           (i + 1 >= argc || !WRPF_ValueOf(rule->switchNames, argv[i + 1], &named));
        // An empty value word in the help is what makes an option a flag.
        const bool isFlag = !*rule->help.value;
        std::string value;
        if (alone)
            value = "true";
        else if (isFlag && equals != std::string::npos)
            failUsage(name + " takes no value");
        else if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (!isFlag && i + 1 < argc)
            value = argv[++i];
        else if (!isFlag)
            failUsage(name + " needs a value (" + rule->help.value + ")");
        // The long name is passed on, so messages for -z speak of --zoom.
        rule->apply(options, rule->help.name, value);
        // Records the option under its long name, in the order given: "-z 2" becomes "--zoom=2". A
        // repeated option is recorded each time.
        options.given.emplace_back(rule->help.name, isFlag ? std::string(rule->help.name)
                                                           : std::string(rule->help.name) + "=" + value);
    }
    if (options.camera && !options.calibrationPath) failUsage("--camera names a camera of --calibration FILE");
    // The file is read after the loop because --camera may come after --calibration, and both are
    // needed to pick the lens.
    if (options.calibrationPath) {
        WRPFCalibration calibration;
        char message[512] = "";
        if (WRPF_ReadCalibration(options.calibrationPath->c_str(), options.camera ? options.camera->c_str() : nullptr,
                                 &calibration, message, sizeof message) != WRPF_CALIBRATION_OK)
            failInput(std::string("--calibration: ") + message);
        options.params.calibration = calibration;
    }
    return options;
}

// Refuses combinations that contradict each other, then reduces the rest to a mode or a view kind.
// It does not look at the source, so a wrong combination can be reported before any file is
// opened.
Target targetOf(const Options& options) {
    if (options.mode && options.viewKind) failUsage("--mode and --view " + std::string(viewKindName(*options.viewKind)) +
                                                    " exclude each other: a mode or a camera view");
    // Both --layout and --views count as a layout, but "--layout none" does not, so it still needs
    // a mode or a view.
    const bool layout = options.params.layout.value_or(WRPF_LAYOUT_NONE) != WRPF_LAYOUT_NONE || options.params.views;
    if (layout && options.mode) failUsage("--layout and --views take camera views, not --mode");
    if (options.params.layout.value_or(WRPF_LAYOUT_NONE) != WRPF_LAYOUT_NONE && options.params.views)
        failUsage("--layout and --views exclude each other: a named layout or a list of views");
    if (!options.mode && !options.viewKind && !layout)
        failUsage(options.command + " needs --mode N|NAME (0-17, see wrp modes) or --view flat|equirect|cylindrical");
    if (options.modeLibrary && !options.mode) failUsage("--library wrp serves the modes only");
    Target target;
    target.mode = options.mode;
    // With a layout alone no kind was given, and the target keeps its default one.
    if (options.viewKind) target.viewKind = *options.viewKind;
    return target;
}

int threadCount(const Options& options) {
    // Zero means that --threads was not given, as the option itself starts at 1.
    if (options.threads > 0) return options.threads;
    // hardware_concurrency may return 0 when it cannot tell, which becomes one thread. The upper
    // limit is the same 256 that --threads has.
    return std::max(1, std::min(256, static_cast<int>(std::thread::hardware_concurrency())));
}

// Checks what the parser could not: the table's ranges do not know the size of the source. Call it
// once that size is known and the target is settled.
void checkParamsAgainstSource(const CorrectionParams& params, Size source, const Target& target) {
    const std::string center = params.given("center")
                                   ? numberText(params.value("center", 0)) + "," + numberText(params.value("center", 1))
                                   : std::string();
    // Valid positions end below the size: for a source 640 wide, 639 passes and 640 is refused.
    // Only the upper side is tested here, as the lower limit belongs to the row's range.
    if (params.given("center") && (params.value("center", 0) >= source.width || params.value("center", 1) >= source.height))
        failUsage("--center: " + center + " lies outside the " + std::to_string(source.width) + "x" +
                  std::to_string(source.height) + " source");
    // The whole-pixel rule below applies to the modes; views may keep a fractional circle.
    if (!target.mode) return;
    // The modes keep the circle in whole pixels.
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        // Narrows the rows to those where a fraction would be lost: real on the command line,
        // int32 in the mode's own fields, and read by this mode. The -1 stands for no view.
        if (p.type != WRPF_REAL || p.modeField.type != WRPF_FIELD_INT32 || !WRPF_Reads(&p, *target.mode, -1)) continue;
        std::string given;
        bool whole = true;
        for (int32_t j = 0; j < p.count; ++j) {
            const double v = params.value(p.name, j);
            // A value that was not given comes back as NaN. It must be skipped, since NaN never
            // equals its own floor and would be reported as a fraction.
            if (std::isnan(v)) continue;
            given += (given.empty() ? "" : ",") + numberText(v);
            // All values of the row are collected before refusing, so the message shows the option
            // as given: a center of 320.5,240 is refused with both numbers.
            whole = whole && v == std::floor(v);
        }
        if (!whole) failUsage(std::string("--") + p.name + ": " + given + ": the modes take whole pixels");
    }
}

}  // namespace wrp_cli
