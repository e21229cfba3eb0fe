// wrp gallery IN OUTDIR: every mode on the first frame of IN, one PNG per
// mode and one labelled contact sheet of all eighteen. A mode the library
// refuses for the parameters given (a view point too far out) is a gray
// panel with the refusal's code.
#include <algorithm>
#include <cstdio>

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
constexpr int32_t kPanelWidth = 400;
constexpr int32_t kMargin = 24;
constexpr int32_t kGap = 16;
constexpr int32_t kLabelHeight = 34;
constexpr int32_t kLabelPixels = 19;
constexpr int32_t kSmallPixels = 15;
constexpr int32_t kFamilies = kModeCount / 3;
constexpr Rgb kBackground{28, 28, 30}, kInk{240, 240, 240}, kDim{150, 150, 155};
constexpr Rgb kRefusedFill{62, 62, 66}, kRefusedInk{205, 205, 210};

struct Panel {
    int32_t mode;
    Size size;        // the mode's output size
    int32_t status;   // the library's answer to the initialisation
    RgbImage thumb;   // scaled to fit the panel width; empty when refused
};

std::string sizeText(Size size) { return std::to_string(size.width) + "\u00d7" + std::to_string(size.height); }

Size fitPanel(Size size) {
    Size fit{kPanelWidth, std::max(1, static_cast<int32_t>(int64_t{kPanelWidth} * size.height / size.width))};
    if (fit.height > kPanelWidth) fit = {std::max(1, static_cast<int32_t>(int64_t{kPanelWidth} * size.width / size.height)), kPanelWidth};
    return fit;
}

class SheetPainter {
public:
    SheetPainter() : bold_(Font::findFile(true)), regular_(Font::findFile(false)) {}

    RgbImage paint(const std::vector<Panel>& panels, const RgbImage& sourceThumb, const std::string& sourceName,
                   Size sourceSize, Layout layout) {
        std::vector<int32_t> rowHeights;
        for (int32_t family = 0; family < kFamilies; ++family) {
            int32_t tallest = 0;
            for (int32_t i = 0; i < 3; ++i) tallest = std::max(tallest, fitPanel(panels[3 * family + i].size).height);
            rowHeights.push_back(kLabelHeight + tallest);
        }
        const int32_t headerHeight = kLabelHeight + sourceThumb.height;
        int32_t height = kMargin + headerHeight;
        for (int32_t h : rowHeights) height += kGap + h;
        RgbImage sheet(2 * kMargin + 3 * kPanelWidth + 2 * kGap, height + kMargin, kBackground);

        // Header: the source as the library saw it, and what the sheet shows.
        label(sheet, kMargin, kMargin, "source", "", sizeText(sourceSize));
        blit(sheet, sourceThumb, kMargin, kMargin + kLabelHeight);
        const int32_t textX = kMargin + kPanelWidth + kGap + 8;
        int32_t y = kMargin + kLabelHeight + 30;
        bold_.draw(sheet, textX, y, "wrp gallery", 34, kInk);
        const std::string lines[] = {
            sourceName,
            sizeText(sourceSize) + " source, corrected as " + layoutName(layout) + " frames",
            "each panel: the mode's own output size, scaled to fit",
            "gray panels: modes the library refused for these parameters",
        };
        y += 18;
        for (const std::string& line : lines) regular_.draw(sheet, textX, y += 30, line, kLabelPixels, kDim);

        y = kMargin + headerHeight;
        for (int32_t family = 0; family < kFamilies; ++family) {
            y += kGap;
            for (int32_t i = 0; i < 3; ++i) {
                const Panel& panel = panels[3 * family + i];
                const int32_t x = kMargin + i * (kPanelWidth + kGap);
                const ModeInfo& info = modeInfo(panel.mode);
                label(sheet, x, y, std::to_string(panel.mode) + "  " + info.family,
                      *info.variant ? std::string(" \u00b7 ") + info.variant : "", sizeText(panel.size));
                if (panel.status == WRPC_OK)
                    blit(sheet, panel.thumb, x + (kPanelWidth - panel.thumb.width) / 2, y + kLabelHeight);
                else
                    refused(sheet, x, y + kLabelHeight, fitPanel(panel.size), panel.status);
            }
            y += rowHeights[family];
        }
        return sheet;
    }

private:
    // The label band above a panel: mode and family on the left, then the
    // variant, the size on the right.
    void label(RgbImage& sheet, int32_t x, int32_t y, const std::string& title, const std::string& variant,
               const std::string& size) {
        const int32_t baseline = y + kLabelHeight - 10;
        const int32_t sizeWidth = regular_.measure(size, kSmallPixels);
        int32_t pixels = kLabelPixels;  // smaller type for the few labels that would not fit
        while (pixels > 12 && bold_.measure(title, pixels) + regular_.measure(variant, pixels) + sizeWidth + 8 > kPanelWidth)
            --pixels;
        bold_.draw(sheet, x, baseline, title, pixels, kInk);
        regular_.draw(sheet, x + bold_.measure(title, pixels), baseline, variant, pixels, kDim);
        regular_.draw(sheet, x + kPanelWidth - sizeWidth, baseline, size, kSmallPixels, kDim);
    }

