// End-to-end tests of the wrp tool: it runs as a separate process on files
// made here, like a user would run it. These apply to every build, the
// YUV-only one included; test_cli_pictures.cpp, test_cli_yuv_only.cpp and
// test_cli_signals.cpp hold the rest (see CMakeLists.txt for which builds).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

using Args = std::vector<std::string>;

// Part of a line the library can print about itself. The tests search outputs for it because it
// must reach neither the frame data nor the text of the help commands.
constexpr const char* kFrameLine = "CPU version";

// ---- every file type and layout carries the mapping -----------------------

struct FormatCase {
    const char* name;
    const char* in;                // file name, or "-" for standard input
    const char* out;               // file name, or "-" for standard output
    // These layouts decide how the test writes the input and parses the output. They do not reach
    // the tool, so the file names or extra have to tell it the same.
    std::optional<Layout> rawIn;   // layout of raw input; none for Y4M
    std::optional<Layout> rawOut;  // layout of raw output; none for Y4M
    Args extra;
};
// GoogleTest finds this by argument lookup, so a failure shows the row's name instead of the bytes
// of the struct.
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
    // The tool never sees the name stdin.data; it gets that file's contents on standard input.
    const std::string in = std::string(c.in) == "-" ? "stdin.data" : c.in;
    writeFile(dir + "/" + in, c.rawIn ? rawStream(source, *c.rawIn) : y4mStream(source));
    Args args{"correct", c.in, c.out, "--mode", "0", "--out-size", "1024x256"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Rows with a named input get the same file on standard input, which lets one call serve both
    // kinds.
    const ToolRun run = runTool(dir, args, dir + "/" + in);
    ASSERT_EQ(run.status, 0) << run.err;

    const bool toStdout = std::string(c.out) == "-";
    const std::string bytes = toStdout ? run.out : readFile(dir + "/" + c.out);
    if (!toStdout) {
        // Frames written to a named file must leave standard output empty; in the other rows it is
        // the data itself.
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(bytes.find(kFrameLine), std::string::npos) << "the library's line leaked into the data";
    // For raw output 1024x256 comes from the test, so the two size checks below can fail only for
    // Y4M. A raw output of the wrong size shows instead in the number of 393216-byte frames.
    const auto frames = c.rawOut ? parseRaw(bytes, 1024, 256, *c.rawOut) : parseY4m(bytes);
    // Each frame carries one byte of x or y, so all four are needed before a position can be
    // decoded; a smaller count has to stop the test here.
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(frames[0].width, 1024);
    ASSERT_EQ(frames[0].height, 256);
    EXPECT_EQ(lumaSource(frames, 512, 0), (Position{419, 540}));
    EXPECT_EQ(lumaSource(frames, 0, 0), (Position{1500, 539}));
    EXPECT_EQ(lumaSource(frames, 256, 0), (Position{0, 0}));
    EXPECT_EQ(checkChromaFollowsLuma(frames), "");
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores. A '-' has no extension to tell the type, so the raw pipe row gives both
// types and, as raw data has no header, the size. The second row asks for nv12 while both files
// stay Y4M, so its raw layouts are empty.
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
    // Options added after mode and size; empty where the row tests the mode's defaults.
    Args params;
    // pixel is a position in the output, expected the luma position in the source that it must
    // show.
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
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    ASSERT_EQ(frames.size(), 4u);
    // Only luma is compared, and exactly: a result one source pixel off fails.
    EXPECT_EQ(lumaSource(frames, c.pixel.x, c.pixel.y), c.expected);
}

// Rows with the same mode and pixel show what one option does. Mode 0 takes pixel (512,0) from
// (419,540). Radius 500 moves it to x 459, 40 nearer the centre column 960; centre 900,500 moves
// it by (-60,-40) to (359,500). With that centre, radius 500 and zoom 0 together it lands at x 900
// - 500 = 400. The short_options row repeats the pan and tilt row and must reach the same result,
// and the last row uses the --name=value form.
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
        MappingCase{"short_options", 15, 640, 480, 640, 480, {"-t", "40", "-p", "30"}, {639, 479}, {491, 441}},
        MappingCase{"short_center_radius_zoom", 0, 1920, 1080, 1024, 256, {"-c", "900,500", "-r", "500", "-z", "0"},
                    {512, 0}, {400, 500}},
        MappingCase{"view_angle_inward", 17, 640, 480, 640, 480, {"--tilt=40", "--pan=30"}, {320, 0}, {286, 284}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- camera views ---------------------------------------------------------------

// A 640x640 source with its circle touching all sides (radius 320) and 90
// degree views on a 640x640 output (f = 320): the centre pixel's ray, turned
// by the options, lands where the lens model puts it. Equidistant: r = 320
// (theta / 90 degrees); equisolid: r = 452.5 sin(theta / 2); a 240 degree
// lens: r = 320 (theta / 120 degrees).
struct ViewCase {
    const char* name;
    // No row passes an output size, so the test relies on 640x640 being what a view of this source
    // gets by default.
    Args options;
    Position expected;  // source of output pixel (320, 320)
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class Views : public testing::TestWithParam<ViewCase> {};

TEST_P(Views, AimTheCentreRay) {
    const ViewCase& c = GetParam();
    const std::string dir = testDirectory();
    // Coordinates up to 639 need the high byte frames as well: 480 is 224 + 256 * 1.
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(640, 640, Layout::I420)));
    Args args{"correct", "in.y4m", "out.y4m"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = runTool(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(lumaSource(frames, 320, 320), c.expected);
}

// Worked from the formulas above with centre (320,320): yaw 45 gives r = 320 * 45 / 90 = 160, so x
// is 480; pitch 45 gives y = 320 - 160 = 160. Equisolid at -60 gives 452.5 * sin(30 degrees) =
// 226.25, so x rounds from 93.75 to 94. The 240 degree lens gives 320 * 60 / 120 = 160. Circle
// 200,300 with radius 100 gives x 200 + 50 = 250. Cylindrical yaw 80 gives r = 284.4, so x rounds
// to 604.
INSTANTIATE_TEST_SUITE_P(
    Cli, Views,
    testing::Values(
        ViewCase{"flat_along_the_axis", {"--view", "flat"}, {320, 320}},
        ViewCase{"flat_yaw_right", {"--view", "flat", "--yaw", "45"}, {480, 320}},
        ViewCase{"flat_pitch_up", {"--view", "flat", "--pitch", "45"}, {320, 160}},
        ViewCase{"equisolid_yaw_left", {"--view", "flat", "--lens", "equisolid", "--yaw", "-60"}, {94, 320}},
        ViewCase{"wide_lens", {"--view", "flat", "--lens-fov", "240", "--yaw", "60"}, {480, 320}},
        ViewCase{"circle_given", {"--view", "flat", "-c", "200,300", "-r", "100", "--yaw", "45"}, {250, 300}},
        ViewCase{"equirect", {"--view", "equirect", "--fov", "180,180", "--pitch", "-45"}, {320, 480}},
        ViewCase{"cylindrical", {"--view", "cylindrical", "--yaw", "80", "-i", "nearest"}, {604, 320}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rays beyond the lens's field of view show the fill colour, in all planes.
TEST(Views, FillBeyondTheLens) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 64, Layout::I420)));
    // Yaw 180 points the centre ray straight backwards, 180 degrees off the axis, while the
    // default lens reaches 90 degrees to each side. The three fill values differ, so a plane that
    // got another plane's value is noticed.
    const ToolRun run =
        runTool(dir, {"correct", "in.y4m", "out.y4m", "--view", "flat", "--yaw", "180", "--fill", "7,8,9"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const YuvFrame& frame : parseY4m(readFile(dir + "/out.y4m"))) {
        // Luma (32,32) is the centre pixel of the 64x64 output; chroma (16,16) belongs to the
        // block that covers it.
        EXPECT_EQ(frame.planeY()[32 * 64 + 32], 7);
        EXPECT_EQ(frame.u(16, 16), 8);
        EXPECT_EQ(frame.v(16, 16), 9);
    }
}

// Bands on any number of threads give the bytes of one thread, for a view
// (maps built in bands too) and a mode.
TEST(Threads, GiveTheBytesOfOneThread) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(321, 243, Layout::I420)));
    // The first output has 202 rows, which do not divide evenly by 7 and are fewer than 256
    // threads. The source sides are odd.
    const Args runs[] = {{"--view", "flat", "-i", "bilinear", "--yaw", "20", "-o", "300x202"},
                         {"--view", "equirect", "--format", "nv12", "--fov", "200"},
                         {"--mode", "view-angle-outward", "--tilt", "30"}};
    for (const Args& options : runs) {
        // Reset for each set of options; the run on one thread comes first and becomes the
        // reference.
        std::string one;
        for (const char* threads : {"1", "2", "7", "256"}) {
            Args args{"correct", "in.y4m", "out.y4m", "-j", threads};
            args.insert(args.end(), options.begin(), options.end());
            const ToolRun run = runTool(dir, args);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string out = readFile(dir + "/out.y4m");
            if (one.empty()) one = out;
            // EXPECT_TRUE on the comparison keeps a failure from printing two whole streams;
            // options[1] is the view or mode and names the case.
            EXPECT_TRUE(out == one) << options[1] << " on " << threads << " threads";
        }
    }
}

