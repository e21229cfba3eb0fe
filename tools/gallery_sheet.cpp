/*
 * Lays out and draws one contact sheet as a single RGB image: a header with the source thumbnail
 * and text, then rows of labelled, captioned panels. paint() works in two passes: the first wraps
 * the captions and adds up row heights, the second draws into a sheet allocated at exactly that
 * height. Both passes get their sizes from panelWidth() and fitPanel(), so the two must be called
 * with the same arguments in each. The label, wrap and refusal helpers share the two fonts, and
 * text is measured with the font that will draw it.
 */
#include "gallery_sheet.h"

#include <algorithm>

#include "option_words.h"

namespace wrp_cli {

namespace {

// Contact sheet geometry, pixels.
constexpr int32_t kPanelWidth = 400;  // of a row of three
constexpr int32_t kMargin = 24;
constexpr int32_t kGap = 16;
// With three panels a row this is 3 * 400 + 2 * 16 = 1232 pixels.
constexpr int32_t kInnerWidth = kPanelsPerRow * kPanelWidth + (kPanelsPerRow - 1) * kGap;
constexpr int32_t kLabelHeight = 34;
constexpr int32_t kLabelPixels = 19;
constexpr int32_t kSmallPixels = 15;
constexpr int32_t kCaptionPixels = 13;
constexpr int32_t kCaptionLine = 18;
constexpr Rgb kBackground{28, 28, 30}, kInk{240, 240, 240}, kDim{150, 150, 155}, kCaptionInk{175, 200, 175};
constexpr Rgb kNoteInk{225, 190, 120};
constexpr Rgb kRefusedFill{62, 62, 66}, kRefusedInk{205, 205, 210};

// A row shares the inner width after its gaps, so fewer panels are wider: with 1232 pixels, two
// get (1232 - 16) / 2 = 608 each. An empty row counts as one panel, which avoids dividing by zero.
int32_t panelWidth(size_t panelsInRow) {
    const int32_t n = static_cast<int32_t>(std::max<size_t>(panelsInRow, 1));
    return (kInnerWidth - (n - 1) * kGap) / n;
}

// The size a picture of `size` takes in a panel `width` wide: fitted into a
// square, or `enlarge` times its size when that fits.
Size fitPanel(Size size, int32_t width, int32_t enlarge = 1) {
    const Size big{size.width * enlarge, size.height * enlarge};
    if (big.width <= width && big.height <= width) return big;
    // 1920x1080 in a 400 panel becomes 400x225. 1080x1920 would become 400x711, so the next step
    // fits the height instead and gives 225x400. The 64-bit product cannot overflow, and the
    // minimum of 1 keeps a very long, thin picture visible.
    Size fit{width, std::max(1, static_cast<int32_t>(int64_t{width} * size.height / size.width))};
    if (fit.height > width) fit = {std::max(1, static_cast<int32_t>(int64_t{width} * size.width / size.height)), width};
    return fit;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        // At the last word find() returns npos; clamping it to the text's length ends the word
        // there and then the loop. Repeated spaces give no empty words.
        const size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) words.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

RgbImage thumbnail(const RgbImage& picture, Size fit) { return resizeArea(picture, fit.width, fit.height); }

}  // namespace

SheetPainter::SheetPainter() : bold_(Font::findFile(true)), regular_(Font::findFile(false)) {}

RgbImage SheetPainter::paint(const std::string& heading, const std::vector<std::string>& lines, const Picture& source,
               const RgbImage& sourcePicture, const std::vector<Row>& rows) {
    const Size sourceFit = fitPanel(source.size, kPanelWidth);
    // Each panel's caption: its options, then its note (from optionLines[r][i] on).
    std::vector<std::vector<std::vector<std::string>>> captions(rows.size());
    std::vector<std::vector<size_t>> optionLines(rows.size());
    std::vector<int32_t> rowHeights;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int32_t width = panelWidth(rows[r].size());
        int32_t tallest = 0, captionLines = 0;
        for (const Panel& panel : rows[r]) {
            tallest = std::max(tallest, fitPanel(panel.shot.size, width, panel.shot.enlarge).height);
            captions[r].push_back(wrap(correctOptionWords(panel.shot.target, panel.shot.params, panel.shot.size), width));
            // Taken before the note is appended, so it is the index of the note's first line; the
            // drawing pass changes ink there.
            optionLines[r].push_back(captions[r].back().size());
            for (const std::string& line : wrap(words(panel.shot.note), width)) captions[r].back().push_back(line);
            captionLines = std::max(captionLines, static_cast<int32_t>(captions[r].back().size()));
        }
        // The tallest picture and the longest caption may belong to different panels; the row has
        // room for both. Pictures 225 high with three caption lines need 34 + 225 + 6 + 54 = 319.
        rowHeights.push_back(kLabelHeight + tallest + 6 + captionLines * kCaptionLine);
    }
    // Mirrors the drawing steps below: the heading's baseline is 30 under the label band, 18 more
    // precede the lines, and each line takes 30. Three lines need 34 + 48 + 90 + 8 = 180. Change
    // both places together.
    const int32_t textHeight = kLabelHeight + 48 + 30 * static_cast<int32_t>(lines.size()) + 8;  // to the last descender
    const int32_t headerHeight = std::max(kLabelHeight + sourceFit.height, textHeight);
    int32_t height = kMargin + headerHeight;
    for (int32_t h : rowHeights) height += kGap + h;
    RgbImage sheet(2 * kMargin + kInnerWidth, height + kMargin, kBackground);

