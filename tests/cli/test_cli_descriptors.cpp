// End-to-end tests of the tool started with one of its standard descriptors
// closed (POSIX builds: Windows offers no such start). Whichever is closed,
// the data stays free of a library's line and of the tool's own messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

constexpr const char* kFrameLine = "CPU version";

struct ClosedCase {
    const char* name;
    int closed;
    std::vector<std::string> args;  // IN is in.y4m, cut.y4m (its last frame cut short) or "-" (in.y4m's bytes)
    int status;
    size_t frames;    // in the output
    const char* err;  // part of standard error, or empty for none at all
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedAtStart : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedAtStart, KeepsTheDataClean) {
    const ClosedCase& c = GetParam();
    const std::string dir = testDirectory();
    const std::string y4m = y4mStream(coordinateFrames(64, 48, Layout::I420));
    writeFile(dir + "/in.y4m", y4m);
    writeFile(dir + "/cut.y4m", y4m.substr(0, y4m.size() - 100));
    const ToolRun run = runToolPiped(dir, c.args, y4m, StartState{c.closed, -1});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (*c.err) {
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
    }
    const std::string data = c.args[2] == "-" ? run.out : readFile(dir + "/out.y4m");
    EXPECT_EQ(data.find(kFrameLine), std::string::npos) << "the library's line is in the data";
    EXPECT_EQ(data.find("wrp"), std::string::npos) << "a message is in the data";
    const auto frames = parseY4m(data);
    EXPECT_EQ(frames.size(), c.frames);
    if (c.frames > 0) {
        EXPECT_EQ(data.size(), std::string("YUV4MPEG2 W32 H8 F25:1 XCOLORRANGE=LIMITED\n").size() +
                                   c.frames * (6 + wrp_cli::frameBytes(32, 8)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ClosedAtStart,
    testing::Values(
        // The descriptor the library's line goes to must not be standard input's.
        ClosedCase{"stdin_file_to_stdout", 0, {"correct", "in.y4m", "-", "-m", "6", "-o", "32x8"}, 0, 4, ""},
        ClosedCase{"stdin_read", 0, {"correct", "-", "out.y4m", "-m", "6", "-o", "32x8"}, 1, 0,
                   "wrp: cannot read standard input: it is closed"},
        ClosedCase{"stdout_file_to_file", 1, {"correct", "in.y4m", "out.y4m", "-m", "6", "-o", "32x8"}, 0, 4, ""},
        ClosedCase{"stdout_written", 1, {"correct", "in.y4m", "-", "-m", "6", "-o", "32x8"}, 1, 0,
                   "wrp: cannot write standard output: it is closed"},
        // Standard error's number must not go to a file the tool opens, or
        // notes and messages would land in it.
        ClosedCase{"stderr_pipe_to_file", 2, {"correct", "-", "out.y4m", "-m", "6", "-o", "32x8", "--tilt", "1"}, 0,
                   4, ""},
        ClosedCase{"stderr_cut_file_to_stdout", 2, {"correct", "cut.y4m", "-", "-m", "6", "-o", "32x8"}, 1, 3, ""},
        ClosedCase{"stderr_cut_file_to_file", 2, {"correct", "cut.y4m", "out.y4m", "-m", "6", "-o", "32x8"}, 1, 3,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe (or a device such as /dev/null) named as the output is written in
// place: renaming a finished file over it would leave a plain file there.
TEST(SpecialOutput, AFifoIsWrittenInPlace) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    const std::string fifo = dir + "/out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Open for reading first, so that the tool's open does not wait; 4 small
    // frames fit the pipe's buffer.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ToolRun run = runTool(dir, {"correct", "in.y4m", "out.fifo", "--out-type", "y4m", "-m", "0", "-o", "32x8"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string data;
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(got));
    close(reader);
    EXPECT_EQ(parseY4m(data).size(), 4u);
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"in.y4m", "out.fifo"}));
}

// The one run through the four functions of wrp.h, whose frame correction
// prints a line on standard output that the tool parks on /dev/null: with
// standard input closed at start (so that the first descriptor opened is 0,
// not the stdout it must not be confused with) the data holds the camera
// library's bytes and no line.
TEST(ModeLibrary, SameBytesAndNoLineWithStandardInputClosed) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    const std::vector<std::string> args{"correct", "in.y4m", "-", "-m", "view-angle-outward", "-t", "30", "-p", "20"};
    std::vector<std::string> throughWrp = args;
    throughWrp.insert(throughWrp.end(), {"--library", "wrp"});
    const ToolRun camera = runToolPiped(dir, args, "");
    const ToolRun wrp = runToolPiped(dir, throughWrp, "", StartState{0, -1});
    ASSERT_EQ(camera.status, 0) << camera.err;
    ASSERT_EQ(wrp.status, 0) << wrp.err;
    EXPECT_EQ(wrp.err, "");
    EXPECT_EQ(wrp.out.find(kFrameLine), std::string::npos) << "the library's line is in the data";
    EXPECT_EQ(parseY4m(wrp.out).size(), 4u);
    EXPECT_TRUE(wrp.out == camera.out) << "the two libraries' bytes differ";
}

}  // namespace
}  // namespace wrp_cli_test
