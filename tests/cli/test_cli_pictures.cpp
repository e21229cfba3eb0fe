// End-to-end tests of the tool's PNG, JPEG and gallery side; built only when
// the tool has the picture libraries (WRP_TOOL_PICTURES).
#include <gtest/gtest.h>

#include "cli_support.h"
#include "image_io.h"

namespace wrp_cli_test {
namespace {

using wrp_cli::RgbImage;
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
        if (notServed(run)) continue;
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
    EXPECT_EQ(header, "YUV4MPEG2 W32 H8 F25:1");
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
                  "--mode, --out-size and --out-type do not apply"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- gallery ------------------------------------------------------------------
// Every mode appears: as a picture of its family's size when served, as a
// note (and a gray panel) when not. Standard output names the sheet only.
TEST(Gallery, ShowsEveryMode) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(128, 96)));
    const ToolRun run = runTool(dir, {"gallery", "in.png", "shots/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "shots/contact-sheet.png\n");
    const RgbImage sheet = decodePicture(readFile(dir + "/shots/contact-sheet.png"));
    EXPECT_GT(sheet.width, 1000);
    EXPECT_TRUE(fileExists(dir + "/shots/source.png"));
    const std::vector<std::string> files = listDirectory(dir + "/shots");
    for (int mode = 0; mode < 18; ++mode) {
        const std::string prefix = std::string("mode-") + (mode < 10 ? "0" : "") + std::to_string(mode) + "-";
        std::string file;
        for (const std::string& name : files)
            if (name.rfind(prefix, 0) == 0) file = name;
        if (file.empty()) {
            const std::string line = "wrp: mode " + std::string(mode < 10 ? " " : "") + std::to_string(mode) + " ";
            const size_t at = run.err.find(line);
            EXPECT_NE(at, std::string::npos) << "mode " << mode << " neither shown nor noted";
            EXPECT_NE(run.err.find("gray panel", at), std::string::npos) << run.err;
            EXPECT_GE(mode, 6) << "modes 0-5 are served";
            continue;
        }
        const RgbImage picture = decodePicture(readFile(dir + "/shots/" + file));
        const int32_t width = mode <= 2 ? 192 : mode <= 5 ? 144 : 128;
        const int32_t height = mode <= 2 ? 48 : mode <= 5 ? 72 : 96;
        EXPECT_EQ(picture.width, width) << file;
        EXPECT_EQ(picture.height, height) << file;
    }
}

}  // namespace
}  // namespace wrp_cli_test
