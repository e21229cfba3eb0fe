// End-to-end tests of the YUV-only tool (built without libpng, libjpeg and
// FreeType, as on Windows): pictures and the gallery are refused with one
// line, before any work.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

class YuvOnly : public testing::TestWithParam<ErrorCase> {};

TEST_P(YuvOnly, RefusesPicturesInOneLine) {
    // Picture files are refused by their type, whatever they hold.
    expectCleanFailure(GetParam(), {{"in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420))},
                                    {"in.png", "\x89PNG\r\n\x1a\n"},
                                    {"in.jpg", "\xff\xd8\xff"}});
}

const std::string kCorrect = "correct";
constexpr const char* kYuvOnly = "this build of wrp reads and writes YUV only: ";

INSTANTIATE_TEST_SUITE_P(
    Cli, YuvOnly,
    testing::Values(
        ErrorCase{"png_input", {kCorrect, "in.png", "keep.y4m", "--mode", "0"}, 1, "YUV only: png input in.png needs"},
        ErrorCase{"jpeg_input", {kCorrect, "in.jpg", "keep.y4m", "--mode", "0"}, 1, "YUV only: jpeg input in.jpg"},
        ErrorCase{"typed_input", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--in-type", "png"}, 1,
                  "YUV only: png input in.y4m"},
        ErrorCase{"png_output", {kCorrect, "in.y4m", "out.png", "--mode", "0"}, 1, "YUV only: png output out.png"},
        ErrorCase{"jpeg_output", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--out-type", "jpeg"}, 1,
                  "YUV only: jpeg output keep.y4m"},
        ErrorCase{"gallery", {"gallery", "in.y4m", "shots"}, 1, "YUV only: the gallery"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(YuvOnly, MessageNamesTheMissingLibraries) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", "\x89PNG\r\n\x1a\n");
    const ToolRun run = runTool(dir, {"correct", "in.png", "out.y4m", "--mode", "0"});
    EXPECT_EQ(run.err, std::string("wrp: ") + kYuvOnly +
                           "png input in.png needs libpng/libjpeg/FreeType, which it was built without\n");
}

// Standard input announces a picture by its first bytes: refused as well.
TEST(YuvOnly, RefusesAPictureOnStandardInput) {
    const std::string dir = testDirectory();
    const ToolRun run = runToolPiped(dir, {"correct", "-", "-", "--mode", "0"}, "\xff\xd8\xff\xe0 rest of a JPEG");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("YUV only: jpeg input standard input"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(YuvOnly, HelpSaysSo) {
    const std::string dir = testDirectory();
    const ToolRun run = runTool(dir, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("This build reads and writes YUV only"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace wrp_cli_test
