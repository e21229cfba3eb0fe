// End-to-end tests of the wrp tool: it runs as a separate process on files
// made here, like a user would run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

#include "cli_support.h"
#include "image_io.h"

namespace wrp_cli_test {
namespace {

using wrp_cli::RgbImage;
using Args = std::vector<std::string>;

constexpr const char* kFrameLine = "CPU version";

// The tool says a mode is not served (yet) by this build of the library.
bool notServed(const ToolRun& run) { return run.status == 3 && run.err.find("-16 WRP_ERR_MODE") != std::string::npos; }

// ---- every file type and layout carries the mapping -----------------------

struct FormatCase {
    const char* name;
    const char* in;                // file name, or "-" for standard input
    const char* out;               // file name, or "-" for standard output
    std::optional<Layout> rawIn;   // layout of raw input; none for Y4M
    std::optional<Layout> rawOut;  // layout of raw output; none for Y4M
    Args extra;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formats : public testing::TestWithParam<FormatCase> {};

// Mode 0, 1920x1080 to 1024x256: pixel (512,0) samples (419,540), pixel
// (0,0) samples (1500,539), pixel (256,0) falls below the frame and takes
// the first sample. Every chroma sample must come from the luma position
// under its block's bottom-right pixel.
TEST_P(Formats, CarryTheMapping) {
    const FormatCase& c = GetParam();
    const std::string dir = testDirectory();
    const auto source = coordinateFrames(1920, 1080, Layout::I420);
    const std::string in = std::string(c.in) == "-" ? "stdin.data" : c.in;
    writeFile(dir + "/" + in, c.rawIn ? rawStream(source, *c.rawIn) : y4mStream(source));
    Args args{"correct", c.in, c.out, "--mode", "0", "--out-size", "1024x256"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = runTool(dir, args, dir + "/" + in);
    ASSERT_EQ(run.status, 0) << run.err;

    const bool toStdout = std::string(c.out) == "-";
    const std::string bytes = toStdout ? run.out : readFile(dir + "/" + c.out);
    if (!toStdout) {
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(bytes.find(kFrameLine), std::string::npos) << "the library's line leaked into the data";
    const auto frames = c.rawOut ? parseRaw(bytes, 1024, 256, *c.rawOut) : parseY4m(bytes);
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(frames[0].width, 1024);
    ASSERT_EQ(frames[0].height, 256);
    EXPECT_EQ(lumaSource(frames, 512, 0), (Position{419, 540}));
    EXPECT_EQ(lumaSource(frames, 0, 0), (Position{1500, 539}));
    EXPECT_EQ(lumaSource(frames, 256, 0), (Position{0, 0}));
    EXPECT_EQ(checkChromaFollowsLuma(frames), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Formats,
    testing::Values(
        FormatCase{"y4m", "in.y4m", "out.y4m", {}, {}, {}},
        FormatCase{"y4m_as_nv12_frames", "in.y4m", "out.y4m", {}, {}, {"--format", "nv12"}},
        FormatCase{"raw_i420_to_nv12", "in.yuv", "out.nv12", Layout::I420, Layout::NV12, {"--size", "1920x1080"}},
        FormatCase{"raw_nv12_to_i420", "in.nv12", "out.i420", Layout::NV12, Layout::I420,
                   {"--size", "1920x1080", "--format", "nv12"}},
        FormatCase{"pipe_y4m", "-", "-", {}, {}, {}},
        FormatCase{"pipe_raw_nv12", "-", "-", Layout::NV12, Layout::NV12,
                   {"--size", "1920x1080", "--in-type", "nv12", "--out-type", "nv12"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- parameters reach the library ------------------------------------------

struct MappingCase {
    const char* name;
    int32_t mode;
    int32_t srcW, srcH, outW, outH;
    Args params;
    Position pixel, expected;
};
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class Mappings : public testing::TestWithParam<MappingCase> {};

TEST_P(Mappings, SampleTheKnownSourcePosition) {
    const MappingCase& c = GetParam();
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(c.srcW, c.srcH, Layout::I420)));
    Args args{"correct", "in.y4m", "out.y4m", "--mode", std::to_string(c.mode),
              "--out-size", std::to_string(c.outW) + "x" + std::to_string(c.outH)};
    args.insert(args.end(), c.params.begin(), c.params.end());
    const ToolRun run = runTool(dir, args);
    if (notServed(run)) GTEST_SKIP() << "mode " << c.mode << " is not served by this build yet";
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(lumaSource(frames, c.pixel.x, c.pixel.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Mappings,
    testing::Values(
        MappingCase{"panorama_reversed", 2, 1920, 1080, 1024, 256, {}, {0, 0}, {1397, 539}},
        MappingCase{"double_panorama", 3, 1920, 1080, 1024, 512, {}, {256, 256}, {577, 157}},
        MappingCase{"panorama_radius", 0, 1920, 1080, 1024, 256, {"--radius", "500"}, {512, 0}, {459, 540}},
        MappingCase{"panorama_zoom", 0, 1920, 1080, 1024, 256, {"--zoom", "0"}, {512, 0}, {420, 540}},
        MappingCase{"panorama_center", 0, 1920, 1080, 1024, 256, {"--center", "900,500"}, {512, 0}, {359, 500}},
        MappingCase{"panorama_rotation", 0, 1920, 1080, 1024, 256, {"--rotation", "10"}, {100, 10}, {1259, 94}},
        MappingCase{"panorama_radial_scale", 0, 1920, 1080, 1024, 256, {"--radial-scale", "50"}, {100, 10},
                    {1394, 845}},
        MappingCase{"row_chord", 6, 1080, 1080, 1080, 1080, {}, {1079, 1079}, {702, 1052}},
        MappingCase{"row_chord_radius_zoom", 6, 1080, 1080, 1080, 1080, {"--radius", "400", "--zoom", "100"},
                    {100, 540}, {100, 540}},
        MappingCase{"radial", 9, 1920, 1080, 1920, 1080, {}, {0, 0}, {885, 498}},
        MappingCase{"radial_scale_zoom", 9, 1080, 1080, 1080, 1080, {"--radial-scale", "100", "--zoom", "100"},
                    {0, 540}, {158, 540}},
        MappingCase{"view_point_outward", 13, 640, 480, 640, 480, {}, {0, 0}, {136, 341}},
        MappingCase{"view_point_given", 12, 640, 480, 640, 480, {"--view", "40,50"}, {320, 0}, {263, 128}},
        MappingCase{"view_angle_pan_tilt", 15, 640, 480, 640, 480, {"--tilt", "40", "--pan", "30"}, {639, 479},
                    {491, 441}},
        MappingCase{"view_angle_outward", 16, 640, 480, 640, 480, {"--tilt", "40", "--pan", "30"}, {320, 240},
                    {217, 106}},
        MappingCase{"view_angle_inward", 17, 640, 480, 640, 480, {"--tilt=40", "--pan=30"}, {320, 0}, {286, 284}}),
    [](const auto& info) { return std::string(info.param.name); });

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

// Every tag but the size passes through; a picture gets a frame rate.
TEST(Y4m, TagsAndFramesSurvive) {
    const std::string dir = testDirectory();
    const std::string tags = "F30000:1001 It A1:1 C420mpeg2 XCOLORRANGE=LIMITED";
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420), tags));
    ToolRun run = runTool(dir, {"correct", "in.y4m", "out.y4m", "--mode", "0", "--out-size", "32x8"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m"), &header).size(), 4u);
    EXPECT_EQ(header, "YUV4MPEG2 W32 H8 " + tags);

    writeFile(dir + "/in.png", pngFile(grayPicture(64, 48)));
    run = runTool(dir, {"correct", "in.png", "out.y4m", "--mode", "0", "--out-size", "32x8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m"), &header).size(), 1u);
    EXPECT_EQ(header, "YUV4MPEG2 W32 H8 F25:1");
}

// ---- errors -------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    Args args;  // run in a directory with the files below; keep.png exists there
    int status;
    const char* message;  // part of the one line on standard error
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Errors : public testing::TestWithParam<ErrorCase> {};

// Each problem gives one line naming it, its exit status, and leaves the
// existing output exactly as it was, with no temporary file beside it.
TEST_P(Errors, OneLineAndTheOutputUntouched) {
    const ErrorCase& c = GetParam();
    const std::string dir = testDirectory();
    const std::string png = pngFile(grayPicture(64, 48));
    const std::string y4m = y4mStream(coordinateFrames(64, 48, Layout::I420));
    writeFile(dir + "/keep.png", "precious");
    writeFile(dir + "/in.png", png);
    writeFile(dir + "/in.y4m", y4m);
    writeFile(dir + "/small.yuv", std::string(1000, '\0'));
    writeFile(dir + "/empty.yuv", "");
    writeFile(dir + "/text.txt", "hello\n");
    writeFile(dir + "/text.png", "hello\n");
    writeFile(dir + "/cut.png", png.substr(0, png.size() / 2));
    const auto jpeg = wrp_cli::encodeJpeg(grayPicture(64, 48), 90);
    writeFile(dir + "/cut.jpg", std::string(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)));
    writeFile(dir + "/cut.y4m", y4m.substr(0, y4m.size() - 100));
    writeFile(dir + "/c444.y4m", "YUV4MPEG2 W64 H48 F25:1 C444\n");
    writeFile(dir + "/w0.y4m", "YUV4MPEG2 W0 H48 F25:1\n");
    writeFile(dir + "/badtag.y4m", "YUV4MPEG2 W64 H48 Q5\n");
    writeFile(dir + "/noframe.y4m", "YUV4MPEG2 W64 H48\nFRAMX\n");
    mkdir((dir + "/folder").c_str(), 0777);

    const ToolRun run = runTool(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("wrp: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir + "/keep.png"), "precious");
    for (const std::string& name : listDirectory(dir))
        EXPECT_EQ(name.find(".wrp-"), std::string::npos) << "left behind: " << name;
    EXPECT_FALSE(fileExists(dir + "/missing/out.png"));
}

const std::string kCorrect = "correct";

INSTANTIATE_TEST_SUITE_P(
    Cli, Errors,
    testing::Values(
        ErrorCase{"missing_input", {kCorrect, "nothing.png", "keep.png", "--mode", "0"}, 1,
                  "cannot open nothing.png: No such file or directory"},
        ErrorCase{"directory_input", {kCorrect, "folder", "keep.png", "--mode", "0"}, 1,
                  "cannot read folder: it is a directory"},
        ErrorCase{"unknown_input_type", {kCorrect, "text.txt", "keep.png", "--mode", "0"}, 1,
                  "text.txt: cannot tell the file type"},
        ErrorCase{"not_a_png", {kCorrect, "text.png", "keep.png", "--mode", "0"}, 1, "text.png: not a readable PNG"},
        ErrorCase{"truncated_png", {kCorrect, "cut.png", "keep.png", "--mode", "0"}, 1, "cut.png: corrupt PNG"},
        ErrorCase{"truncated_jpeg", {kCorrect, "cut.jpg", "keep.png", "--mode", "0"}, 1, "cut.jpg: corrupt JPEG"},
        ErrorCase{"y4m_colour_space", {kCorrect, "c444.y4m", "keep.png", "--mode", "0"}, 1,
                  "Y4M colour space C444 is not supported"},
        ErrorCase{"y4m_zero_width", {kCorrect, "w0.y4m", "keep.png", "--mode", "0"}, 1, "Y4M size W0"},
        ErrorCase{"y4m_unknown_tag", {kCorrect, "badtag.y4m", "keep.png", "--mode", "0"}, 1, "unknown tag Q5"},
        ErrorCase{"y4m_no_frame_line", {kCorrect, "noframe.y4m", "keep.png", "--mode", "0"}, 1,
                  "no FRAME header before frame 1"},
        ErrorCase{"y4m_truncated_frame", {kCorrect, "cut.y4m", "keep.png", "--mode", "0", "--out-type", "y4m"}, 1,
                  "cut.y4m: truncated frame 4"},
        ErrorCase{"raw_without_size", {kCorrect, "small.yuv", "keep.png", "--mode", "0"}, 2,
                  "raw i420 frames need --size WxH"},
        ErrorCase{"raw_truncated", {kCorrect, "small.yuv", "keep.png", "--mode", "0", "--size", "64x48"}, 1,
                  "truncated frame 1 (1000 of 4608 bytes)"},
        ErrorCase{"raw_empty", {kCorrect, "empty.yuv", "keep.png", "--mode", "0", "--size", "64x48"}, 1,
                  "empty.yuv holds no frame"},
        ErrorCase{"size_for_picture", {kCorrect, "in.png", "keep.png", "--mode", "0", "--size", "64x48"}, 2,
                  "--size is for raw input"},
        ErrorCase{"size_zero", {kCorrect, "small.yuv", "keep.png", "--mode", "0", "--size", "0x48"}, 2,
                  "--size width: 0 is out of range (1 to 16384)"},
        ErrorCase{"out_size_odd", {kCorrect, "in.png", "keep.png", "--mode", "0", "--out-size", "101x100"}, 2,
                  "--out-size: 101x100 must be even"},
        ErrorCase{"out_size_zero", {kCorrect, "in.png", "keep.png", "--mode", "0", "--out-size", "0x100"}, 2,
                  "--out-size width: 0 is out of range (2 to 16384)"},
        ErrorCase{"out_size_oversized", {kCorrect, "in.png", "keep.png", "--mode", "0", "--out-size", "20000x100"}, 2,
                  "--out-size width: 20000 is out of range"},
        ErrorCase{"out_size_malformed", {kCorrect, "in.png", "keep.png", "--mode", "0", "--out-size", "100"}, 2,
                  "--out-size: '100' is not WxH"},
        ErrorCase{"mode_missing", {kCorrect, "in.png", "keep.png"}, 2, "correct needs --mode N"},
        ErrorCase{"mode_out_of_range", {kCorrect, "in.png", "keep.png", "--mode", "18"}, 2,
                  "--mode: 18 is out of range (0 to 17)"},
        ErrorCase{"mode_negative", {kCorrect, "in.png", "keep.png", "--mode=-1"}, 2, "--mode: -1 is out of range"},
        ErrorCase{"zoom_not_a_number", {kCorrect, "in.png", "keep.png", "--mode", "0", "--zoom", "abc"}, 2,
                  "--zoom: 'abc' is not a whole number"},
        ErrorCase{"zoom_out_of_range", {kCorrect, "in.png", "keep.png", "--mode", "0", "--zoom", "5000"}, 2,
                  "--zoom: 5000 is out of range (0 to 1000)"},
        ErrorCase{"radius_zero", {kCorrect, "in.png", "keep.png", "--mode", "0", "--radius", "0"}, 2,
                  "--radius: 0 is out of range"},
        ErrorCase{"view_out_of_range", {kCorrect, "in.png", "keep.png", "--mode", "13", "--view", "120,50"}, 2,
                  "--view x: 120 is out of range (0 to 100)"},
        ErrorCase{"tilt_not_finite", {kCorrect, "in.png", "keep.png", "--mode", "15", "--tilt", "nan"}, 2,
                  "--tilt: 'nan' is not a number"},
        ErrorCase{"center_outside_source", {kCorrect, "in.png", "keep.png", "--mode", "0", "--center", "64,10"}, 2,
                  "--center: 64,10 lies outside the 64x48 source"},
        ErrorCase{"format_unknown", {kCorrect, "in.png", "keep.png", "--mode", "0", "--format", "yv12"}, 2,
                  "--format: 'yv12' is not i420 or nv12"},
        ErrorCase{"option_unknown", {kCorrect, "in.png", "keep.png", "--mode", "0", "--frobnicate", "1"}, 2,
                  "unknown option --frobnicate"},
        ErrorCase{"option_without_value", {kCorrect, "in.png", "keep.png", "--mode"}, 2, "--mode needs a value (N)"},
        ErrorCase{"too_many_arguments", {kCorrect, "in.png", "keep.png", "extra.png", "--mode", "0"}, 2,
                  "usage: wrp correct IN OUT"},
        ErrorCase{"command_unknown", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
        ErrorCase{"output_type_unknown", {kCorrect, "in.png", "out.bmp", "--mode", "0"}, 2,
                  "out.bmp: cannot tell the output type"},
        ErrorCase{"output_directory_missing", {kCorrect, "in.png", "missing/out.png", "--mode", "0"}, 1,
                  "cannot create missing/out.png: No such file or directory"},
        ErrorCase{"output_is_directory", {kCorrect, "in.png", "folder", "--mode", "0", "--out-type", "png"}, 1,
                  "cannot write folder: it is a directory"},
        // Mode 13 refuses a view point this far out (-17); before the mode
        // is served it refuses the mode itself (-16).
        ErrorCase{"library_refuses", {kCorrect, "in.png", "keep.png", "--mode", "13", "--view", "98,50"}, 3,
                  "the library refused mode 13: -1"},
        ErrorCase{"gallery_with_mode", {"gallery", "in.png", "folder", "--mode", "3"}, 2,
                  "--mode, --out-size and --out-type do not apply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Errors, LibraryRefusalNamesTheCode) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(64, 48)));
    const ToolRun run = runTool(dir, {"correct", "in.png", "out.png", "--mode", "13", "--view", "98,50"});
    EXPECT_TRUE(run.err.find("-17 WRP_ERR_INVALID_VIEW") != std::string::npos || notServed(run)) << run.err;
    EXPECT_FALSE(fileExists(dir + "/out.png"));
}

TEST(Notes, ParameterWithoutEffectIsNotedNotRefused) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.png", pngFile(grayPicture(64, 48)));
    const ToolRun run = runTool(dir, {"correct", "in.png", "out.png", "--mode", "0", "--tilt", "5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "wrp: note: --tilt has no effect in mode 0 (used by modes 15-17)\n");
}

// ---- interruption --------------------------------------------------------------

class Interrupt : public testing::TestWithParam<int> {};

// A stream cut short by a signal still ends as a valid file holding every
// frame done, renamed into place.
TEST_P(Interrupt, LeavesAValidOutput) {
    const int signalNumber = GetParam();
    const std::string dir = testDirectory();
    const auto frames = coordinateFrames(64, 48, Layout::I420);
    const std::string stream = y4mStream(frames);
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(feed[1]);
        dup2(feed[0], 0);
        const int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(WRP_TOOL, WRP_TOOL, "correct", "-", "out.y4m", "--mode", "0", "--out-size", "32x8", nullptr);
        _exit(127);
    }
    close(feed[0]);
    // Three of the four frames, then wait until the tool has written them.
    const size_t header = stream.find('\n') + 1, frameSize = 6 + wrp_cli::frameBytes(64, 48);
    ASSERT_EQ(write(feed[1], stream.data(), header + 3 * frameSize), static_cast<ssize_t>(header + 3 * frameSize));
    const size_t expected = std::string("YUV4MPEG2 W32 H8 F25:1\n").size() + 3 * (6 + wrp_cli::frameBytes(32, 8));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool written = false; !written && std::chrono::steady_clock::now() < deadline;) {
        for (const std::string& name : listDirectory(dir)) {
            struct stat info {};
            written = written || (name.find(".out.y4m.wrp-") == 0 && stat((dir + "/" + name).c_str(), &info) == 0 &&
                                  static_cast<size_t>(info.st_size) == expected);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, signalNumber);
    // End of input too, in case the signal came just before the tool's read
    // began (it then waits for data instead of seeing EINTR).
    close(feed[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
    EXPECT_NE(readFile(dir + "/.stderr").find("interrupted; out.y4m holds the 3 frames done"), std::string::npos)
        << readFile(dir + "/.stderr");
    const std::string out = readFile(dir + "/out.y4m");
    EXPECT_EQ(out.size(), expected);
    EXPECT_EQ(parseY4m(out).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cli, Interrupt, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "sigint" : "sigterm"; });

// ---- gallery and text commands -------------------------------------------------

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

TEST(Text, HelpAndModesGoToStandardOutput) {
    const std::string dir = testDirectory();
    for (const Args& args : {Args{"--help"}, Args{"modes"}}) {
        const ToolRun run = runTool(dir, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("WRP_ERR_INVALID_VIEW"), std::string::npos);
        EXPECT_NE(run.out.find("--radial-scale PCT"), std::string::npos);
        EXPECT_NE(run.out.find("17  "), std::string::npos);
        EXPECT_EQ(run.out.find(kFrameLine), std::string::npos);
    }
}

}  // namespace
}  // namespace wrp_cli_test
