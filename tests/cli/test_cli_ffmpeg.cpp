// The maps `wrp maps` writes, read by FFmpeg's own remap filter: built when
// ffmpeg is found (CI installs it; POSIX builds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// The bundled room seen through FFmpeg's v360 as each lens sees it, its
// circle placed in a frame by overlay (at even offsets: 4:2:0 overlays round
// odd ones), then degraded and stored as JPEG: `wrp detect` finds the circle
// within 1 px, and the radius within 0.3 %.
TEST(Detect, FindsTheRoomThroughEveryLens) {
    const std::string dir = testDirectory();
    const struct {
        const char* projection;  // v360's output
        int32_t width, height, diameter, left, top;
        const char* surround;  // the canvas's colour
        const char* degrade;   // filters after the overlay
        int quality;           // JPEG -q:v
    } cases[] = {
        {"fisheye", 1280, 720, 800, 214, -46, "black", "eq=brightness=-0.1:gamma=0.8,noise=alls=10:allf=t", 25},
        {"equisolid", 1920, 1080, 500, 1300, 420, "black", "noise=alls=6:allf=t", 10},
        {"og", 800, 600, 560, 150, 20, "0x303030", "eq=contrast=1.3:brightness=0.1", 20},
        {"sg", 960, 960, 900, 40, 24, "black", "eq=brightness=-0.2", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projection);
        const int32_t twice = 2 * c.diameter;
        const std::string inside = "lte(hypot(X-" + std::to_string(c.diameter) + "+0.5,Y-" +
                                   std::to_string(c.diameter) + "+0.5)," + std::to_string(c.diameter) + ")";
        // The fisheye at twice the size, outside its circle black (v360 draws past 90 degrees there), halved.
        const std::string graph =
            std::string("[1:v]format=gbrp,v360=input=e:output=") + c.projection + ":w=" + std::to_string(twice) +
            ":h=" + std::to_string(twice) + ":pitch=-90:h_fov=180:v_fov=180,geq=r='r(X,Y)*" + inside +
            "':g='g(X,Y)*" + inside + "':b='b(X,Y)*" + inside + "',scale=" + std::to_string(c.diameter) + ":" +
            std::to_string(c.diameter) + ":flags=area[f];[0:v][f]overlay=x=" + std::to_string(c.left) +
            ":y=" + std::to_string(c.top) + "," + c.degrade;
        const std::string canvas = std::string("color=c=") + c.surround + ":s=" + std::to_string(c.width) + "x" +
                                   std::to_string(c.height) + ":d=1";
        ASSERT_EQ(runFfmpeg(dir, {"-f", "lavfi", "-i", canvas, "-i", std::string(WRP_SAMPLES_DIR) + "/room-equirect.jpg",
                                  "-filter_complex", graph, "-frames:v", "1", "-q:v", std::to_string(c.quality),
                                  "frame.jpg"}),
                  0);
        ASSERT_EQ(runFfmpeg(dir, {"-i", "frame.jpg", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe", "frame.y4m"}), 0);
        const ToolRun run = runTool(dir, {"detect", "frame.y4m", "-q"});
        ASSERT_EQ(run.status, 0) << run.err;
        double x = 0, y = 0, radius = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str(), "--center %lf,%lf --radius %lf", &x, &y, &radius), 3) << run.out;
        const double r = c.diameter / 2.0;
        EXPECT_LE(std::hypot(x - (c.left + r), y - (c.top + r)), 1.0) << run.out;
        EXPECT_LE(std::fabs(radius - r), std::max(1.0, 0.003 * r)) << run.out;
    }
}

}  // namespace
}  // namespace wrp_cli_test