    label(sheet, kMargin, kMargin, kPanelWidth, "source", "", sizeText(source.size));
    blit(sheet, thumbnail(sourcePicture, sourceFit), kMargin, kMargin + kLabelHeight);
    const int32_t textX = kMargin + kPanelWidth + kGap + 8;
    int32_t y = kMargin + kLabelHeight + 30;
    bold_.draw(sheet, textX, y, heading, 34, kInk);
    y += 18;
    // y moves down before each draw, so the first line's baseline is 18 + 30 = 48 below the
    // heading's.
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
            // A picture narrower than its panel is centred, while label and caption start at the
            // panel's left edge.
            const int32_t left = x + (width - fit.width) / 2;
            if (panel.status == WRPC_OK)
                blit(sheet, thumbnail(panel.picture, fit), left, y + kLabelHeight);
            else
                refused(sheet, left, y + kLabelHeight, fit, panel.status);
            // The caption hangs under its own picture, not under the row's tallest. The 5 pixels
            // leave room for descenders within the 18-pixel line.
            int32_t baseline = y + kLabelHeight + fit.height + 6 + kCaptionLine - 5;
            for (size_t line = 0; line < captions[r][i].size(); ++line) {
                regular_.draw(sheet, x, baseline, captions[r][i][line], kCaptionPixels,
                              line < optionLines[r][i] ? kCaptionInk : kNoteInk);
                baseline += kCaptionLine;
            }
        }
        y += rowHeights[r];
    }
    return sheet;
}

// The label band above a panel: the title on the left, then the variant,
// the size on the right.
void SheetPainter::label(RgbImage& sheet, int32_t x, int32_t y, int32_t width, const std::string& title,
           const std::string& variant, const std::string& size) {
    const int32_t baseline = y + kLabelHeight - 10;
    const int32_t sizeWidth = regular_.measure(size, kSmallPixels);
    int32_t pixels = kLabelPixels;  // smaller type for the few labels that would not fit
    // Title and variant shrink together from 19 pixels, keeping 8 clear before the size text,
    // which keeps its own type. The loop stops at 11 whether or not the label fits.
    while (pixels > 11 && bold_.measure(title, pixels) + regular_.measure(variant, pixels) + sizeWidth + 8 > width)
        --pixels;
    bold_.draw(sheet, x, baseline, title, pixels, kInk);
    regular_.draw(sheet, x + bold_.measure(title, pixels), baseline, variant, pixels, kDim);
    regular_.draw(sheet, x + width - sizeWidth, baseline, size, kSmallPixels, kDim);
}

// Word groups in lines no wider than `width`.
std::vector<std::string> SheetPainter::wrap(const std::vector<std::string>& words, int32_t width) {
    std::vector<std::string> lines;
    for (const std::string& word : words) {
        // A group is never split: one wider than the panel gets a line to itself.
        if (!lines.empty() && regular_.measure(lines.back() + " " + word, kCaptionPixels) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

void SheetPainter::refused(RgbImage& sheet, int32_t x, int32_t y, Size box, int32_t status) {
    fillRect(sheet, x, y, box.width, box.height, kRefusedFill);
    const std::string title = "refused";
    const std::string code = statusText(status);
    // Keeps what precedes the parenthesis; without one, find() returns npos and the whole text
    // stays.
    const std::string reason = code.substr(0, code.find(" ("));
    const int32_t middle = y + box.height / 2;
    bold_.draw(sheet, x + (box.width - bold_.measure(title, 24)) / 2, middle, title, 24, kRefusedInk);
    regular_.draw(sheet, x + (box.width - regular_.measure(reason, kSmallPixels)) / 2, middle + 24, reason,
                  kSmallPixels, kRefusedInk);
}

}  // namespace wrp_cli