// --antialias alone is on, before another option or the files as well; a
// shrinking view then differs from one sample a pixel (auto is off for nearest).
TEST(Antialias, AloneIsOn) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(321, 243, Layout::I420)));
    // The options under test go last, so a bare --antialias ends the command line in one call and
    // is followed by -i in another; neither may be refused or misread for want of a value.
    const auto output = [&](const Args& options) {
        Args args{"correct", "in.y4m", "out.y4m", "--view", "flat", "--fov", "170", "-o", "64x48"};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun run = runTool(dir, args);
        // EXPECT, not ASSERT: ASSERT returns without a value, which a lambda returning a string
        // cannot do.
        EXPECT_EQ(run.status, 0) << run.err;
        return readFile(dir + "/out.y4m");
    };
    // Reference for the calls below. 321 source columns shrink to 64, so averaging and single
    // samples give different bytes. The last check shows that the default for this view is off.
    const std::string on = output({"--antialias", "on"});
    EXPECT_EQ(output({"--antialias"}), on);
    EXPECT_EQ(output({"--antialias", "-i", "nearest"}), on);
    EXPECT_EQ(output({"--antialias=true"}), on);
    EXPECT_NE(output({"--antialias", "off"}), on);
    EXPECT_EQ(output({}), output({"--antialias", "false"}));
}