    void refused(RgbImage& sheet, int32_t x, int32_t y, Size box, int32_t status) {
        x += (kPanelWidth - box.width) / 2;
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

RgbImage thumbnail(const RgbImage& picture, Size size) {
    const Size fit = fitPanel(size);
    return resizeArea(picture, fit.width, fit.height);
}

}  // namespace

int runGallery(const Options& options) {
    expectArguments(options, 2, "IN OUTDIR [options]");
    if (options.mode || options.viewKind || options.outSize || options.outType)
        failUsage("gallery shows every mode at the size that suits it; --mode, --view KIND, --out-size and "
                  "--out-type do not apply");
    SheetPainter painter;  // finds the fonts before any work
    const auto source = openSource(options.arguments[0], options);
    const Size sourceSize = source->size();
    Target target;
    target.mode = 0;
    checkParamsAgainstSource(options.params, sourceSize, target);
    Size capacity{0, 0};
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        const Size size = defaultOutputSize(mode, sourceSize);
        requireReadableSize(size, "the gallery's panel of mode " + std::to_string(mode));
        capacity = {std::max(capacity.width, size.width), std::max(capacity.height, size.height)};
    }
    YuvFrame frame;
    if (!source->next(frame)) failInput(source->name() + " holds no frame");
    std::string directory = options.arguments[1];
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    OutputFolder folder(directory);  // every file appears at once, when all are written

    Corrector corrector(capacity, threadCount(options));  // one handle, configured once per mode
    std::vector<Panel> panels;
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        if (stopRequested()) throw ToolError(kExitInterrupted, directory + " not written");
        Panel panel{mode, defaultOutputSize(mode, sourceSize), 0, {}};
        target.mode = mode;
        panel.status = corrector.configure(target, options.params, sourceSize, panel.size, options.layout);
        std::string line;
        if (panel.status == WRPC_OK) {
            YuvFrame output(panel.size.width, panel.size.height, options.layout);
            corrector.correct(frame, output);
            const RgbImage picture = yuvToRgb(output, source->range());
            const std::string name = modeFileStem(mode) + ".png";
            folder.writeFile(name, encodePng(picture));
            panel.thumb = thumbnail(picture, panel.size);
            line = std::to_string(panel.size.width) + "x" + std::to_string(panel.size.height) + " " +
                   folder.finalPath(name);
        } else {
            const std::string code = statusText(panel.status);
            line = "refused (" + code.substr(0, code.find(" (")) + "), gray panel on the sheet";
        }
        if (!options.quiet) std::fprintf(stderr, "wrp: mode %2d %-26s %s\n", mode, modeInfo(mode).name, line.c_str());
        panels.push_back(std::move(panel));
    }

    const RgbImage sourcePicture = yuvToRgb(frame, source->range());
    folder.writeFile("source.png", encodePng(sourcePicture));
    const RgbImage sheet = painter.paint(panels, thumbnail(sourcePicture, sourceSize), source->name(), sourceSize,
                                         options.layout);
    folder.writeFile("contact-sheet.png", encodePng(sheet));
    if (stopRequested()) throw ToolError(kExitInterrupted, directory + " not written");
    folder.commit();
    std::fprintf(toolStdout(), "%s\n", folder.finalPath("contact-sheet.png").c_str());
    std::fflush(toolStdout());
    return kExitOk;
}

}  // namespace wrp_cli
