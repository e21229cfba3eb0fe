// End-to-end tests of the tool's interruption by SIGINT and SIGTERM (POSIX
// builds: Windows has no way to send these to another process).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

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

}  // namespace
}  // namespace wrp_cli_test
