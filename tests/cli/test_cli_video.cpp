// Video files through the tool (tools/video_file.cpp) and `wrp batch`: built
// when the tool has FFmpeg's libraries and ffmpeg and ffprobe are found
// (POSIX). The fixtures are a few small clips ffmpeg makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

using Args = std::vector<std::string>;

struct Run {
    int status;
    std::string out, err;
};

Run runProgram(const std::string& program, const std::string& dir, const Args& args) {
    Redirection streams;
    streams.stdinPath = kNullDevice;
    streams.stdoutPath = dir + "/.program-out";
    streams.stderrPath = dir + "/.program-err";
    const int status = runProcess(program, args, dir, streams);
    return {status, readFile(streams.stdoutPath), readFile(streams.stderrPath)};
}

void ffmpeg(const std::string& dir, Args args) {
    args.insert(args.begin(), {"-nostdin", "-loglevel", "error", "-y"});
    const Run run = runProgram(WRP_FFMPEG, dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
}

// ffprobe's answer for the streams or packets of a file, one line per entry.
std::string probe(const std::string& dir, const std::string& file, const Args& what) {
    Args args{"-v", "error"};
    args.insert(args.end(), what.begin(), what.end());
    args.insert(args.end(), {"-of", "csv", file});
    const Run run = runProgram(WRP_FFPROBE, dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// Names of temporary files the tool left behind in `dir`.
std::string temporaries(const std::string& dir) {
    std::string names;
    for (const std::string& name : listDirectory(dir))
        if (name.find(".wrp-") != std::string::npos) names += name + " ";
    return names;
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// A clip with a moving picture, irregular frame times (NTSC's 30000/1001) and an audio stream.
void makeClip(const std::string& dir, const std::string& name, const std::string& size, int frames) {
    ffmpeg(dir, {"-f",        "lavfi",
                 "-i",        "testsrc2=size=" + size + ":rate=30000/1001",
                 "-f",        "lavfi",
                 "-i",        "sine=frequency=440:sample_rate=48000",
                 "-frames:v", std::to_string(frames),
                 "-t",        std::to_string(frames / 29.97),
                 "-c:v",      "libx264",
                 "-preset",   "ultrafast",
                 "-pix_fmt",  "yuv420p",
                 "-c:a",      "aac",
                 "-shortest", name});
}

const Args kView = {"--view", "flat", "--fov", "100", "--yaw", "10", "--interp", "bilinear"};

Args with(Args head, const Args& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The done-when of video files: frame count, timestamps and the audio kept,
// and pictures equal to those of the pipe path (encoded losslessly here, so
// equal byte for byte).
TEST(Video, KeepsFramesTimestampsAndAudioAndPicturesEqualThePipePath) {
    const std::string dir = testDirectory();
    makeClip(dir, "in.mp4", "160x120", 24);
    const ToolRun run =
        runTool(dir, with({"correct", "in.mp4", "out.mp4", "--crf", "0", "--preset", "ultrafast"}, kView));
    ASSERT_EQ(run.status, 0) << run.err;

    const Args streams{"-show_entries", "stream=codec_type,codec_name,r_frame_rate,time_base"};
    EXPECT_EQ(probe(dir, "out.mp4", streams), probe(dir, "in.mp4", streams));
    const Args videoTimes{"-select_streams", "v", "-show_entries", "packet=pts,duration"};
    const std::string inTimes = probe(dir, "in.mp4", videoTimes);
    EXPECT_EQ(lineCount(inTimes), 24u);
    EXPECT_EQ(probe(dir, "out.mp4", videoTimes), inTimes);
    // The audio untouched: every packet's time, size and bytes.
    const Args audio{"-select_streams",          "a", "-show_data_hash", "md5", "-show_entries",
                     "packet=pts,size,data_hash"};
    const std::string inAudio = probe(dir, "in.mp4", audio);
    EXPECT_GT(lineCount(inAudio), 10u);
    EXPECT_EQ(probe(dir, "out.mp4", audio), inAudio);

    // The pipe path: ffmpeg's frames through wrp correct - -.
    ffmpeg(dir, {"-i", "in.mp4", "-f", "yuv4mpegpipe", "-strict", "-1", "in.y4m"});
    const ToolRun pipe = runTool(dir, with({"correct", "in.y4m", "pipe.y4m"}, kView));
    ASSERT_EQ(pipe.status, 0) << pipe.err;
    ffmpeg(dir, {"-i", "out.mp4", "-f", "yuv4mpegpipe", "-strict", "-1", "decoded.y4m"});
    const auto ours = parseY4m(readFile(dir + "/decoded.y4m")), piped = parseY4m(readFile(dir + "/pipe.y4m"));
    ASSERT_EQ(ours.size(), 24u);
    ASSERT_EQ(piped.size(), 24u);
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(ours[i].bytes == piped[i].bytes) << "frame " << i;
}

// Formats reach the library as the decoder gives them and leave as they came
// (FFV1 takes each but NV12): the 10-bit and NV12 inputs hold the 8-bit
// frames' samples (times four; chroma interleaved), and their corrections
// equal the 8-bit one's.
TEST(Video, DecoderFormatsGoStraightThrough) {
    const std::string dir = testDirectory();
    const int width = 96, height = 64, frames = 3;
    ffmpeg(dir, {"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "3", "-pix_fmt", "yuv420p",
                 "-f", "rawvideo", "base.yuv"});
    const std::string base = readFile(dir + "/base.yuv");
    const size_t luma = width * height, chroma = luma / 4, frameBytes = luma + 2 * chroma;
    ASSERT_EQ(base.size(), frames * frameBytes);
    std::string ten, nv12;
    for (unsigned char c : base) ten += {static_cast<char>((c * 4) & 0xff), static_cast<char>((c * 4) >> 8)};
    for (int f = 0; f < frames; ++f) {
        const char* frame = base.data() + f * frameBytes;
        nv12.append(frame, luma);
        for (size_t i = 0; i < chroma; ++i) nv12 += {frame[luma + i], frame[luma + chroma + i]};
    }
    writeFile(dir + "/ten.yuv", ten);
    writeFile(dir + "/nv12.yuv", nv12);
    const struct {
        const char* format;
        const char* raw;
        const char* kept;
    } cases[] = {{"yuv420p", "base.yuv", "yuv420p"},
                 {"yuv420p10le", "ten.yuv", "yuv420p10le"},
                 {"nv12", "nv12.yuv", "yuv420p"},
                 {"yuv444p", nullptr, "yuv444p"},
                 {"gray", nullptr, "gray"}};
    const Args nearest = {"--view", "flat", "--fov", "90", "--yaw", "15"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string in = std::string("in-") + c.format + ".mkv",
                          out = std::string("out-") + c.format + ".mkv";
        if (c.raw)
            ffmpeg(dir, {"-f", "rawvideo", "-pix_fmt", c.format, "-s", "96x64", "-i", c.raw, "-c:v",
                         std::string(c.format) == "nv12" ? "rawvideo" : "ffv1", in});
        else
            ffmpeg(dir, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "96x64", "-i", "base.yuv", "-pix_fmt",
                         c.format, "-c:v", "ffv1", in});
        const ToolRun run = runTool(dir, with({"correct", in, out, "--codec", "ffv1"}, nearest));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(probe(dir, out, {"-show_entries", "stream=width,height,pix_fmt"}),
                  std::string("stream,96,64,") + c.kept + "\n");
    }
    ffmpeg(dir, {"-i", "out-yuv420p.mkv", "-f", "rawvideo", "eight-out.yuv"});
    ffmpeg(dir, {"-i", "out-yuv420p10le.mkv", "-f", "rawvideo", "ten-out.yuv"});
    ffmpeg(dir, {"-i", "out-nv12.mkv", "-f", "rawvideo", "nv12-out.yuv"});
    const std::string eight = readFile(dir + "/eight-out.yuv"), tenOut = readFile(dir + "/ten-out.yuv");
    ASSERT_EQ(eight.size(), base.size());
    ASSERT_EQ(tenOut.size(), 2 * eight.size());
    size_t differ = 0;
    for (size_t i = 0; i < eight.size(); ++i) {
        const int sample = static_cast<uint8_t>(tenOut[2 * i]) | static_cast<uint8_t>(tenOut[2 * i + 1]) << 8;
        differ += sample != static_cast<uint8_t>(eight[i]) * 4;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_TRUE(readFile(dir + "/nv12-out.yuv") == eight);
}

// A cut or corrupt input: exit 1, one line saying where it broke, and the
// frames before it in a valid output.
TEST(Video, DamagedInputKeepsTheFramesBeforeIt) {
    const std::string dir = testDirectory();
    makeClip(dir, "whole.mkv", "160x120", 60);
    ffmpeg(dir, {"-i", "whole.mkv", "-c", "copy", "whole.ts"});
    const std::string mkv = readFile(dir + "/whole.mkv"), ts = readFile(dir + "/whole.ts");
    std::string corrupt = mkv;
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 4000; ++i)
        corrupt[i] = static_cast<char>(i * 7);
    writeFile(dir + "/cut.mkv", mkv.substr(0, mkv.size() / 2));
    writeFile(dir + "/cut.ts", ts.substr(0, ts.size() / 2));
    writeFile(dir + "/corrupt.mkv", corrupt);
    for (const char* name : {"cut.mkv", "cut.ts", "corrupt.mkv"}) {
        SCOPED_TRACE(name);
        const std::string out = std::string("out-") + name;
        const ToolRun run = runTool(dir, with({"correct", name, out}, kView));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        const size_t holds = run.err.find("holds the ");
        ASSERT_NE(holds, std::string::npos) << run.err;
        const int said = std::atoi(run.err.c_str() + holds + 10);
        EXPECT_GT(said, 5);
        EXPECT_LT(said, 60);
        const std::string frames = probe(
            dir, out, {"-count_frames", "-select_streams", "v", "-show_entries", "stream=nb_read_frames"});
        const std::string count =
            "stream," + std::to_string(said) + "\n";  // MPEG-TS adds a line of its program
        EXPECT_EQ(frames.substr(frames.size() - std::min(frames.size(), count.size())), count) << frames;
        EXPECT_EQ(temporaries(dir), "");
    }
}

// An MP4 cut with an edit list (ffmpeg -ss ... -c copy) holds pictures it
// does not show: fewer pictures than its sample count is no damage, and the
// output shows what the input shows.
TEST(Video, EditListIsNoDamage) {
    const std::string dir = testDirectory();
    makeClip(dir, "whole.mp4", "96x64", 60);
    ffmpeg(dir, {"-ss", "0.7", "-i", "whole.mp4", "-c", "copy", "trimmed.mp4"});
    const ToolRun run = runTool(dir, with({"correct", "trimmed.mp4", "out.mp4"}, kView));
    EXPECT_EQ(run.status, 0) << run.err;
    const Args count{"-count_frames", "-select_streams", "v", "-show_entries", "stream=nb_read_frames"};
    const std::string shown = probe(dir, "trimmed.mp4", count);
    EXPECT_NE(probe(dir, "trimmed.mp4", {"-select_streams", "v", "-show_entries", "stream=nb_frames"}), shown)
        << "the fixture has no edit list to test";
    EXPECT_EQ(probe(dir, "out.mp4", count), shown);
}

TEST(Video, Refusals) {
    const std::string dir = testDirectory();
    makeClip(dir, "in.mp4", "64x48", 3);
    ffmpeg(dir, {"-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "aac", "sound.m4a"});
    writeFile(dir + "/text.mkv", "not a video\n");
    const struct {
        Args args;
        int status;
        const char* message;
    } cases[] = {
        {{"correct", "in.mp4", "out.mp4", "--view", "flat", "--codec", "mpeg4", "--crf", "20"},
         2,
         "--crf: the encoder mpeg4 has no such setting"},
        {{"correct", "in.mp4", "out.mp4", "--view", "flat", "--codec", "nosuchcodec"},
         2,
         "--codec: 'nosuchcodec' is no video encoder"},
        {{"correct", "sound.m4a", "out.mp4", "--view", "flat"}, 1, "sound.m4a holds no video stream"},
        {{"correct", "text.mkv", "out.mp4", "--view", "flat"}, 1, "cannot read text.mkv"},
        {{"correct", "missing.mp4", "out.mp4", "--view", "flat"}, 1, "cannot read missing.mp4"},
        {{"correct", "in.mp4", "out.mp4", "--view", "flat", "--center", "70,20"},
         2,
         "--center: 70,20 lies outside the 64x48 source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(dir + "/out.mp4"));
    }
    EXPECT_EQ(temporaries(dir), "");
}

// ---- wrp batch ---------------------------------------------------------------

std::vector<std::string> outputs(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : listDirectory(folder))
        if (name[0] != '.') names.push_back(name);
    return names;
}

// A batch killed (SIGKILL, with the corrections it started) mid-archive
// keeps the files it finished; the next run skips them, does the rest and
// leaves no temporary, and every output equals that of one uninterrupted run.
TEST(Batch, ResumesAfterAKill) {
    const std::string dir = testDirectory();
    makeDirectory(dir + "/archive");
    for (const char* name : {"a.mkv", "b.mkv", "c.mkv", "d.mkv"})
        makeClip(dir, std::string("archive/") + name, "320x240", 90);
    const Args batch = with({"batch", "archive", "--jobs", "1", "--threads", "1"}, kView);

    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        Args words = with({WRP_TOOL}, with(batch, {"--out-dir", "killed"}));
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(WRP_TOOL, argv.data());
        _exit(127);
    }
    setpgid(child, child);
    // Killed once the first file is in place and the second is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !fileExists(dir + "/killed/a.mkv"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(outputs(dir + "/killed"), std::vector<std::string>{"a.mkv"}) << "the kill came too late";

    const ToolRun resumed = runTool(dir, with(batch, {"--out-dir", "killed"}));
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("skipped archive/a.mkv"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("wrp batch: 3 done, 1 skipped, 0 failed"), std::string::npos) << resumed.out;
    const ToolRun whole = runTool(dir, with(batch, {"--out-dir", "whole"}));
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(listDirectory(dir + "/killed"), (std::vector<std::string>{"a.mkv", "b.mkv", "c.mkv", "d.mkv"}))
        << "a temporary file stayed";
    for (const char* name : {"a.mkv", "b.mkv", "c.mkv", "d.mkv"})
        EXPECT_TRUE(readFile(dir + "/killed/" + name) == readFile(dir + "/whole/" + name)) << name;
}

// Failed files are listed with their reasons and make the exit status 1;
// the others are done.
TEST(Batch, SummaryListsFailuresWithReasons) {
    const std::string dir = testDirectory();
    makeDirectory(dir + "/in");
    makeClip(dir, "in/good.mp4", "64x48", 3);
    writeFile(dir + "/in/broken.mp4", "not a video\n");
    writeFile(dir + "/in/.hidden.mp4", "left out\n");
    makeClip(dir, "other.mp4", "64x48", 2);
    const ToolRun run =
        runTool(dir, with({"batch", "in", "other.mp4", "--out-dir", "out", "--jobs", "2"}, kView));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("wrp batch: 2 done, 0 skipped, 1 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("failed: in/broken.mp4: cannot read in/broken.mp4"), std::string::npos) << run.out;
    EXPECT_EQ(listDirectory(dir + "/out"), (std::vector<std::string>{"good.mp4", "other.mp4"}));

    const ToolRun usage = runTool(dir, with({"batch", "in"}, kView));
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage: wrp batch IN... --out-dir DIR"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace wrp_cli_test