// The maps hold, for every output pixel, the source pixel the correction
// shows there, and 65535 where it shows the fill.
TEST(Maps, HoldTheSourcePositionsOfTheCorrection) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(200, 150, Layout::I420)));
    const Args view{"--view", "flat", "--yaw", "50", "--fov", "100", "-o", "120x90"};
    // Both commands get the same view options, which is what makes them comparable pixel by pixel.
    // maps has no input file here and takes the source size from --size, which must equal that of
    // in.y4m.
    Args correct{"correct", "in.y4m", "out.y4m"}, maps{"maps", "--size", "200x150", "--xmap", "x.pgm", "--ymap", "y.pgm"};
    correct.insert(correct.end(), view.begin(), view.end());
    maps.insert(maps.end(), view.begin(), view.end());
    const ToolRun correctRun = runTool(dir, correct), mapsRun = runTool(dir, maps);
    ASSERT_EQ(correctRun.status, 0) << correctRun.err;
    ASSERT_EQ(mapsRun.status, 0) << mapsRun.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    ASSERT_EQ(frames.size(), 4u);
    // Binary PGM with a maximum of 65535 stores two bytes a sample, so each file is 16 + 21600
    // bytes.
    const std::string header = "P5\n120 90\n65535\n";
    const std::string x = readFile(dir + "/x.pgm"), y = readFile(dir + "/y.pgm");
    ASSERT_EQ(x.size(), header.size() + 2 * 120 * 90);
    ASSERT_EQ(y.rfind(header, 0), 0u);
    const auto sample = [&](const std::string& pgm, size_t i) {
        // High byte first, as PGM orders 16-bit samples: bytes 0 and 199 give 199, the last source
        // column, and 255 and 255 give 65535. The casts matter where char is signed, or 199 would
        // turn negative.
        return static_cast<uint8_t>(pgm[header.size() + 2 * i]) << 8 | static_cast<uint8_t>(pgm[header.size() + 2 * i + 1]);
    };
    int filled = 0;
    for (int32_t j = 0; j < 90; ++j)
        for (int32_t i = 0; i < 120; ++i) {
            const size_t at = static_cast<size_t>(j) * 120 + static_cast<size_t>(i);
            const Position mapped{sample(x, at), sample(y, at)};
            // Both maps must mark the pixel together; a mark in one alone goes on to the
            // comparison with the frames and fails there. No real position reaches 65535 in a
            // 200x150 source.
            if (mapped == Position{65535, 65535}) {
                ++filled;
                // 16 is the fill's luma, expected in all four frames. Read as a position it would
                // be 16 + 256 * 16 = 4112, far outside the source.
                for (const YuvFrame& f : frames) ASSERT_EQ(f.planeY()[at], 16) << i << "," << j;
                continue;
            }
            ASSERT_EQ(mapped, lumaSource(frames, i, j)) << "output pixel " << i << "," << j;
        }
    // Without a filled pixel the branch above would never have been tested.
    EXPECT_GT(filled, 0) << "the view was meant to show some fill";
}

