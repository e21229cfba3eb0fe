// End-to-end tests of the tool's PNG, JPEG and gallery side; built only when
// the tool has the picture libraries (WRP_TOOL_PICTURES).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "cli_support.h"
#include "image_io.h"
#include "raster.h"

namespace wrp_cli_test {
namespace {

using wrp_cli::RgbImage;
using Args = std::vector<std::string>;
// ---- pictures ---------------------------------------------------------------

uint8_t grayPattern(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * 3); }

RgbImage grayPicture(int32_t width, int32_t height) {
    RgbImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = grayPattern(x, y);
        }
    return image;
}

// Gray survives the conversion to YUV and back exactly, so the output
// picture shows the very source pixels.
TEST(Pictures, GrayPngSamplesKnownPositions) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(1920, 1080)));
    const ToolRun run = runTool(dir, {"correct", "in.png", "out.png", "--mode", "0", "--out-size", "1024x256"});
    ASSERT_EQ(run.status, 0) << run.err;
    const RgbImage out = decodePicture(readFile(dir + "/out.png"));
    ASSERT_EQ(out.width, 1024);
    ASSERT_EQ(out.height, 256);
    EXPECT_EQ(out.at(512, 0)[0], grayPattern(419, 540));
    EXPECT_EQ(out.at(0, 0)[1], grayPattern(1500, 539));
    EXPECT_EQ(out.at(256, 0)[2], grayPattern(0, 0));
}

// A flat colour comes back within rounding (PNG) or compression (JPEG).
TEST(Pictures, ColourSurvivesTheRoundTrip) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(RgbImage(64, 64, {200, 40, 90})));
    for (const auto& [name, tolerance] : {std::pair<std::string, int>{"out.png", 2}, {"out.jpg", 6}}) {
        const ToolRun run = runTool(dir, {"correct", "in.png", name, "--mode", "3"});
        ASSERT_EQ(run.status, 0) << run.err;
        const RgbImage out = decodePicture(readFile(dir + "/" + name));
        ASSERT_EQ(out.width, 96) << name;
        const uint8_t* p = out.at(48, 24);
        EXPECT_NEAR(p[0], 200, tolerance) << name;
        EXPECT_NEAR(p[1], 40, tolerance) << name;
        EXPECT_NEAR(p[2], 90, tolerance) << name;
    }
}

// Without --out-size each family gets a size that suits its geometry.
TEST(Pictures, DefaultOutputSizeSuitsTheFamily) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.jpg", [] {
        const auto bytes = wrp_cli::encodeJpeg(grayPicture(300, 200), 90);
        return std::string(bytes.begin(), bytes.end());
    }());
    const struct {
        int32_t mode, width, height;
    } cases[] = {{0, 400, 100}, {5, 300, 150}, {9, 300, 200}, {13, 300, 200}};
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, {"correct", "in.jpg", "out.png", "--mode", std::to_string(c.mode)});
        ASSERT_EQ(run.status, 0) << run.err;
        const RgbImage out = decodePicture(readFile(dir + "/out.png"));
        EXPECT_EQ(out.width, c.width) << "mode " << c.mode;
        EXPECT_EQ(out.height, c.height) << "mode " << c.mode;
    }
}

// ---- Y4M --------------------------------------------------------------------

// A picture gets a frame rate.
TEST(Y4m, PictureGetsTheDefaultFrameRate) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(64, 48)));
    const ToolRun run = runTool(dir, {"correct", "in.png", "out.y4m", "--mode", "0", "--out-size", "32x8"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m"), &header).size(), 1u);
    EXPECT_EQ(header, "YUV4MPEG2 W32 H8 F25:1 XCOLORRANGE=FULL");
}

// ---- video levels -------------------------------------------------------------

// One Y4M frame of a flat colour, in mode 9 (radial) whose output keeps it.
std::string flatY4m(uint8_t y, uint8_t u, uint8_t v, const std::string& tags) {
    YuvFrame frame(16, 16, Layout::I420);
    std::fill(frame.planeY(), frame.planeY() + frame.lumaBytes(), y);
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) frame.setChroma(i, j, u, v);
    return y4mStream({frame}, tags);
}

