// wrp gallery IN OUTDIR [LENS=FILE...]: two labelled contact sheets of the
// first frame of IN, and every panel as a PNG of its own.
//
// contact-sheet.png shows the eighteen modes, each at parameters that show
// what its family is for (a panorama ring as deep as the walls, the radial
// correction as a perspective view of the floor, each perspective mode aimed
// at something of its own); views-sheet.png shows camera views: a flat view
// of each LENS=FILE (or of IN) at the same aim, flat, equirectangular and
// cylindrical views, a horizon panorama of a ceiling camera, and nearest
// beside bilinear sampling, enlarged. The views come from the first
// LENS=FILE, or from IN read as --lens. The aims suit a camera on a ceiling
// with north at the top of the picture, as the bundled samples are.
//
// Under each panel are the options of `wrp correct` that reproduce it. The
// correction options given to the gallery apply to every panel of IN, over
// the panel's own. A panel the library refuses is gray, with the refusal.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "band_threads.h"
#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "image_io.h"
#include "label.h"
#include "media.h"
#include "signals.h"
#include "streams.h"
#include "yuv.h"

namespace wrp_cli {

namespace {

// Contact sheet geometry, pixels.
constexpr int32_t kColumns = 3;
constexpr int32_t kPanelWidth = 400;  // of a row of three
constexpr int32_t kMargin = 24;
constexpr int32_t kGap = 16;
constexpr int32_t kInnerWidth = kColumns * kPanelWidth + (kColumns - 1) * kGap;
constexpr int32_t kLabelHeight = 34;
constexpr int32_t kLabelPixels = 19;
constexpr int32_t kSmallPixels = 15;
constexpr int32_t kCaptionPixels = 13;
constexpr int32_t kCaptionLine = 18;
constexpr Rgb kBackground{28, 28, 30}, kInk{240, 240, 240}, kDim{150, 150, 155}, kCaptionInk{175, 200, 175};
constexpr Rgb kRefusedFill{62, 62, 66}, kRefusedInk{205, 205, 210};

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
};

struct Panel {
    Shot shot;
    int32_t status = WRPC_OK;  // the library's answer to the configuration
    RgbImage picture;           // the corrected picture; empty when refused
};

using Row = std::vector<Panel>;

std::string sizeText(Size size) { return std::to_string(size.width) + "\u00d7" + std::to_string(size.height); }
std::string sizeOption(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The options of `wrp correct` for a shot, one word group ("--tilt 40")
// each; those its target does not read are left out.
std::vector<std::string> optionWords(const Shot& shot) {
    std::vector<std::string> words;
    if (shot.target.mode)
        words.push_back("--mode " + std::to_string(*shot.target.mode));
    else
        words.push_back(std::string("--view ") + viewKindName(shot.target.viewKind));
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        if ((p.flags & WRPF_TARGET) || !WRPF_IsGiven(&shot.params.values(), &p) ||
            !WRPF_Reads(&p, shot.target.mode.value_or(-1), shot.target.viewKind))
            continue;
        std::string values;
        for (int32_t j = 0; j < p.count; ++j) {
            const double v = shot.params.value(p.name, j);
            if (std::isnan(v)) break;
            const char* name = p.type == WRPF_CHOICE ? WRPF_NameOf(p.names, static_cast<int32_t>(v)) : nullptr;
            values += (j ? "," : "") + (name ? std::string(name) : number(v));
        }
        words.push_back(std::string("--") + p.name + " " + values);
    }
    words.push_back("--out-size " + sizeOption(shot.size));
    return words;
}

int32_t even(int64_t value) { return std::max(2, static_cast<int32_t>(value) & ~1); }

// ---- the panels ---------------------------------------------------------------

// Each mode at parameters that show its family at its best; modes that give
// identical maps share them.
std::vector<Shot> modeShots(Size source) {
    const int32_t shorter = std::min(source.width, source.height);
    std::vector<Shot> shots;
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        Shot shot;
        shot.file = modeFileStem(mode) + ".png";
        shot.title = std::to_string(mode) + "  " + WRPF_ModeFamily(mode);
        shot.variant = *WRPF_ModeVariant(mode) ? std::string(" \u00b7 ") + WRPF_ModeVariant(mode) : "";
        shot.target.mode = mode;
        shot.size = defaultOutputSize(mode, source);
        CorrectionParams& p = shot.params;
        if (mode <= 5) {
            // A ring as deep as the walls, its rows about as dense as its columns.
            p.set("radial-scale", {40});
            shot.size = mode <= 2 ? Size{even(2 * shorter), even(shorter / 3)}
                                  : Size{even(3 * shorter / 2), even(shorter / 2)};
        } else if (mode >= 9 && mode <= 11) {
            // The whole strength on a wide angle: a perspective view of what lies below the lens.
            p.set("radial-scale", {100});
            p.set("zoom", {150});
        }
        switch (mode) {
        case 12: p.set("view-point", {50, 24}); break;                     // the exit, upright
        case 13: p.set("view-point", {91, 50}), p.set("zoom", {85}); break;  // the window
        case 14: p.set("view-point", {36, 64}), p.set("zoom", {70}); break;  // the pallet
        case 15: p.set("tilt", {-25}), p.set("pan", {-30}), p.set("zoom", {70}); break;  // the north-west floor
        case 16: p.set("tilt", {52}), p.set("zoom", {85}); break;  // the exit door
        case 17: p.set("tilt", {45}), p.set("zoom", {70}); break;  // the shelves, from above
        default: break;
        }
        shots.push_back(std::move(shot));
    }
    return shots;
}