// Every mode answers to the name `wrp modes` lists for it as to its number.
TEST(ModeNames, SelectTheModeOfThatNumber) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    const ToolRun modes = runTool(dir, {"modes"});
    ASSERT_EQ(modes.status, 0) << modes.err;
    const std::string text = unixLines(modes.out);
    // Skips the first line, which is no mode row. The rows end at the first empty line, and what
    // follows it is not read.
    std::istringstream lines(text.substr(text.find('\n') + 1));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        std::istringstream fields(line);
        int mode = -1;
        std::string name;
        fields >> mode >> name;
        // The count of names so far is the number expected next, so modes must be listed from 0
        // without gaps or repeats.
        ASSERT_EQ(mode, static_cast<int>(names.size())) << line;
        names.insert(name);
        // A set does not grow on a repeated name: after mode 5 it must hold 6 names.
        ASSERT_EQ(names.size(), static_cast<size_t>(mode + 1)) << "name used twice: " << name;
        // The two runs write separate files, so the second cannot overwrite the first before they
        // are compared.
        const ToolRun byNumber = runTool(dir, {"correct", "in.y4m", "number.y4m", "--mode", std::to_string(mode)});
        const ToolRun byName = runTool(dir, {"correct", "in.y4m", "name.y4m", "-m", name});
        ASSERT_EQ(byNumber.status, 0) << byNumber.err;
        ASSERT_EQ(byName.status, 0) << byName.err;
        EXPECT_TRUE(readFile(dir + "/number.y4m") == readFile(dir + "/name.y4m")) << name;
    }
    // Modes 0 to 17. This also fails if the loop ended early.
    EXPECT_EQ(names.size(), 18u) << modes.out;
}

// ---- streams that end inside a frame -----------------------------------------

// A stream cut short, or followed by stray bytes, keeps its complete frames
// in a valid output (the bytes an intact input gives for them), says how many
// and why in one line, and exits 1 so that scripts notice.
TEST(DamagedInput, KeepsTheCompleteFrames) {
    const std::string dir = testDirectory();
    const auto source = coordinateFrames(64, 48, Layout::I420);
    // A 64x48 frame is 3072 + 2 * 768 = 4608 bytes in either layout, and 4614 in Y4M with its
    // FRAME line.
    const std::string y4m = y4mStream(source), raw = rawStream(source, Layout::NV12);
    const Args y4mRun{"correct", "in.y4m", "out.y4m", "-m", "0", "-o", "32x8"};
    const Args rawRun{"correct", "in.nv12", "out.nv12", "-m", "0", "-o", "32x8", "-s", "64x48"};
    // bytes is the damaged input, args the command shared with the intact run, kept the number of
    // whole frames before the damage. Taking 100 bytes off leaves 4508 of the last 4608; taking
    // 4608 + 3 leaves only FRA of the FRAME line; taking 4614 removes the fourth frame whole, so
    // JUNK stands where its FRAME line belongs. The extra newline counts as the start of frame 5.
    const struct {
        const char* name;
        std::string bytes;
        const Args& args;
        size_t kept;
        std::string message;
    } cases[] = {
        {"cut inside the data", y4m.substr(0, y4m.size() - 100), y4mRun, 3,
         "in.y4m ended inside frame 4 (4508 of 4608 bytes); out.y4m holds the 3 frames before it"},
        {"a newline after the last frame", y4m + "\n", y4mRun, 4,
         "in.y4m ended inside frame 5 (in its FRAME line); out.y4m holds the 4 frames before it"},
        {"cut inside a FRAME line", y4m.substr(0, y4m.size() - 4608 - 3), y4mRun, 3,
         "in.y4m ended inside frame 4 (in its FRAME line); out.y4m holds the 3 frames before it"},
        {"stray bytes after a frame", y4m.substr(0, y4m.size() - 4614) + "JUNK\n" + std::string(4608, 'x'), y4mRun,
         3, "in.y4m: corrupt Y4M stream (no FRAME header before frame 4); out.y4m holds the 3 frames before it"},
        {"raw frames cut short", raw.substr(0, raw.size() - 1), rawRun, 3,
         "in.nv12 ended inside frame 4 (4607 of 4608 bytes); out.nv12 holds the 3 frames before it"},
    };
    for (const auto& c : cases) {
        const std::string in = c.args[1], out = c.args[2];
        // The same command runs on the intact input first. Its output supplies the expected bytes,
        // and the damaged run then has to replace it under the same name.
        writeFile(dir + "/" + in, in == "in.y4m" ? y4m : raw);
        const ToolRun intact = runTool(dir, c.args);
        ASSERT_EQ(intact.status, 0) << intact.err;
        const std::string whole = readFile(dir + "/" + out);
        // An output frame of 32x8 is 256 + 128 = 384 bytes, 390 with the FRAME line in Y4M. What
        // is left after four of them is the header, 0 bytes for raw.
        const size_t frameBytes = wrp_cli::frameBytes(32, 8) + (in == "in.y4m" ? 6 : 0);
        const size_t header = whole.size() - 4 * frameBytes;

        writeFile(dir + "/" + in, c.bytes);
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "wrp: " + c.message + "\n") << c.name;
        // Three kept frames in Y4M mean the header plus 1170 bytes and nothing after them.
        EXPECT_TRUE(readFile(dir + "/" + out) == whole.substr(0, header + c.kept * frameBytes)) << c.name;
    }
}

