// wrp point: output pixels go to the source pixels the correction shows
// there, the aim centres a source pixel, and malformed lines are refused
// with their line number.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli_support.h"

namespace {

using namespace wrp_cli_test;

using Args = std::vector<std::string>;

// Keeps one entry per line, so an answer's index equals its input line's index; an empty line
// gives an empty entry. strtod reads "nan" as NaN, which the sampling test relies on, and turns a
// word that is no number into 0.
std::vector<std::vector<double>> numbersOf(const std::string& text) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(unixLines(text));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> values;
        std::string word;
        while (words >> word) values.push_back(std::strtod(word.c_str(), nullptr));
        lines.push_back(values);
    }
    return lines;
}

// Shared by both commands in the first test, since their answers can only be compared under
// identical view and lens settings. The 96x72 here must match that test's loops.
const Args kView{"--view", "flat", "--yaw", "30", "--pitch", "-15", "--fov", "110", "-o", "96x72",
                 "--lens", "ds", "--xi", "-0.2", "--alpha", "0.6", "--focal", "60", "--principal", "99.5,74.5",
                 "--lens-fov", "200"};

TEST(Point, OutputPixelsGoWhereTheCorrectionSamples) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(200, 150, Layout::I420)));
    Args correct{"correct", "in.y4m", "out.y4m"}, point{"point", "--size", "200x150", "--from", "output", "--to", "source"};
    correct.insert(correct.end(), kView.begin(), kView.end());
    point.insert(point.end(), kView.begin(), kView.end());
    std::string input;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x) input += std::to_string(x + 0.5) + " " + std::to_string(y + 0.5) + "\n";
    const ToolRun correctRun = runTool(dir, correct), pointRun = runToolPiped(dir, point, input);
    ASSERT_EQ(correctRun.status, 0) << correctRun.err;
    ASSERT_EQ(pointRun.status, 0) << pointRun.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    const auto points = numbersOf(pointRun.out);
    ASSERT_EQ(points.size(), 96u * 72u);
    int shown = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x) {
            const std::vector<double>& p = points[static_cast<size_t>(y * 96 + x)];
            ASSERT_EQ(p.size(), 2u);
            // NaN means the output pixel shows no source position. It has to be handled before the
            // cast below, as converting NaN to an integer is undefined.
            if (std::isnan(p[0])) {
                EXPECT_EQ(frames[0].planeY()[y * 96 + x], 16) << x << "," << y;  // the fill
                continue;
            }
            // Nearest sampling: the pixel that holds the position.
            const Position sampled{static_cast<int32_t>(std::floor(p[0])), static_cast<int32_t>(std::floor(p[1]))};
            ASSERT_EQ(sampled, lumaSource(frames, x, y)) << "output pixel " << x << "," << y;
            ++shown;
        }
    // Without this, a run answering NaN everywhere over a filled picture would pass; more than
    // 3456 of the 6912 pixels must show source.
    EXPECT_GT(shown, 96 * 72 / 2);
}

TEST(Point, AimCentresTheSourcePixel) {
    const std::string dir = testDirectory();
    Args aim{"point", "--size", "200x150", "--view", "flat", "--mount", "ceiling", "--from", "source", "--to", "aim"};
    const ToolRun aimRun = runToolPiped(dir, aim, "140.5 40.5\n");
    ASSERT_EQ(aimRun.status, 0) << aimRun.err;
    const auto angles = numbersOf(aimRun.out);
    ASSERT_EQ(angles.size(), 1u);
    // The angles found for the source pixel become the view's yaw and pitch; size, view and mount
    // repeat the first call so that both describe the same geometry.
    Args back{"point", "--size", "200x150", "--view", "flat", "--mount", "ceiling", "--from", "output", "--to",
              "source", "-o", "64x48", "--yaw", std::to_string(angles[0][0]), "--pitch", std::to_string(angles[0][1])};
    // The middle of the 64x48 output, which lies on a pixel corner, not a pixel centre.
    const ToolRun backRun = runToolPiped(dir, back, "32 24\n");
    ASSERT_EQ(backRun.status, 0) << backRun.err;
    const auto centre = numbersOf(backRun.out);
    ASSERT_EQ(centre.size(), 1u);
    // The tolerance leaves room for angles that went through printed decimals twice.
    EXPECT_NEAR(centre[0][0], 140.5, 0.01);
    EXPECT_NEAR(centre[0][1], 40.5, 0.01);
}

TEST(Point, RefusesMalformedLinesAndMissingDirections) {
    const std::string dir = testDirectory();
    const Args base{"point", "--size", "200x150", "--view", "flat"};
    Args both = base;
    both.insert(both.end(), {"--from", "ray", "--to", "source"});
    const ToolRun bad = runToolPiped(dir, both, "0 0 1\n# fine\n\n1 2\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("standard input line 4: '1 2' is not x y z"), std::string::npos) << bad.err;
    EXPECT_EQ(numbersOf(bad.out).size(), 1u);  // the line before it
    Args half = base;
    half.insert(half.end(), {"--from", "output", "--to", "ray"});
    // Empty input leaves only the arguments to refuse: output to ray exits with 2, where bad data
    // exits with 1.
    const ToolRun wrong = runToolPiped(dir, half, "");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("point needs --from and --to"), std::string::npos) << wrong.err;
}

}  // namespace