Shot viewShot(const std::string& file, const std::string& title, size_t picture, int32_t kind, Size size) {
    Shot shot;
    shot.file = file;
    shot.title = title;
    shot.picture = picture;
    shot.target.viewKind = kind;
    shot.size = size;
    return shot;
}

// The camera views. `lensPictures` are the pictures of the lens row,
// `views` the one of the other rows.
std::vector<Row> viewRows(const std::vector<Picture>& pictures, const std::vector<size_t>& lensPictures,
                          size_t views) {
    constexpr int32_t kCeiling = WRPC_MOUNT_CEILING;
    std::vector<Row> rows(4);
    const auto add = [&](size_t row, Shot shot) {
        if (const auto lens = pictures[shot.picture].lens) shot.params.set("lens", {static_cast<double>(*lens)});
        rows[row].push_back(Panel{std::move(shot), WRPC_OK, {}});
    };
    for (size_t picture : lensPictures) {  // the same aim, the exit door, through every lens
        const char* lens = lensName(pictures[picture].lens.value_or(WRPC_LENS_EQUIDISTANT));
        Shot shot = viewShot(std::string("view-lens-") + lens + ".png", lens, picture, WRPC_VIEW_FLAT, {640, 480});
        shot.params.set("mount", {kCeiling});
        shot.params.set("pitch", {-36});
        add(0, std::move(shot));
    }
    Shot flat = viewShot("view-flat.png", "flat", views, WRPC_VIEW_FLAT, {640, 480});
    flat.variant = " \u00b7 toward the window";
    flat.params.set("mount", {kCeiling});
    flat.params.set("yaw", {90});
    flat.params.set("elevation", {-37});  // a shifted window: the walls' verticals stay upright
    add(1, std::move(flat));
    Shot equirect = viewShot("view-equirect.png", "equirect", views, WRPC_VIEW_EQUIRECT, {640, 640});
    equirect.variant = " \u00b7 the lens's field";
    equirect.params.set("fov", {180, 180});
    add(1, std::move(equirect));
    // Ceiling views slid below the horizon (the lens sees nothing above it)
    // rather than pitched, which would tilt the verticals.
    Shot cylinder = viewShot("view-cylindrical.png", "cylindrical", views, WRPC_VIEW_CYLINDRICAL, {640, 480});
    cylinder.variant = " \u00b7 half a turn";
    cylinder.params.set("mount", {kCeiling});
    cylinder.params.set("yaw", {180});
    cylinder.params.set("fov", {180, 80});
    cylinder.params.set("elevation", {-40});
    add(1, std::move(cylinder));
    // Six pixels a degree both ways, from the horizon (the top row) to the
    // nadir: the window slid down by half its height, the sphere not turned.
    Shot horizon = viewShot("view-horizon.png", "horizon panorama", views, WRPC_VIEW_EQUIRECT, {2160, 540});
    horizon.variant = " \u00b7 ceiling mount, a full turn";
    horizon.params.set("mount", {kCeiling});
    horizon.params.set("fov", {360, 90});
    horizon.params.set("elevation", {-45});
    add(2, std::move(horizon));
    for (int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR}) {  // the exit sign, close
        const std::string name = interpolationName(interpolation);
        Shot crop = viewShot("view-" + name + ".png", name, views, WRPC_VIEW_FLAT, {200, 150});
        crop.variant = " \u00b7 shown 3\u00d7";
        crop.enlarge = 3;
        crop.params.set("mount", {kCeiling});
        crop.params.set("pitch", {-9});
        crop.params.set("fov", {14});
        crop.params.set("interp", {static_cast<double>(interpolation)});
        add(3, std::move(crop));
    }
    return rows;
}

