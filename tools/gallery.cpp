// wrp gallery IN OUTDIR [LENS=FILE...]: two labelled contact sheets of the
// first frame of IN, and every panel as a PNG of its own.
//
// contact-sheet.png shows the eighteen modes, each at parameters that show
// what its family is for; views-sheet.png shows camera views of each
// LENS=FILE (or of IN) and of the first one (gallery_panels.cpp). Under
// each panel are the options of `wrp correct` that reproduce it
// (option_words.cpp); the sheets are painted by gallery_sheet.cpp. The
// correction options given to the gallery apply to every panel of IN, over
// the panel's own; one given that some of those panels do not read gets a
// note on standard error. A panel the library refuses is gray, with the
// refusal.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "band_threads.h"
#include "commands.h"
#include "corrector.h"
#include "detect.h"
#include "errors.h"
#include "gallery_panels.h"
#include "gallery_sheet.h"
#include "image_io.h"
#include "media.h"
#include "option_words.h"
#include "platform.h"
#include "signals.h"
#include "streams.h"
#include "yuv.h"

namespace wrp_cli {

namespace {

std::vector<std::string> optionWords(const Shot& shot) {
    return correctOptionWords(shot.target, shot.params, shot.size);
}

// With --circle auto, `options` takes the circle found in the picture's first
// frames (whole pixels: the modes' panels take it too).
Picture readPicture(const std::string& path, std::optional<int32_t> lens, Options& options) {
    const auto source = withCircleFound(openSource(path, options), options, nullptr);
    Picture picture{source->name(), lens, source->size(), source->range(), {}};
    YuvFrame frame;
    if (!source->next(frame)) failInput(source->name() + " holds no frame");
    // The sheets show the modes too: every panel corrects the 4:2:0 frame.
    convertFrame(frame, formatOfLayout(options.layout), picture.range, picture.frame);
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
    wrp_frontend::BandThreads bands(threads, platform::withStopSignalsBlocked);  // signals reach the main thread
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

// One note for the options given that some panels of IN do not read, one
// line per set of panels: "--center, --radius have no effect in modes 12-17".
void noteUnreadOptions(const Options& given, const std::vector<const std::vector<Row>*>& sheets) {
    std::vector<std::pair<std::string, std::string>> unreadBy;  // the panels' words, the options
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        if ((p.flags & WRPF_TARGET) || !WRPF_IsGiven(&given.params.values(), &p)) continue;
        WRPFParameter unread = p;  // the panels that do not read it, in the readers' words
        unread.modes = 0;
        unread.views = 0;
        for (const std::vector<Row>* sheet : sheets)
            for (const Row& row : *sheet)
                for (const Panel& panel : row) {
                    const Target& target = panel.shot.target;
                    if (panel.shot.picture != 0 || WRPF_Reads(&p, target.mode.value_or(-1), target.viewKind))
                        continue;
                    if (target.mode) unread.modes |= 1u << *target.mode;
                    else unread.views = WRPF_EVERY_VIEW;
                }
        if (!unread.modes && !unread.views) continue;
        char text[96];
        WRPF_ReadersText(&unread, text, sizeof text);
        std::string panels = text;
        if (panels.rfind("every ", 0) == 0) panels.replace(0, 5, "any");  // "no effect in any mode"
        const auto same = std::find_if(unreadBy.begin(), unreadBy.end(), [&](const auto& u) { return u.first == panels; });
        if (same == unreadBy.end()) unreadBy.emplace_back(panels, std::string("--") + p.name);
        else same->second += std::string(", --") + p.name;
    }
    std::string text;
    for (const auto& [panels, names] : unreadBy)
        text += (text.empty() ? "" : "; ") + names + (names.find(',') == std::string::npos ? " has" : " have") +
                " no effect in " + panels;
    if (!text.empty()) note(given, "in the gallery, " + text);
}

}  // namespace

int runGallery(const Options& given) {
    Options options = given;  // with the circle of --circle auto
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
        Options lensOptions = options;  // the circle of IN serves its panels only
        lensOptions.params.set("circle", {});
        pictures.push_back(readPicture(path, lens, lensOptions));
    }
    if (lensPictures.empty()) lensPictures.push_back(0);
    const size_t views = lenses.empty() ? 0 : lensPictures[0];

    std::vector<Row> modeSheetRows = modeRows(pictures[0].size, circleOf(options.params, pictures[0].size));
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
    noteUnreadOptions(given, {&modeSheetRows, &viewSheetRows});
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
    // The legend explains what the sheet shows: notes, refusals only where there are some.
    const auto legend = [&](std::vector<std::string> lines, const std::vector<Row>& rows) {
        bool notes = false, refusals = false;
        for (const Row& row : rows)
            for (const Panel& panel : row) {
                notes = notes || !panel.shot.note.empty();
                refusals = refusals || panel.status != WRPC_OK;
            }
        if (notes) lines.push_back("amber: what a panel does not take from its options");
        if (refusals) lines.push_back("gray panels: refused for these parameters");
        return lines;
    };
    const RgbImage modeSheet = painter.paint("wrp gallery",
                                             legend({in.name, sizeText(in.size) + " source, " + frames,
                                                     "each panel: the mode's output, scaled to fit", under},
                                                    modeSheetRows),
                                             in, inPicture, modeSheetRows);
    const Picture& seen = pictures[views];
    const std::string lens = lensName(seen.lens.value_or(WRPC_LENS_EQUIDISTANT));
    const RgbImage viewSheet =
        painter.paint("wrp camera views",
                      legend({seen.name + ", " + lens + " lens", sizeText(seen.size) + " source, " + frames,
                              "top row: the same view through each lens", under,
                              "aims for a ceiling camera, north at the top"},
                             viewSheetRows),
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