// YUV from video is limited range unless its Y4M header says otherwise, so
// video black and white become RGB black and white, and a picture made YUV
// carries its range into the Y4M header. BT.601 limited yellow (210, 16, 146)
// is (255, 255, 0) in RGB; read as full range it would be a dull (235, 236, 12).
TEST(Range, FollowsTheInputKindTheTagAndTheOption) {
    const std::string dir = testDirectory();
    const struct {
        const char* name;
        std::string y4m;
        Args extra;
        std::array<int, 3> expected;
    } cases[] = {
        {"black, limited by default", flatY4m(16, 128, 128, "F25:1"), {}, {0, 0, 0}},
        {"white, limited by default", flatY4m(235, 128, 128, "F25:1"), {}, {255, 255, 255}},
        {"yellow, limited by default", flatY4m(210, 16, 146, "F25:1"), {}, {255, 255, 0}},
        {"yellow, limited by its tag", flatY4m(210, 16, 146, "F25:1 XCOLORRANGE=LIMITED"), {}, {255, 255, 0}},
        {"yellow, full by its tag", flatY4m(210, 16, 146, "F25:1 XCOLORRANGE=FULL"), {}, {235, 236, 12}},
        {"yellow, full by the option", flatY4m(210, 16, 146, "F25:1 XCOLORRANGE=LIMITED"), {"--range", "full"},
         {235, 236, 12}},
    };
    for (const auto& c : cases) {
        writeFile(dir + "/in.y4m", c.y4m);
        Args args{"correct", "in.y4m", "out.png", "-m", "radial"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = runTool(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const RgbImage out = decodePicture(readFile(dir + "/out.png"));
        const uint8_t* p = out.at(8, 8);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), c.expected) << c.name;
    }

    // A picture becomes full-range YUV unless --range says otherwise.
    writeFile(dir + "/in.png", pngFile(RgbImage(16, 16, {255, 255, 255})));
    for (const auto& [range, white, tag] : {std::tuple<const char*, int, const char*>{"full", 255, "XCOLORRANGE=FULL"},
                                            {"limited", 235, "XCOLORRANGE=LIMITED"}}) {
        const ToolRun run = runTool(dir, {"correct", "in.png", "out.y4m", "-m", "9", "--range", range});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string header;
        const auto frames = parseY4m(readFile(dir + "/out.y4m"), &header);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].planeY()[8 * 16 + 8], white) << range;
        EXPECT_NE(header.find(tag), std::string::npos) << header;
    }
}

// Rays beyond the lens show black in the frames' levels: RGB black for a
// picture (full range) as for video (limited).
TEST(Range, FillIsBlackInTheFramesLevels) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(RgbImage(64, 64, {200, 200, 200})));
    writeFile(dir + "/in.y4m", flatY4m(180, 128, 128, "F25:1"));
    for (const char* in : {"in.png", "in.y4m"}) {
        const ToolRun run = runTool(dir, {"correct", in, "out.png", "--view", "flat", "--yaw", "180"});
        ASSERT_EQ(run.status, 0) << run.err;
        const RgbImage out = decodePicture(readFile(dir + "/out.png"));
        const uint8_t* p = out.at(5, 5);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{0, 0, 0})) << in;
    }
}

// ---- errors -------------------------------------------------------------------

class PictureErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(PictureErrors, OneLineAndTheOutputUntouched) {
    const std::string png = pngFile(grayPicture(64, 48));
    const auto jpeg = wrp_cli::encodeJpeg(grayPicture(64, 48), 90);
    expectCleanFailure(GetParam(),
                       {{"in.png", png},
                        {"text.png", "hello\n"},
                        {"cut.png", png.substr(0, png.size() / 2)},
                        {"cut.jpg", std::string(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
                        {"folder/", ""}});
}

const std::string kCorrect = "correct";

INSTANTIATE_TEST_SUITE_P(
    Cli, PictureErrors,
    testing::Values(
        ErrorCase{"not_a_png", {kCorrect, "text.png", "keep.y4m", "--mode", "0"}, 1, "text.png: not a readable PNG"},
        ErrorCase{"truncated_png", {kCorrect, "cut.png", "keep.y4m", "--mode", "0"}, 1, "cut.png: corrupt PNG"},
        ErrorCase{"truncated_jpeg", {kCorrect, "cut.jpg", "keep.y4m", "--mode", "0"}, 1, "cut.jpg: corrupt JPEG"},
        ErrorCase{"size_for_picture", {kCorrect, "in.png", "keep.y4m", "--mode", "0", "--size", "64x48"}, 2,
                  "--size is for raw input"},
        ErrorCase{"picture_to_missing_directory", {kCorrect, "in.png", "missing/out.png", "--mode", "0"}, 1,
                  "cannot create missing/out.png: No such file or directory"},
        ErrorCase{"gallery_with_mode", {"gallery", "in.png", "folder", "--mode", "3"}, 2,
                  "--mode, --view KIND, --out-size and --out-type do not apply"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- gallery ------------------------------------------------------------------
// Both sheets, every panel a picture of its own size: the modes (panoramas
// 2S x S/3, double panoramas 3S/2 x S/2, the others the source's size) and
// the camera views, one flat view per lens given. Standard output names the
// two sheets only; standard error has one line per panel, none refused, with
// the command that makes the panel.
// The bundled samples (rendered by a ray tracer, stored as JPEG) have known
// circles: centred, touching the frame's sides (the 16:9 frame's at the top
// and bottom only).
TEST(Detect, FindsTheBundledSamplesCircles) {
    const std::string dir = testDirectory();
    const struct {
        const char* file;
        double x, y, radius;
    } samples[] = {
        {"camera-16x9.jpg", 960, 540, 540},
        {"fisheye-equidistant.jpg", 540, 540, 540},
        {"fisheye-equisolid.jpg", 540, 540, 540},
        {"fisheye-orthographic.jpg", 540, 540, 540},
        {"fisheye-stereographic.jpg", 540, 540, 540},
    };
    for (const auto& sample : samples) {
        const ToolRun run = runTool(dir, {"detect", std::string(WRP_SAMPLES_DIR) + "/" + sample.file});
        ASSERT_EQ(run.status, 0) << sample.file << ": " << run.err;
        double x = 0, y = 0, radius = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str(), "--center %lf,%lf --radius %lf", &x, &y, &radius), 3) << run.out;
        EXPECT_LE(std::hypot(x - sample.x, y - sample.y), 1.0) << sample.file << ": " << run.out;
        EXPECT_LE(std::fabs(radius - sample.radius), 0.003 * sample.radius) << sample.file << ": " << run.out;
    }
    const ToolRun equirect = runTool(dir, {"detect", std::string(WRP_SAMPLES_DIR) + "/room-equirect.jpg"});
    EXPECT_EQ(equirect.status, 1);
    EXPECT_NE(equirect.err.find("no image circle"), std::string::npos) << equirect.err;
}

TEST(Gallery, ShowsEveryPanelOfBothSheets) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(128, 96)));
    const ToolRun run = runTool(dir, {"gallery", "in.png", "shots/", "equidistant=in.png", "equisolid=in.png",
                                      "orthographic=in.png", "stereographic=in.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "shots/contact-sheet.png\nshots/views-sheet.png\n");
    EXPECT_EQ(run.err.find("refused"), std::string::npos) << run.err;

    const std::vector<std::string> files = listDirectory(dir + "/shots");
    std::vector<std::pair<std::string, std::array<int32_t, 2>>> panels;
    for (int mode = 0; mode < 18; ++mode) {  // mode-NN-NAME.png
        const std::string prefix = std::string("mode-") + (mode < 10 ? "0" : "") + std::to_string(mode) + "-";
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
        ASSERT_NE(file, files.end()) << "no picture of mode " << mode;
        panels.push_back({*file, mode <= 2   ? std::array<int32_t, 2>{192, 32}
                                 : mode <= 5 ? std::array<int32_t, 2>{144, 48}
                                             : std::array<int32_t, 2>{128, 96}});
    }
    for (const char* lens : {"equidistant", "equisolid", "orthographic", "stereographic"})
        panels.push_back({std::string("view-lens-") + lens + ".png", {640, 480}});
    panels.insert(panels.end(), {{"view-flat.png", {640, 480}},
                                 {"view-equirect.png", {640, 640}},
                                 {"view-cylindrical.png", {640, 480}},
                                 {"view-horizon.png", {2160, 480}},
                                 {"view-nearest.png", {200, 150}},
                                 {"view-bilinear.png", {200, 150}}});
    std::vector<std::string> expected = {"contact-sheet.png", "source.png", "views-sheet.png"};
    for (const auto& panel : panels) {
        expected.push_back(panel.first);
        EXPECT_NE(run.err.find(panel.first), std::string::npos) << panel.first << " not reported; " << run.err;
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(files, expected);
    for (const auto& [file, size] : panels) {
        const RgbImage picture = decodePicture(readFile(dir + "/shots/" + file));
        EXPECT_EQ(picture.width, size[0]) << file;
        EXPECT_EQ(picture.height, size[1]) << file;
    }
    // Each panel's line names the command that makes it, the options its
    // caption shows: run, it gives the same picture.
    size_t commands = 0;
    for (size_t at = 0; (at = run.err.find("wrp: ", at)) != std::string::npos; ++commands) {
        const std::string line = run.err.substr(at + 5, run.err.find('\n', at) - at - 5);
        at += line.size();
        std::vector<std::string> words;
        for (size_t w = 0; w != std::string::npos;) {
            const size_t space = line.find(' ', w);
            words.push_back(line.substr(w, space == std::string::npos ? space : space - w));
            w = space == std::string::npos ? space : space + 1;
        }
        ASSERT_GE(words.size(), 6u) << line;
        ASSERT_EQ(words[1] + " " + words[2] + " " + words[3] + " " + words[5], "= wrp correct OUT.png") << line;
        Args again = {"correct", words[4], "again.png", "-q"};
        again.insert(again.end(), words.begin() + 6, words.end());
        const ToolRun rerun = runTool(dir, again);
        ASSERT_EQ(rerun.status, 0) << line << "\n" << rerun.err;
        EXPECT_EQ(decodePicture(readFile(dir + "/again.png")).pixels,
                  decodePicture(readFile(dir + "/" + words[0])).pixels)
            << line;
    }
    EXPECT_EQ(commands, panels.size());

    // The sheets hold the panels: the views sheet is as wide as the modes'
    // sheet and taller than its top two rows of views.
    const RgbImage modes = decodePicture(readFile(dir + "/shots/contact-sheet.png"));
    const RgbImage views = decodePicture(readFile(dir + "/shots/views-sheet.png"));
    EXPECT_GT(modes.width, 1000);
    EXPECT_EQ(views.width, modes.width);
    EXPECT_GT(views.height, 1000);
}

// What is wrong at the edges of a panel that should show the room to its
// edges, or "": a fully black row or column (the view reaches past the
// lens's field), or with `rims`, a top or bottom row darker than the rows
// beside it (it samples the dark rim of the image circle).
std::string edgeFault(const RgbImage& picture, bool rims) {
    const auto luma = [&](int32_t x, int32_t y) {
        const uint8_t* p = picture.at(x, y);
        return (2 * p[0] + 5 * p[1] + p[2]) / 8;
    };
    const auto rowMean = [&](int32_t y) {
        double sum = 0;
        for (int32_t x = 0; x < picture.width; ++x) sum += luma(x, y);
        return sum / picture.width;
    };
    for (int32_t y = 0; y < picture.height; ++y) {
        int32_t brightest = 0;
        for (int32_t x = 0; x < picture.width; ++x) brightest = std::max(brightest, luma(x, y));
        if (brightest <= 16) return "row " + std::to_string(y) + " is black";
    }
    for (int32_t x = 0; x < picture.width; ++x) {
        int32_t brightest = 0;
        for (int32_t y = 0; y < picture.height; ++y) brightest = std::max(brightest, luma(x, y));
        if (brightest <= 16) return "column " + std::to_string(x) + " is black";
    }
    if (rims && picture.height > 8)
        for (const auto& [edge, inside] : {std::pair{0, 1}, std::pair{picture.height - 1, picture.height - 2}})
            if (rowMean(edge) < rowMean(inside) - 8)
                return "row " + std::to_string(edge) + " is darker (" + std::to_string(rowMean(edge)) + ") than row " +
                       std::to_string(inside) + " (" + std::to_string(rowMean(inside)) + ")";
    return "";
}

// A bundled sample at another size (area-averaged), as a PNG in `dir`.
std::string sampleScaled(const std::string& dir, const std::string& name, int32_t width, int32_t height) {
    const RgbImage sample = decodePicture(readFile(std::string(WRP_SAMPLES_DIR) + "/" + name));
    const std::string file = dir + "/" + name + ".png";
    writeFile(file, pngFile(wrp_cli::resizeArea(sample, width, height)));
    return file;
}

// Every panel shows the room to its edges: on the bundled ceiling samples
// (the modes of a small copy, the views of the full-size pictures, whose
// rims are as the camera gives them) and on a 16:9 frame with its circle
// given. There the modes that keep the frame's width (6-8: the circle in the
// middle, black at the sides) and those that take the inscribed ellipse for
// the circle (12-17) show black by their geometry; the note says they take
// no circle, and the tool says which options they ignore.
TEST(Gallery, PanelsShowTheRoomToTheirEdges) {
    const std::string dir = testDirectory();
    Args square = {"gallery", sampleScaled(dir, "fisheye-orthographic.jpg", 360, 360), "square", "-q"};
    for (const char* lens : {"equidistant", "equisolid", "orthographic", "stereographic"})
        square.push_back(std::string(lens) + "=" + WRP_SAMPLES_DIR + "/fisheye-" + lens + ".jpg");
    const struct {
        Args args;
        std::vector<std::string> blackByGeometry;  // file name prefixes
        size_t panelsChecked;
    } galleries[] = {
        {square, {}, 28},
        {{"gallery", sampleScaled(dir, "camera-16x9.jpg", 640, 360), "wide", "--center", "320,180", "--radius", "180"},
         {"mode-06", "mode-07", "mode-08", "mode-12", "mode-13", "mode-14", "mode-15", "mode-16", "mode-17"},
         16},
    };
    std::string wideErr;
    for (const auto& gallery : galleries) {
        const std::string folder = gallery.args[2];
        const ToolRun run = runTool(dir, gallery.args);
        ASSERT_EQ(run.status, 0) << run.err;
        wideErr = run.err;
        size_t checked = 0;
        for (const std::string& file : listDirectory(dir + "/" + folder)) {
            if (file.rfind("mode-", 0) != 0 && file.rfind("view-", 0) != 0) continue;  // the sheets, the source
            if (std::any_of(gallery.blackByGeometry.begin(), gallery.blackByGeometry.end(),
                            [&](const std::string& prefix) { return file.rfind(prefix, 0) == 0; }))
                continue;
            ++checked;
            const bool fullSize = folder == "square" && file.rfind("view-", 0) == 0;
            EXPECT_EQ(edgeFault(decodePicture(readFile(dir + "/" + folder + "/" + file)), fullSize), "")
                << folder << "/" << file;
        }
        EXPECT_EQ(checked, gallery.panelsChecked) << folder;
    }
    // The options the 16:9 gallery was given, and the panels that ignore them: one note.
    const std::string note = "wrp: note: in the gallery, --center, --radius have no effect in modes 12-17\n";
    EXPECT_NE(wideErr.find(note), std::string::npos) << wideErr;
    EXPECT_EQ(wideErr.find("note:"), wideErr.rfind("note:")) << wideErr;
}

// Without LENS=FILE the lens row is IN through --lens; a lens given twice,
// or an argument that names no lens, is refused before any work.
TEST(Gallery, LensRowWithoutLensPictures) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(96, 96)));
    const ToolRun run = runTool(dir, {"gallery", "in.png", "shots", "--lens", "orthographic", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = listDirectory(dir + "/shots");
    EXPECT_EQ(std::count(files.begin(), files.end(), "view-lens-orthographic.png"), 1);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& name) { return name.rfind("view-lens-", 0) == 0; }),
              1);
    for (const Args& args : {Args{"gallery", "in.png", "other", "equisolid=in.png", "equisolid=in.png"},
                             Args{"gallery", "in.png", "other", "fisheye=in.png"}}) {
        const ToolRun refused = runTool(dir, args);
        EXPECT_EQ(refused.status, 2) << args.back();
        EXPECT_NE(refused.err.find(args.back()[0] == 'f' ? "is not LENS=FILE" : "two pictures of the equisolid lens"),
                  std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"in.png", "shots"}));
}