// ---- the sheets -------------------------------------------------------------

int32_t panelWidth(size_t panelsInRow) {
    const int32_t n = static_cast<int32_t>(std::max<size_t>(panelsInRow, 1));
    return (kInnerWidth - (n - 1) * kGap) / n;
}

// The size a picture of `size` takes in a panel `width` wide: fitted into a
// square, or `enlarge` times its size when that fits.
Size fitPanel(Size size, int32_t width, int32_t enlarge = 1) {
    const Size big{size.width * enlarge, size.height * enlarge};
    if (big.width <= width && big.height <= width) return big;
    Size fit{width, std::max(1, static_cast<int32_t>(int64_t{width} * size.height / size.width))};
    if (fit.height > width) fit = {std::max(1, static_cast<int32_t>(int64_t{width} * size.width / size.height)), width};
    return fit;
}

RgbImage thumbnail(const RgbImage& picture, Size fit) { return resizeArea(picture, fit.width, fit.height); }

class SheetPainter {
public:
    SheetPainter() : bold_(Font::findFile(true)), regular_(Font::findFile(false)) {}

    // A sheet: the header (a picture and lines of text), then the rows.
    RgbImage paint(const std::string& heading, const std::vector<std::string>& lines, const Picture& source,
                   const RgbImage& sourcePicture, const std::vector<Row>& rows) {
        const Size sourceFit = fitPanel(source.size, kPanelWidth);
        std::vector<std::vector<std::vector<std::string>>> captions(rows.size());
        std::vector<int32_t> rowHeights;
        for (size_t r = 0; r < rows.size(); ++r) {
            const int32_t width = panelWidth(rows[r].size());
            int32_t tallest = 0, captionLines = 0;
            for (const Panel& panel : rows[r]) {
                tallest = std::max(tallest, fitPanel(panel.shot.size, width, panel.shot.enlarge).height);
                captions[r].push_back(wrap(optionWords(panel.shot), width));
                captionLines = std::max(captionLines, static_cast<int32_t>(captions[r].back().size()));
            }
            rowHeights.push_back(kLabelHeight + tallest + 6 + captionLines * kCaptionLine);
        }
        const int32_t headerHeight = kLabelHeight + sourceFit.height;
        int32_t height = kMargin + headerHeight;
        for (int32_t h : rowHeights) height += kGap + h;
        RgbImage sheet(2 * kMargin + kInnerWidth, height + kMargin, kBackground);

        label(sheet, kMargin, kMargin, kPanelWidth, "source", "", sizeText(source.size));
        blit(sheet, thumbnail(sourcePicture, sourceFit), kMargin, kMargin + kLabelHeight);
        const int32_t textX = kMargin + kPanelWidth + kGap + 8;
        int32_t y = kMargin + kLabelHeight + 30;
        bold_.draw(sheet, textX, y, heading, 34, kInk);
        y += 18;
        for (const std::string& line : lines) regular_.draw(sheet, textX, y += 30, line, kLabelPixels, kDim);

        y = kMargin + headerHeight;
        for (size_t r = 0; r < rows.size(); ++r) {
            y += kGap;
            const int32_t width = panelWidth(rows[r].size());
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const Panel& panel = rows[r][i];
                const int32_t x = kMargin + static_cast<int32_t>(i) * (width + kGap);
                label(sheet, x, y, width, panel.shot.title, panel.shot.variant, sizeText(panel.shot.size));
                const Size fit = fitPanel(panel.shot.size, width, panel.shot.enlarge);
                const int32_t left = x + (width - fit.width) / 2;
                if (panel.status == WRPC_OK)
                    blit(sheet, thumbnail(panel.picture, fit), left, y + kLabelHeight);
                else
                    refused(sheet, left, y + kLabelHeight, fit, panel.status);
                int32_t baseline = y + kLabelHeight + fit.height + 6 + kCaptionLine - 5;
                for (const std::string& line : captions[r][i]) {
                    regular_.draw(sheet, x, baseline, line, kCaptionPixels, kCaptionInk);
                    baseline += kCaptionLine;
                }
            }
            y += rowHeights[r];
        }
        return sheet;
    }

