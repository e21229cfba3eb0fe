// `wrp detect` and `--circle auto` on Y4M streams of rendered fisheye frames
// whose circle is known (tests/camera/circle_frames.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "camera/circle_frames.h"
#include "cli_support.h"

namespace wrp_cli_test {
namespace {

using Args = std::vector<std::string>;

// Chroma is filled with 128, the neutral value, from the start of the U plane to the end of the
// buffer. That covers U and V in one go because I420 stores V directly after U.
YuvFrame frameOf(const circle_frames::Settings& s) {
    const std::vector<uint8_t> luma = circle_frames::render(s);
    YuvFrame frame(s.width, s.height, Layout::I420);
    std::copy(luma.begin(), luma.end(), frame.planeY());
    std::fill(frame.planeU(), frame.bytes.data() + frame.bytes.size(), uint8_t{128});
    return frame;
}

// The circle spans x from 202.2 to 804.6, inside the 960 columns, but y from -38.5 to 563.9,
// outside the 540 rows. The rim is therefore visible at the left and right while the top and
// bottom arcs are missing.
circle_frames::Settings offCentre() {
    circle_frames::Settings s;
    s.width = 960;
    s.height = 540;
    s.centreX = 503.4;
    s.centreY = 262.7;
    s.radius = 301.2;  // cut at the top and bottom
    s.noiseSigma = 2.0;
    return s;
}

struct Circle {
    double x, y, radius;
};

// The one line of `wrp detect` (CR LF on Windows).
Circle parseCircle(const std::string& text) {
    const std::string out = unixLines(text);
    // Starts at zero because a failed parse is reported but still returns. Gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    Circle c{};
    char end = 0;
    // The fourth conversion, %c, takes the character right after the radius, so a count of 4 also
    // proves that the line does not stop at the number.
    EXPECT_EQ(std::sscanf(out.c_str(), "--center %lf,%lf --radius %lf%c", &c.x, &c.y, &c.radius, &end), 4) << out;
    EXPECT_EQ(end, '\n');
    // The first newline must be the last character, which rules out a second line after the one
    // sscanf read.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    return c;
}

// The centre may be off by 1 pixel in distance, not per axis. The radius may be off by 1 pixel or
// 0.3 %, whichever is larger: 0.3 % of 301.2 is about 0.9, so 1 pixel applies here, and the
// percentage takes over above a radius of about 333.
void expectNear(const Circle& c, const circle_frames::Settings& s) {
    EXPECT_LE(std::hypot(c.x - s.centreX, c.y - s.centreY), 1.0) << c.x << "," << c.y;
    EXPECT_LE(std::fabs(c.radius - s.radius), std::max(1.0, 0.003 * s.radius)) << c.radius;
}

TEST(Detect, PrintsTheCircleAsOptions) {
    const std::string dir = testDirectory();
    const circle_frames::Settings s = offCentre();
    writeFile(dir + "/in.y4m", y4mStream({frameOf(s)}));
    const ToolRun run = runTool(dir, {"detect", "in.y4m"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectNear(parseCircle(run.out), s);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.err.rfind("wrp: confidence ", 0), 0u) << run.err;
    EXPECT_EQ(runTool(dir, {"detect", "in.y4m", "-q"}).err, "");
}

// Each file lights half the rim; together they show it all. A stream's
// first frames count the same way.
TEST(Detect, ReadsSeveralFilesAndFrames) {
    const std::string dir = testDirectory();
    circle_frames::Settings left = offCentre(), right = offCentre();
    // The dark ranges of the two frames overlap from 180 to 200 and otherwise divide 0 to 360
    // between them. Centre and radius stay the same in both, which is why one expected circle
    // serves for the pair.
    left.darkFrom = 0.0, left.darkTo = 200.0;
    right.darkFrom = 180.0, right.darkTo = 360.0;
    const YuvFrame a = frameOf(left), b = frameOf(right);
    writeFile(dir + "/a.y4m", y4mStream({a}));
    writeFile(dir + "/b.y4m", y4mStream({b}));
    writeFile(dir + "/ab.y4m", y4mStream({a, b}));
    for (const Args& args : {Args{"detect", "a.y4m", "b.y4m"}, Args{"detect", "ab.y4m"}}) {
        const ToolRun run = runTool(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        expectNear(parseCircle(run.out), left);
        EXPECT_NE(run.err.find("(2 frames)"), std::string::npos) << run.err;
    }
}

TEST(Detect, RefusesFramesWithoutACircle) {
    const std::string dir = testDirectory();
    circle_frames::Settings perspective = offCentre();
    // The farthest frame corner is about 575 pixels from the centre, so a rim at 4000 lies wholly
    // outside the picture.
    perspective.radius = 4000.0;  // the scene fills the frame
    perspective.fieldOfViewDegrees = 30.0;
    writeFile(dir + "/scene.y4m", y4mStream({frameOf(perspective)}));
    writeFile(dir + "/small.y4m", y4mStream({YuvFrame(320, 240, Layout::I420)}));
    writeFile(dir + "/in.y4m", y4mStream({frameOf(offCentre())}));
    const ToolRun run = runTool(dir, {"detect", "scene.y4m"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Compared as a whole, so any additional line on standard error fails the test too.
    EXPECT_EQ(run.err, "wrp: no image circle in scene.y4m: no flat dark surround around the picture, or too "
                       "little of its rim inside the frame\n");
    const ToolRun sizes = runTool(dir, {"detect", "in.y4m", "small.y4m"});
    // Status 2 marks input that cannot be used together, here 960x540 with 320x240, and also a
    // call without files. Status 1 above means the frames were read but held no circle.
    EXPECT_EQ(sizes.status, 2);
    EXPECT_NE(sizes.err.find("frames of one camera"), std::string::npos) << sizes.err;
    EXPECT_EQ(runTool(dir, {"detect"}).status, 2);
}

// --circle auto corrects every frame as the printed options do, the frames
// read for the detection included; modes take it in whole pixels.
TEST(Detect, CircleAutoCorrectsAsThePrintedCircle) {
    const std::string dir = testDirectory();
    const circle_frames::Settings s = offCentre();
    circle_frames::Settings second = s;
    second.seed = 2;
    const YuvFrame a = frameOf(s), b = frameOf(second);
    writeFile(dir + "/in.y4m", y4mStream({a, b, a, b, a, b}));  // more frames than detection reads
    const ToolRun detected = runTool(dir, {"detect", "in.y4m"});
    ASSERT_EQ(detected.status, 0) << detected.err;
    const Circle c = parseCircle(detected.out);
    std::istringstream line(detected.out);
    // Splitting at white space yields four arguments, --center, its pair, --radius and its number.
    // The correction then gets the very text that was printed, not numbers reformatted by the
    // test, and a CR before the LF drops out.
    const Args printed{std::istream_iterator<std::string>(line), std::istream_iterator<std::string>()};
    char whole[64], wholeRadius[32];
    // std::round takes halves away from zero, while %.0f alone usually takes them to the even
    // neighbour: 262.5 becomes 263 here but would print as 262. After rounding, %.0f just drops
    // the fraction.
    std::snprintf(whole, sizeof whole, "%.0f,%.0f", std::round(c.x), std::round(c.y));
    std::snprintf(wholeRadius, sizeof wholeRadius, "%.0f", std::round(c.radius));
    const struct {
        Args target;
        Args circle;
    } cases[] = {
        {{"--view", "flat", "--fov", "120", "-q"}, printed},
        {{"--mode", "panorama", "-q"}, {"--center", whole, "--radius", wholeRadius}},
    };
    // This c hides the detected Circle of the same name, whose values the cases already hold as
    // text.
    for (const auto& c : cases) {
        Args automatic = {"correct", "in.y4m", "auto.y4m", "--circle", "auto"};
        Args given = {"correct", "in.y4m", "given.y4m"};
        automatic.insert(automatic.end(), c.target.begin(), c.target.end());
        given.insert(given.end(), c.target.begin(), c.target.end());
        given.insert(given.end(), c.circle.begin(), c.circle.end());
        const ToolRun a1 = runTool(dir, automatic), g1 = runTool(dir, given);
        ASSERT_EQ(a1.status, 0) << a1.err;
        ASSERT_EQ(g1.status, 0) << g1.err;
        const std::string out = readFile(dir + "/auto.y4m");
        // Equal files alone would not show that the frames consumed by the detection were written
        // as well; the count of six does.
        EXPECT_EQ(parseY4m(out).size(), 6u);
        // EXPECT_TRUE on a comparison keeps a failure from printing two whole binary streams, as
        // EXPECT_EQ would.
        EXPECT_TRUE(out == readFile(dir + "/given.y4m")) << c.target[1];
    }
}

TEST(Detect, CircleAutoRefusals) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream({frameOf(offCentre())}));
    const struct {
        Args args;
        int status;
        const char* message;
    } cases[] = {
        {{"correct", "in.y4m", "out.y4m", "--view", "flat", "--circle", "found"}, 2, "is not given or auto"},
        {{"correct", "in.y4m", "out.y4m", "--view", "flat", "--circle", "auto", "--radius", "9"}, 2, "not both"},
        {{"maps", "--size", "960x540", "--xmap", "x.pgm", "--ymap", "y.pgm", "--view", "flat", "--circle", "auto"},
         2, "give IN"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Nothing may be created by a refused call. This check has to come before the successful
        // run below, which writes the same out.y4m.
        EXPECT_FALSE(fileExists(dir + "/out.y4m"));
    }
    // A mode that reads no circle does not look for one: a frame without it is fine.
    writeFile(dir + "/blank.y4m", y4mStream({YuvFrame(320, 240, Layout::I420)}));
    const ToolRun unread = runTool(dir, {"correct", "blank.y4m", "out.y4m", "--mode", "view-angle", "--circle", "auto"});
    EXPECT_EQ(unread.status, 0) << unread.err;
    // The ignored option is reported as a note while the status stays 0.
    EXPECT_NE(unread.err.find("--circle has no effect in mode 15"), std::string::npos) << unread.err;
}

}  // namespace
}  // namespace wrp_cli_test