// ---- Y4M and standard streams ------------------------------------------------

// Every tag but the size passes through.
TEST(Y4m, TagsAndFramesSurvive) {
    const std::string dir = testDirectory();
    // None of these tags begins with W or H, which parseY4m would read as a size.
    const std::string tags = "F30000:1001 It A1:1 C420mpeg2 XCOLORRANGE=LIMITED";
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420), tags));
    const ToolRun run = runTool(dir, {"correct", "in.y4m", "out.y4m", "--mode", "0", "--out-size", "32x8"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m"), &header).size(), 4u);
    EXPECT_EQ(header, "YUV4MPEG2 W32 H8 " + tags);
}

// Standard input and output through pipes give the very bytes of a file run:
// both are binary streams. (In the text mode Windows starts them in, reading
// stops at the first Ctrl-Z and turns CR LF into LF, and writing turns every
// LF into CR LF.) The frames hold every byte value, a CR LF pair among them.
TEST(Pipes, CarryTheBytesOfAFileRun) {
    const std::string dir = testDirectory();
    // 512 columns make the low byte of x run from 0 to 255 twice in each luma row of the first
    // frame.
    auto frames = coordinateFrames(512, 64, Layout::I420);
    // Written by hand, as x grows by one per column and so never puts 10 right after 13.
    frames[0].planeY()[0] = '\r';
    frames[0].planeY()[1] = '\n';
    const std::string y4m = y4mStream(frames), raw = rawStream(frames, Layout::NV12);
    // The Ctrl-Z that ends text input: the test shows nothing about it unless the byte is present.
    ASSERT_NE(y4m.find("\x1a"), std::string::npos);
    writeFile(dir + "/in.y4m", y4m);
    writeFile(dir + "/in.nv12", raw);
    const struct {
        // Each pair is one command with file names and with '-' in their place. The raw pipe
        // output needs --out-type, as '-' has no extension.
        Args file, pipe;
    } cases[] = {
        {{"correct", "in.y4m", "out.y4m", "--mode", "0", "--out-size", "256x64"},
         {"correct", "-", "-", "--mode", "0", "--out-size", "256x64"}},
        {{"correct", "in.nv12", "out.nv12", "--mode", "9", "--size", "512x64", "--format", "nv12"},
         {"correct", "-", "-", "--mode", "9", "--size", "512x64", "--format", "nv12", "--out-type", "nv12"}},
    };
    for (const auto& c : cases) {
        const ToolRun fileRun = runTool(dir, c.file);
        ASSERT_EQ(fileRun.status, 0) << fileRun.err;
        const std::string expected = readFile(dir + "/" + c.file[2]);
        // readFile gives an empty string for a missing file, which must not pass for a reference.
        ASSERT_FALSE(expected.empty());
        const ToolRun pipeRun = runToolPiped(dir, c.pipe, readFile(dir + "/" + c.file[1]));
        ASSERT_EQ(pipeRun.status, 0) << pipeRun.err;
        EXPECT_EQ(pipeRun.err, "");
        // The size is compared apart, as translated line ends show up as a difference in length.
        EXPECT_EQ(pipeRun.out.size(), expected.size()) << c.file[2];
        EXPECT_TRUE(pipeRun.out == expected) << c.file[2] << ": the piped bytes differ from the file's";
    }
}

// The finished output replaces an existing file of that name (which
// Windows' own rename refuses to do) and leaves no temporary file.
TEST(Files, OutputReplacesAnExistingFile) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    writeFile(dir + "/out.y4m", "old contents");
    // The first run replaces foreign contents, the second the tool's own output.
    for (int run = 0; run < 2; ++run) {
        const ToolRun done = runTool(dir, {"correct", "in.y4m", "out.y4m", "--mode", "0", "--out-size", "32x8"});
        ASSERT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m")).size(), 4u) << "run " << run;
        EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"in.y4m", "out.y4m"}));
    }
}

// ---- errors -------------------------------------------------------------------

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, OneLineAndTheOutputUntouched) {
    const std::string y4m = y4mStream(coordinateFrames(64, 48, Layout::I420));
    // Every row gets all these files and picks its input by name. A 64x48 raw frame needs 4608
    // bytes, which the 1000 of small.yuv do not fill. huge.y4m is a header only, since its row
    // must fail before a frame is read. The header in longtags.y4m is 4080 bytes with its newline,
    // under the 4096 limit, so reading it succeeds and the refusal concerns the output.
    expectCleanFailure(GetParam(), {{"in.y4m", y4m},
                                    {"small.yuv", std::string(1000, '\0')},
                                    {"empty.yuv", ""},
                                    {"text.txt", "hello\n"},
                                    {"c411.y4m", "YUV4MPEG2 W64 H48 F25:1 C411\n"},
                                    {"w0.y4m", "YUV4MPEG2 W0 H48 F25:1\n"},
                                    {"badtag.y4m", "YUV4MPEG2 W64 H48 Q5\n"},
                                    {"noframe.y4m", "YUV4MPEG2 W64 H48\nFRAMX\n"},
                                    {"huge.y4m", "YUV4MPEG2 W16383 H16383\n"},
                                    {"longtags.y4m", "YUV4MPEG2 W64 H48 X" + std::string(4060, 'a') + "\n"},
                                    {"folder/", ""}});
}