private:
    // The label band above a panel: the title on the left, then the variant,
    // the size on the right.
    void label(RgbImage& sheet, int32_t x, int32_t y, int32_t width, const std::string& title,
               const std::string& variant, const std::string& size) {
        const int32_t baseline = y + kLabelHeight - 10;
        const int32_t sizeWidth = regular_.measure(size, kSmallPixels);
        int32_t pixels = kLabelPixels;  // smaller type for the few labels that would not fit
        while (pixels > 11 && bold_.measure(title, pixels) + regular_.measure(variant, pixels) + sizeWidth + 8 > width)
            --pixels;
        bold_.draw(sheet, x, baseline, title, pixels, kInk);
        regular_.draw(sheet, x + bold_.measure(title, pixels), baseline, variant, pixels, kDim);
        regular_.draw(sheet, x + width - sizeWidth, baseline, size, kSmallPixels, kDim);
    }

    // Word groups in lines no wider than `width`.
    std::vector<std::string> wrap(const std::vector<std::string>& words, int32_t width) {
        std::vector<std::string> lines;
        for (const std::string& word : words) {
            if (!lines.empty() && regular_.measure(lines.back() + " " + word, kCaptionPixels) <= width)
                lines.back() += " " + word;
            else
                lines.push_back(word);
        }
        return lines;
    }

    void refused(RgbImage& sheet, int32_t x, int32_t y, Size box, int32_t status) {
        fillRect(sheet, x, y, box.width, box.height, kRefusedFill);
        const std::string title = "refused";
        const std::string code = statusText(status);
        const std::string reason = code.substr(0, code.find(" ("));
        const int32_t middle = y + box.height / 2;
        bold_.draw(sheet, x + (box.width - bold_.measure(title, 24)) / 2, middle, title, 24, kRefusedInk);
        regular_.draw(sheet, x + (box.width - regular_.measure(reason, kSmallPixels)) / 2, middle + 24, reason,
                      kSmallPixels, kRefusedInk);
    }

    Font bold_, regular_;
};

// ---- the command --------------------------------------------------------------

Picture readPicture(const std::string& path, std::optional<int32_t> lens, const Options& options) {
    const auto source = openSource(path, options);
    Picture picture{source->name(), lens, source->size(), source->range(), {}};
    if (!source->next(picture.frame)) failInput(source->name() + " holds no frame");
    return picture;
}

