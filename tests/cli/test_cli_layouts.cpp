// wrp correct --layout and --views: each rectangle of the output is the
// single view of its settings at the rectangle's size, byte for byte.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace {

using namespace wrp_cli_test;

using Args = std::vector<std::string>;

// Position and size are in luma pixels of the whole output. x and y must be even, because the
// chroma comparison halves them to find the rectangle in the subsampled planes.
struct Rect {
    int32_t x, y, width, height;
    Args view;  // the options of its single view
};

// Luma and both chroma planes of rectangle `r` of `frame`, against `single`.
void expectRectangle(const wrp_cli::YuvFrame& frame, const wrp_cli::YuvFrame& single, const Rect& r) {
    // Each plane is indexed with its own frame's width as the stride. For the rectangle at 64,48
    // in a frame 128 wide, the single view's first luma sample is compared with index 48 * 128 +
    // 64 = 6208.
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            ASSERT_EQ(frame.plane(0)[(r.y + y) * frame.width + r.x + x], single.plane(0)[y * single.width + x])
                << "luma " << x << "," << y;
    for (int32_t p = 1; p < 3; ++p)
        for (int32_t j = 0; j < single.chromaHeight(); ++j)
            for (int32_t i = 0; i < single.chromaWidth(); ++i)
                ASSERT_EQ(frame.plane(p)[(r.y / 2 + j) * frame.chromaWidth() + r.x / 2 + i],
                          single.plane(p)[j * single.chromaWidth() + i])
                    << "plane " << p << " " << i << "," << j;
}

// Needs in.y4m in `dir` already. It runs the layout once at 128x96, then one correction per
// rectangle at that rectangle's size, and compares them frame by frame. A failed ASSERT leaves
// only this function, so the calling test carries on with its next layout.
void expectLayout(const std::string& dir, const Args& layoutArgs, const std::vector<Rect>& rects) {
    Args run{"correct", "in.y4m", "out.y4m", "-o", "128x96"};
    run.insert(run.end(), layoutArgs.begin(), layoutArgs.end());
    const ToolRun layout = runTool(dir, run);
    ASSERT_EQ(layout.status, 0) << layout.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    // Without this, an output with no frames would agree with equally empty single views and
    // nothing would be compared.
    ASSERT_FALSE(frames.empty());
    for (const Rect& r : rects) {
        SCOPED_TRACE(testing::Message() << "rectangle at " << r.x << "," << r.y);
        Args one{"correct", "in.y4m", "one.y4m", "-o", std::to_string(r.width) + "x" + std::to_string(r.height)};
        one.insert(one.end(), r.view.begin(), r.view.end());
        const ToolRun single = runTool(dir, one);
        ASSERT_EQ(single.status, 0) << single.err;
        const auto singles = parseY4m(readFile(dir + "/one.y4m"));
        ASSERT_EQ(singles.size(), frames.size());
        for (size_t f = 0; f < frames.size(); ++f) expectRectangle(frames[f], singles[f], r);
    }
}

}  // namespace

TEST(Layout, NamedAndListedLayoutsAreTheirSingleViews) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(200, 150, Layout::I420)));
    const Args common{"--mount", "ceiling", "--pitch", "-30", "--fov", "80", "--interp", "bilinear"};
    Args quad{"--layout", "2x2", "--yaw", "20"};
    quad.insert(quad.end(), common.begin(), common.end());
    std::vector<Rect> quadrants;
    for (int k = 0; k < 4; ++k) {
        // The yaws step by 90 from the given 20: 20, 110, 200, and for the last 290 - 360 = -70.
        Args view{"--view", "flat", "--yaw", std::to_string(20 + 90 * k - (k == 3 ? 360 : 0))};
        view.insert(view.end(), common.begin(), common.end());
        // Quadrants run row by row: k = 0 is at 0,0, k = 1 at 64,0, k = 2 at 0,48 and k = 3 at
        // 64,48.
        quadrants.push_back({k % 2 * 64, k / 2 * 48, 64, 48, view});
    }
    expectLayout(dir, quad, quadrants);

    // A list, from a file and as the option's text; keys left out take the view options.
    const std::string list = "x=0 y=0 width=80 height=96 yaw=-45 kind=equirect hfov=120\n"
                             "x=80 y=16 width=48 height=64 yaw=60 pitch=-10 interpolation=nearest\n";
    writeFile(dir + "/views.txt", "# two views\n" + list);
    Args first{"--view", "equirect", "--yaw", "-45", "--fov", "120"}, second{"--yaw", "60", "--pitch", "-10"};
    // The common options go in front so that the view's own values come after them, as --fov 120
    // does after --fov 80. The expected pictures rely on the last value of a repeated option
    // winning.
    first.insert(first.begin(), common.begin(), common.end());
    first.insert(first.end(), {"--fov", "120"});
    second.insert(second.begin(), common.begin(), common.end());
    // The second line of the list names no kind and no hfov, so its single view is flat and keeps
    // the common --fov 80.
    second.insert(second.end(), {"--interp", "nearest", "--view", "flat"});
    const std::vector<Rect> listed{{0, 0, 80, 96, first}, {80, 16, 48, 64, second}};
    Args fromFile{"--views", "views.txt"}, fromText{"--views", list.substr(0, list.size() - 1)};
    fromFile.insert(fromFile.end(), common.begin(), common.end());
    fromText.insert(fromText.end(), common.begin(), common.end());
    // In the option's text a semicolon separates the views in place of the line break. The final
    // newline was cut off above, so the one replaced here is the break between the two views, at
    // the same index in both strings.
    fromText[1][list.find('\n')] = ';';
    expectLayout(dir, fromFile, listed);
    expectLayout(dir, fromText, listed);
}

TEST(Layout, RefusedLayoutsSayWhy) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(200, 150, Layout::I420)));
    struct Case {
        Args args;
        std::string says;
    };
    // Each case pairs the options with a part of the message that must name the cause, such as the
    // view's number, counted from 1, and the offending key. In the fourth, with left-out positions
    // taken as 0, the views share columns 32 to 63.
    const Case cases[] = {
        {{"--layout", "3x3"}, "--layout: '3x3' is not a layout"},
        {{"--layout", "2x2", "--mode", "0"}, "--layout and --views take camera views, not --mode"},
        {{"--views", "width=64 height=48 yaw=east"}, "--views: view 1: \"yaw=east\": not a number"},
        {{"--views", "width=64 height=48; x=32 width=64 height=48"}, "WRPC_ERR_LAYOUT"},
        {{"--views", "missing.txt"}, "--views: cannot read missing.txt"},
    };
    for (const Case& c : cases) {
        Args run{"correct", "in.y4m", "out.y4m", "-o", "128x96"};
        run.insert(run.end(), c.args.begin(), c.args.end());
        const ToolRun result = runTool(dir, run);
        // Any failing status will do here; the message tells the cases apart.
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}