const std::string kCorrect = "correct";

// Status 1 goes with a file that cannot be used, 2 with a command line that is wrong or does not
// suit the input, 3 with a refusal by the library. The message is matched as a part of the line,
// so a row may leave out a long tail. Rows that name keep.y4m as output check that it is not
// overwritten, the others that nothing new appears. --mode=-1 uses the '=' form to hand over a
// value that begins with a dash, and 18 is the first number past the last mode.
INSTANTIATE_TEST_SUITE_P(
    Cli, Errors,
    testing::Values(
        ErrorCase{"missing_input", {kCorrect, "nothing.y4m", "keep.y4m", "--mode", "0"}, 1,
                  "cannot open nothing.y4m: No such file or directory"},
        ErrorCase{"directory_input", {kCorrect, "folder", "keep.y4m", "--mode", "0"}, 1,
                  "cannot read folder: it is a directory"},
        ErrorCase{"unknown_input_type", {kCorrect, "text.txt", "keep.y4m", "--mode", "0"}, 1,
                  "text.txt: cannot tell the file type"},
        ErrorCase{"y4m_colour_space", {kCorrect, "c411.y4m", "keep.y4m", "--mode", "0"}, 1,
                  "Y4M colour space C411 is not supported"},
        ErrorCase{"y4m_zero_width", {kCorrect, "w0.y4m", "keep.y4m", "--mode", "0"}, 1, "Y4M size W0"},
        ErrorCase{"y4m_unknown_tag", {kCorrect, "badtag.y4m", "keep.y4m", "--mode", "0"}, 1, "unknown tag Q5"},
        ErrorCase{"y4m_no_frame_line", {kCorrect, "noframe.y4m", "keep.y4m", "--mode", "0"}, 1,
                  "no FRAME header before frame 1"},
        ErrorCase{"raw_without_size", {kCorrect, "small.yuv", "keep.y4m", "--mode", "0"}, 2,
                  "raw i420 frames need --size WxH"},
        ErrorCase{"raw_truncated", {kCorrect, "small.yuv", "keep.y4m", "--mode", "0", "--size", "64x48"}, 1,
                  "small.yuv ended inside frame 1 (1000 of 4608 bytes)"},
        ErrorCase{"raw_empty", {kCorrect, "empty.yuv", "keep.y4m", "--mode", "0", "--size", "64x48"}, 1,
                  "empty.yuv holds no frame"},
        ErrorCase{"size_zero", {kCorrect, "small.yuv", "keep.y4m", "--mode", "0", "--size", "0x48"}, 2,
                  "--size width: 0 is out of range (1 to 16384)"},
        ErrorCase{"out_size_odd", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--out-size", "101x100"}, 2,
                  "--out-size: 101x100 must be even"},
        ErrorCase{"out_size_zero", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--out-size", "0x100"}, 2,
                  "--out-size width: 0 is out of range (2 to 16384)"},
        ErrorCase{"out_size_oversized", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--out-size", "20000x100"}, 2,
                  "--out-size width: 20000 is out of range"},
        ErrorCase{"out_size_malformed", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--out-size", "100"}, 2,
                  "--out-size: '100' is not WxH"},
        ErrorCase{"mode_missing", {kCorrect, "in.y4m", "keep.y4m"}, 2, "correct needs --mode N"},
        ErrorCase{"mode_out_of_range", {kCorrect, "in.y4m", "keep.y4m", "--mode", "18"}, 2,
                  "--mode: 18 is out of range (0 to 17)"},
        ErrorCase{"mode_negative", {kCorrect, "in.y4m", "keep.y4m", "--mode=-1"}, 2, "--mode: -1 is out of range"},
        ErrorCase{"zoom_not_a_number", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--zoom", "abc"}, 2,
                  "--zoom: 'abc' is not a whole number"},
        ErrorCase{"zoom_out_of_range", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--zoom", "5000"}, 2,
                  "--zoom: 5000 is out of range (0 to 1000)"},
        ErrorCase{"radius_zero", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--radius", "0"}, 2,
                  "--radius: 0 is not above 0"},
        ErrorCase{"radius_fraction_in_a_mode", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "-r", "20.5"}, 2,
                  "--radius: 20.5: the modes take whole pixels"},
        ErrorCase{"mode_and_view", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--view", "flat"}, 2,
                  "--mode and --view flat exclude each other"},
        ErrorCase{"neither_mode_nor_view", {kCorrect, "in.y4m", "keep.y4m", "--yaw", "10"}, 2,
                  "correct needs --mode N|NAME (0-17, see wrp modes) or --view flat|equirect|cylindrical"},
        ErrorCase{"view_kind_unknown", {kCorrect, "in.y4m", "keep.y4m", "--view", "fisheye"}, 2,
                  "--view: 'fisheye' is not flat, equirect or cylindrical"},
        ErrorCase{"lens_unknown", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--lens", "pinhole"}, 2,
                  "--lens: 'pinhole' is not equidistant, equisolid, orthographic, stereographic, kb, ds, eucm, unified, "
                  "fov or polynomial"},
        ErrorCase{"kb_three_coefficients", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--kb", "1,2,3"}, 2,
                  "--kb: '1,2,3' is not K1,K2,K3,K4"},
        ErrorCase{"fill_out_of_range", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--fill", "16,70000,128"}, 2,
                  "--fill: 70000 is out of range (0 to 65535)"},
        ErrorCase{"mode_library_for_a_view", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--library", "wrp"},
                  2, "--library wrp serves the modes only"},
        ErrorCase{"maps_without_xmap", {"maps", "in.y4m", "--ymap", "y.pgm", "-m", "0"}, 2,
                  "maps needs --xmap X.pgm and --ymap Y.pgm"},
        ErrorCase{"maps_without_source", {"maps", "--xmap", "x.pgm", "--ymap", "y.pgm", "-m", "0"}, 2,
                  "maps needs the source: IN, or its size as --size WxH"},
        ErrorCase{"maps_bilinear", {"maps", "in.y4m", "--xmap", "x.pgm", "--ymap", "y.pgm", "--view", "flat", "-i",
                                    "bilinear"},
                  2, "--interp bilinear: remap takes one source pixel per output pixel"},
        ErrorCase{"library_refuses_the_lens", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--lens-fov", "360"},
                  3, "the library refused the view: -11 WRPC_ERR_LENS_FIELD_OF_VIEW"},
        ErrorCase{"view_out_of_range", {kCorrect, "in.y4m", "keep.y4m", "--mode", "13", "--view", "120,50"}, 2,
                  "--view x: 120 is out of range (0 to 100)"},
        ErrorCase{"tilt_not_finite", {kCorrect, "in.y4m", "keep.y4m", "--mode", "15", "--tilt", "nan"}, 2,
                  "--tilt: 'nan' is not a number"},
        ErrorCase{"center_outside_source", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--center", "64,10"}, 2,
                  "--center: 64,10 lies outside the 64x48 source"},
        ErrorCase{"format_unknown", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--format", "rgb565"}, 2,
                  "--format: 'rgb565' is not a format (i420, yv12, nv12"},
        ErrorCase{"format_for_a_mode", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--format", "yuy2"}, 2,
                  "--format yuy2: the modes correct i420 or nv12 frames"},
        ErrorCase{"format_not_converted", {kCorrect, "in.y4m", "keep.y4m", "--view", "flat", "--format", "p010"}, 2,
                  "holds i420 frames, which are converted to i420 or nv12 only"},
        ErrorCase{"option_unknown", {kCorrect, "in.y4m", "keep.y4m", "--mode", "0", "--frobnicate", "1"}, 2,
                  "unknown option --frobnicate"},
        ErrorCase{"option_without_value", {kCorrect, "in.y4m", "keep.y4m", "--mode"}, 2,
                  "--mode needs a value (N|NAME)"},
        ErrorCase{"mode_name_unknown", {kCorrect, "in.y4m", "keep.y4m", "--mode", "fisheye"}, 2,
                  "--mode: 'fisheye' is not a mode number or name (see wrp modes)"},
        ErrorCase{"flag_with_value", {kCorrect, "in.y4m", "keep.y4m", "-m", "0", "--quiet=yes"}, 2,
                  "--quiet takes no value"},
        ErrorCase{"range_unknown", {kCorrect, "in.y4m", "keep.y4m", "-m", "0", "--range", "tv"}, 2,
                  "--range: 'tv' is not limited or full"},
        // The default panorama of a 16383x16383 source is 32766x8190: refused
        // before any frame is read, as the tool could not read it back.
        ErrorCase{"y4m_header_too_long_to_read_back", {kCorrect, "longtags.y4m", "out.y4m", "-m", "0"}, 1,
                  "cannot write out.y4m: its Y4M header would be longer than 4096 bytes"},
        ErrorCase{"default_output_too_large", {kCorrect, "huge.y4m", "keep.y4m", "--mode", "0"}, 2,
                  "the output of mode 0 for a 16383x16383 source would be 32766x8190, larger than the 16384 "
                  "pixels a side this tool reads; give a smaller --out-size"},
        ErrorCase{"too_many_arguments", {kCorrect, "in.y4m", "keep.y4m", "extra.y4m", "--mode", "0"}, 2,
                  "usage: wrp correct IN OUT"},
        ErrorCase{"command_unknown", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
        ErrorCase{"output_type_unknown", {kCorrect, "in.y4m", "out.bmp", "--mode", "0"}, 2,
                  "out.bmp: cannot tell the output type"},
        ErrorCase{"output_directory_missing", {kCorrect, "in.y4m", "missing/out.y4m", "--mode", "0"}, 1,
                  "cannot create missing/out.y4m: No such file or directory"},
        ErrorCase{"output_is_directory", {kCorrect, "in.y4m", "folder", "--mode", "0", "--out-type", "y4m"}, 1,
                  "cannot write folder: it is a directory"},
        // Mode 13 refuses a view point this far out.
        ErrorCase{"library_refuses", {kCorrect, "in.y4m", "keep.y4m", "--mode", "13", "--view", "98,50"}, 3,
                  "the library refused mode 13: -15 WRPC_ERR_VIEW"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Notes, ParameterWithoutEffectIsNotedNotRefused) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    const ToolRun run = runTool(dir, {"correct", "in.y4m", "out.y4m", "--mode", "0", "--tilt", "5"});
    EXPECT_EQ(run.status, 0);
    // The whole text is compared, so a second note or any other output fails too.
    EXPECT_EQ(run.err, "wrp: note: --tilt has no effect in mode 0 (used by modes 15-17)\n");
    // --yaw is given as well to show that an option the view uses brings no note.
    const ToolRun view = runTool(dir, {"correct", "in.y4m", "out.y4m", "--view", "flat", "--tilt", "5", "--yaw", "2"});
    EXPECT_EQ(view.status, 0);
    EXPECT_EQ(view.err, "wrp: note: --tilt has no effect in camera views (used by modes 15-17)\n");
    // -q drops the note; the run is otherwise the first one again.
    const ToolRun quiet = runTool(dir, {"correct", "in.y4m", "out.y4m", "--mode", "0", "--tilt", "5", "-q"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// ---- text commands ------------------------------------------------------------

TEST(Text, HelpAndModesGoToStandardOutput) {
    const std::string dir = testDirectory();
    // Both texts must pass the same checks, so modes has to print the error names and the option
    // list too, not just its table.
    for (const Args& args : {Args{"--help"}, Args{"modes"}}) {
        const ToolRun run = runTool(dir, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("WRPC_ERR_VIEW_FIELD_OF_VIEW"), std::string::npos);
        EXPECT_NE(run.out.find("--radial-scale PCT"), std::string::npos);
        // The two spaces tell the row of mode 17 from a 17 inside a sentence, such as "modes
        // 15-17".
        EXPECT_NE(run.out.find("17  "), std::string::npos);
        EXPECT_EQ(run.out.find(kFrameLine), std::string::npos);
    }
}

TEST(Text, VersionAndTheHelpOfEachCommand) {
    const char* kCorrectUsage = "Usage: wrp correct IN OUT --mode N|NAME | --view KIND [options]\n";
    const std::string dir = testDirectory();
    const ToolRun version = runTool(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // runTool leaves standard output as written, so text commands need the LF form before lines
    // are compared.
    const std::string versionLine = unixLines(version.out);
    EXPECT_EQ(versionLine.rfind("wrp ", 0), 0u) << versionLine;
    EXPECT_EQ(versionLine.find('\n'), versionLine.size() - 1) << versionLine;
    // The second row gives no output and names an in.y4m that was never made in this directory, so
    // -h has to win before the arguments are checked or a file is opened.
    const struct {
        Args args;
        const char* usage;
        bool listsOutSize;  // --out-size is correct's alone
    } cases[] = {
        {{"correct", "--help"}, kCorrectUsage, true},
        {{"correct", "in.y4m", "-h"}, kCorrectUsage, true},
        {{"help", "correct"}, kCorrectUsage, true},
        {{"gallery", "--help"}, "Usage: wrp gallery IN OUTDIR [LENS=FILE...] [options]\n", false},
        {{"modes", "--help"}, "Usage: wrp modes\n", false},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 0) << c.usage;
        EXPECT_EQ(run.err, "");
        const std::string text = unixLines(run.out);
        EXPECT_EQ(text.rfind(c.usage, 0), 0u) << text;
        // Both sides are truth values: the option must appear in the text of correct and be absent
        // from the others.
        EXPECT_EQ(text.find("--out-size") != std::string::npos, c.listsOutSize) << text;
    }
}

}  // namespace
}  // namespace wrp_cli_test