// LENS=FILE: a picture taken with that lens.
std::pair<int32_t, std::string> lensArgument(const std::string& argument) {
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    for (int32_t lens = WRPC_LENS_EQUIDISTANT; lens <= WRPC_LENS_STEREOGRAPHIC; ++lens)
        if (equals != std::string::npos && name == lensName(lens)) return {lens, argument.substr(equals + 1)};
    failUsage("gallery: '" + argument +
              "' is not LENS=FILE with LENS equidistant, equisolid, orthographic or stereographic");
}

// The LENS=FILE arguments after IN and OUTDIR, each lens once.
std::vector<std::pair<int32_t, std::string>> lensFiles(const Options& options) {
    std::vector<std::pair<int32_t, std::string>> files;
    for (size_t i = 2; i < options.arguments.size(); ++i) {
        files.push_back(lensArgument(options.arguments[i]));
        for (size_t j = 0; j + 1 < files.size(); ++j)
            if (files[j].first == files.back().first)
                failUsage(std::string("gallery: two pictures of the ") + lensName(files.back().first) + " lens");
    }
    return files;
}

bool isWide(Size size) { return size.width >= 4 * size.height; }

// Three panels a row, one family each; a panorama has a row of its own, or
// it would be a sliver.
std::vector<Row> modeRows(Size source) {
    std::vector<Row> rows;
    for (Shot& shot : modeShots(source)) {
        if (rows.empty() || rows.back().size() == kColumns || isWide(shot.size) ||
            isWide(rows.back().back().shot.size))
            rows.emplace_back();
        rows.back().push_back(Panel{std::move(shot), WRPC_OK, {}});
    }
    return rows;
}

// Corrects one panel's picture, or records the refusal; says so on
// standard error with the command that makes the same picture.
void correctPanel(Corrector& corrector, Panel& panel, Picture& picture, const Options& options,
                  const OutputFolder& folder) {
    const Shot& shot = panel.shot;
    panel.status = corrector.configure(shot.target, withBlackFill(shot.params, picture.range), picture.size,
                                       shot.size, options.layout);
    std::string line = folder.finalPath(shot.file);
    if (panel.status == WRPC_OK) {
        YuvFrame output(shot.size.width, shot.size.height, options.layout);
        corrector.correct(picture.frame, output);
        panel.picture = yuvToRgb(output, picture.range);
    } else {
        const std::string code = statusText(panel.status);
        line += " refused (" + code.substr(0, code.find(" (")) + "), gray on the sheet,";
    }
    line += " = wrp correct " + picture.name + " OUT.png";
    for (const std::string& words : optionWords(shot)) line += " " + words;
    if (!options.quiet) std::fprintf(stderr, "wrp: %s\n", line.c_str());
}

// Encoding is most of the gallery's time: the pictures are encoded on
// `threads` threads, each taking every threads-th picture.
std::vector<std::vector<uint8_t>> encodePngs(const std::vector<const RgbImage*>& pictures, int threads) {
    std::vector<std::vector<uint8_t>> files(pictures.size());
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    wrp_frontend::BandThreads bands(threads);
    bands.run([&](int band) {
        try {
            for (size_t i = static_cast<size_t>(band); i < pictures.size(); i += static_cast<size_t>(threads))
                files[i] = encodePng(*pictures[i]);
        } catch (...) {
            failures[static_cast<size_t>(band)] = std::current_exception();
        }
        return 0;
    });
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    return files;
}

}  // namespace

