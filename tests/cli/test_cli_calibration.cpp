// --calibration: the lens of a calibration file, fitted to the source's size
// with a note, used alike by correct and point; refusals name the file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli_support.h"

namespace {

using namespace wrp_cli_test;

using Args = std::vector<std::string>;

std::string sample(const char* name) { return std::string(WRP_CALIBRATION_SAMPLES) + "/" + name; }

// The double sphere camera of a chain made at 1280x1024, on a 320x256 source.
TEST(Calibration, FileLensIsFittedToTheSourceAndShowsInTheCorrection) {
    // The correct run writes the picture, and the point run maps the centre of each output pixel
    // back to the source. The test passes only if both commands place every pixel alike.
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(320, 256, Layout::I420)));
    const Args view{"--view", "equirect", "--fov", "360,100", "-o", "128x36", "--calibration",
                    sample("camchain-ds-eucm.yaml")};
    // Both commands get the same view arguments, since their results can be compared only for one
    // and the same mapping.
    Args correct{"correct", "in.y4m", "out.y4m"}, point{"point", "in.y4m", "--from", "output", "--to", "source"};
    correct.insert(correct.end(), view.begin(), view.end());
    point.insert(point.end(), view.begin(), view.end());
    std::string input;
    // Adding 0.5 gives pixel centres. The points go out row by row, 128 * 36 = 4608 lines, and the
    // reading loop below must keep this order.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 128; ++x) input += std::to_string(x + 0.5) + " " + std::to_string(y + 0.5) + "\n";
    const ToolRun correctRun = runTool(dir, correct), pointRun = runToolPiped(dir, point, input);
    ASSERT_EQ(correctRun.status, 0) << correctRun.err;
    ASSERT_EQ(pointRun.status, 0) << pointRun.err;
    // 320 / 1280 and 256 / 1024 both give 0.25.
    EXPECT_NE(correctRun.err.find("note: --calibration: the calibration was made at 1280x1024, the source is "
                                  "320x256: focal lengths and principal point scaled by 0.25 x 0.25"),
              std::string::npos)
        << correctRun.err;
    const auto frames = parseY4m(readFile(dir + "/out.y4m"));
    std::istringstream lines(unixLines(pointRun.out));
    // Counts the pixels really compared, so that a run answering NaN everywhere cannot pass.
    int shown = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 128; ++x) {
            // Read as text first: stream extraction into a double fails on "nan", which strtod
            // accepts.
            double X = 0, Y = 0;
            std::string a, b;
            ASSERT_TRUE(static_cast<bool>(lines >> a >> b));
            X = std::strtod(a.c_str(), nullptr);
            Y = std::strtod(b.c_str(), nullptr);
            // NaN marks an output pixel with no source position, so there is nothing to compare.
            if (std::isnan(X)) continue;
            // Pixel i spans i to i + 1, so floor turns a position such as 17.8 into pixel 17.
            const Position sampled{static_cast<int32_t>(std::floor(X)), static_cast<int32_t>(std::floor(Y))};
            ASSERT_EQ(sampled, lumaSource(frames, x, y)) << x << "," << y;
            ++shown;
        }
    // A 195-degree lens fills most of a 360 x 100 panorama round its axis.
    EXPECT_GT(shown, 128 * 36 / 2);
}

TEST(Calibration, RefusalsNameTheFileAndTheReason) {
    const std::string dir = testDirectory();
    // The short intrinsics list stands on the third line, hence "bad.yaml:3" in the expected
    // message.
    writeFile(dir + "/bad.yaml", "cam0:\n  camera_model: ds\n  intrinsics: [0.1, 0.5]\n");
    const Args base{"correct", "in.y4m", "out.y4m", "--view", "flat"};
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    Args bad = base;
    bad.insert(bad.end(), {"--calibration", "bad.yaml"});
    const ToolRun badRun = runTool(dir, bad);
    EXPECT_EQ(badRun.status, 1);
    EXPECT_NE(badRun.err.find("--calibration: bad.yaml:3: cam0.intrinsics: has 2 numbers"), std::string::npos)
        << badRun.err;
    // 1920:1080 is about 1.78 and 64:48 about 1.33, so no single scale fits. This refusal exits
    // with 2, the other two with 1.
    Args crop = base;
    crop.insert(crop.end(), {"--calibration", sample("camera_info-equidistant.yaml")});
    const ToolRun cropRun = runTool(dir, crop);
    EXPECT_EQ(cropRun.status, 2);
    EXPECT_NE(cropRun.err.find("made at 1920x1080, the source is 64x48: another aspect ratio"), std::string::npos)
        << cropRun.err;
    // Checked after two refused runs that share this output name: neither may leave a file behind.
    EXPECT_FALSE(fileExists(dir + "/out.y4m"));
    // This file's 1280x1024 does not match 64x48 in shape either, so status 1 also shows that the
    // missing camera is reported ahead of the aspect ratio.
    Args camera = base;
    camera.insert(camera.end(), {"--calibration", sample("camchain-ds-eucm.yaml"), "--camera", "cam7"});
    const ToolRun cameraRun = runTool(dir, camera);
    EXPECT_EQ(cameraRun.status, 1);
    EXPECT_NE(cameraRun.err.find("cam7: no such camera in the file"), std::string::npos) << cameraRun.err;
}

}  // namespace
