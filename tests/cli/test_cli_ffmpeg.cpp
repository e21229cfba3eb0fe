// The maps `wrp maps` writes, read by FFmpeg's own remap filter: built when
// ffmpeg is found (CI installs it; POSIX builds).
#include <gtest/gtest.h>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

using Args = std::vector<std::string>;

// A frame whose luma differs between near pixels, so that a position one
// pixel off shows.
YuvFrame noise(int32_t width, int32_t height) {
    YuvFrame frame(width, height, Layout::I420);
    for (size_t i = 0; i < frame.bytes.size(); ++i)
        frame.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
    return frame;
}

int runFfmpeg(const std::string& dir, const Args& args) {
    Redirection streams;
    streams.stdinPath = kNullDevice;
    streams.stdoutPath = dir + "/.ffmpeg-out";
    streams.stderrPath = dir + "/.ffmpeg-err";
    Args all{"-nostdin", "-loglevel", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(WRP_FFMPEG, all, dir, streams);
}

// For a mode and for a camera view with rays that miss the lens (FFmpeg's
// black is the tool's default fill), remap's luma is the tool's, byte for
// byte.
TEST(Maps, RemapShowsTheToolsLuma) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream({noise(321, 240)}));
    const Args targets[] = {{"-m", "view-angle-outward", "-t", "30", "-p", "20"},
                            {"-m", "panorama", "-c", "150,120", "-r", "100"},
                            {"--view", "flat", "--lens", "equisolid", "--yaw", "70", "--fov", "100", "-o", "200x150"}};
    for (const Args& target : targets) {
        Args maps{"maps", "in.y4m", "--xmap", "x.pgm", "--ymap", "y.pgm"}, correct{"correct", "in.y4m", "ours.y4m"};
        maps.insert(maps.end(), target.begin(), target.end());
        correct.insert(correct.end(), target.begin(), target.end());
        const ToolRun mapsRun = runTool(dir, maps), correctRun = runTool(dir, correct);
        ASSERT_EQ(mapsRun.status, 0) << mapsRun.err;
        ASSERT_EQ(correctRun.status, 0) << correctRun.err;
        const auto ours = parseY4m(readFile(dir + "/ours.y4m"));
        ASSERT_EQ(ours.size(), 1u);
        const std::string pgmHeader =
            "P5\n" + std::to_string(ours[0].width) + " " + std::to_string(ours[0].height) + "\n65535\n";
        EXPECT_EQ(readFile(dir + "/x.pgm").rfind(pgmHeader, 0), 0u);

        ASSERT_EQ(runFfmpeg(dir, {"-i", "in.y4m", "-i", "x.pgm", "-i", "y.pgm", "-lavfi", "remap=fill=black",
                                  "-frames:v", "1", "-pix_fmt", "yuv444p", "-f", "rawvideo", "theirs.yuv"}),
                  0)
            << readFile(dir + "/.ffmpeg-err");
        const std::string theirs = readFile(dir + "/theirs.yuv");
        const std::string ourLuma(ours[0].planeY(), ours[0].planeY() + ours[0].lumaBytes());
        ASSERT_GE(theirs.size(), ourLuma.size());
        size_t differ = 0;
        for (size_t i = 0; i < ourLuma.size(); ++i) differ += ourLuma[i] != theirs[i];
        EXPECT_EQ(differ, 0u) << target[1] << ": pixels whose luma differs from remap's";
    }
}

}  // namespace
}  // namespace wrp_cli_test