int runGallery(const Options& options) {
    if (options.arguments.size() < 2) expectArguments(options, 2, "IN OUTDIR [LENS=FILE...] [options]");
    if (options.mode || options.viewKind || options.outSize || options.outType)
        failUsage("gallery shows every mode and view at the size that suits it; --mode, --view KIND, --out-size "
                  "and --out-type do not apply");
    SheetPainter painter;  // finds the fonts before any work
    const auto lenses = lensFiles(options);

    std::vector<Picture> pictures;
    const std::optional<int32_t> inLens = options.params.given("lens")
                                           ? std::optional<int32_t>(static_cast<int32_t>(options.params.value("lens")))
                                           : std::nullopt;
    pictures.push_back(readPicture(options.arguments[0], inLens, options));
    Target modeTarget;
    modeTarget.mode = 0;
    checkParamsAgainstSource(options.params, pictures[0].size, modeTarget);
    std::vector<size_t> lensPictures;
    for (const auto& [lens, path] : lenses) {
        lensPictures.push_back(pictures.size());
        pictures.push_back(readPicture(path, lens, options));
    }
    if (lensPictures.empty()) lensPictures.push_back(0);
    const size_t views = lenses.empty() ? 0 : lensPictures[0];

    std::vector<Row> modeSheetRows = modeRows(pictures[0].size);
    std::vector<Row> viewSheetRows = viewRows(pictures, lensPictures, views);

    // The user's options apply to the panels of IN, over each panel's own.
    Size capacity{0, 0};
    for (std::vector<Row>* sheet : {&modeSheetRows, &viewSheetRows})
        for (Row& row : *sheet)
            for (Panel& panel : row) {
                if (panel.shot.picture == 0) panel.shot.params.overlay(options.params);
                requireReadableSize(panel.shot.size, "the gallery's panel " + panel.shot.file);
                capacity = {std::max(capacity.width, panel.shot.size.width),
                            std::max(capacity.height, panel.shot.size.height)};
            }
    std::string directory = options.arguments[1];
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    OutputFolder folder(directory);  // every file appears at once, when all are written

    Corrector corrector(capacity, threadCount(options));  // one handle, configured once per panel
    for (std::vector<Row>* sheet : {&modeSheetRows, &viewSheetRows})
        for (Row& row : *sheet)
            for (Panel& panel : row) {
                if (stopRequested()) throw ToolError(kExitInterrupted, directory + " not written");
                correctPanel(corrector, panel, pictures[panel.shot.picture], options, folder);
            }

    const Picture& in = pictures[0];
    const RgbImage inPicture = yuvToRgb(in.frame, in.range);
    const std::string frames = std::string("corrected as ") + layoutName(options.layout) + " frames";
    const std::string under = "under each panel: the options of wrp correct IN OUT";
    const RgbImage modeSheet = painter.paint("wrp gallery", {in.name, sizeText(in.size) + " source, " + frames,
                                                             "each panel: the mode's output, scaled to fit", under,
                                                             "gray panels: refused for these parameters"},
                                             in, inPicture, modeSheetRows);
    const Picture& seen = pictures[views];
    const std::string lens = lensName(seen.lens.value_or(WRPC_LENS_EQUIDISTANT));
    const RgbImage viewSheet =
        painter.paint("wrp camera views",
                      {seen.name + ", " + lens + " lens", sizeText(seen.size) + " source, " + frames,
                       "top row: the same view through each lens", under, "aims for a ceiling camera, north at the top"},
                      seen, views == 0 ? inPicture : yuvToRgb(seen.frame, seen.range), viewSheetRows);

    std::vector<std::string> names = {"source.png", "contact-sheet.png", "views-sheet.png"};
    std::vector<const RgbImage*> files = {&inPicture, &modeSheet, &viewSheet};
    for (const std::vector<Row>* sheet : {&modeSheetRows, &viewSheetRows})
        for (const Row& row : *sheet)
            for (const Panel& panel : row)
                if (panel.status == WRPC_OK) {
                    names.push_back(panel.shot.file);
                    files.push_back(&panel.picture);
                }
    const std::vector<std::vector<uint8_t>> encoded = encodePngs(files, threadCount(options));
    for (size_t i = 0; i < names.size(); ++i) folder.writeFile(names[i], encoded[i]);
    if (stopRequested()) throw ToolError(kExitInterrupted, directory + " not written");
    folder.commit();
    std::fprintf(toolStdout(), "%s\n%s\n", folder.finalPath("contact-sheet.png").c_str(),
                 folder.finalPath("views-sheet.png").c_str());
    std::fflush(toolStdout());
    return kExitOk;
}

}  // namespace wrp_cli