// The gallery's files appear together, when all are written: into an
// existing folder (other files there stay) they replace the old ones; a run
// that fails on the way (here on a file larger than 64 kB) leaves the folder
// as it was and no temporary folder.
TEST(Gallery, WritesEveryFileOrNone) {
    const std::string dir = testDirectory();
    RgbImage noise(128, 96);
    for (size_t i = 0; i < noise.pixels.size(); ++i) noise.pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    writeFile(dir + "/in.png", pngFile(noise));
    makeDirectory(dir + "/shots");
    writeFile(dir + "/shots/notes.txt", "mine");
    writeFile(dir + "/shots/contact-sheet.png", "old");

#ifndef _WIN32
    const ToolRun full = runTool(dir, {"gallery", "in.png", "shots"}, kNullDevice, StartState{-1, 64 << 10});
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"in.png", "shots"}));
    EXPECT_EQ(listDirectory(dir + "/shots"), (std::vector<std::string>{"contact-sheet.png", "notes.txt"}));
    EXPECT_EQ(readFile(dir + "/shots/contact-sheet.png"), "old");
#endif

    const ToolRun run = runTool(dir, {"gallery", "in.png", "shots", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"in.png", "shots"}));
    EXPECT_EQ(listDirectory(dir + "/shots").size(), 29u);  // 27 panels, the source, notes.txt
    EXPECT_EQ(readFile(dir + "/shots/notes.txt"), "mine");
    EXPECT_EQ(decodePicture(readFile(dir + "/shots/contact-sheet.png")).height > 0, true);
}

}  // namespace
}  // namespace wrp_cli_test
