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

std::vector<std::string> temporaryFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& name : listDirectory(dir))
        if (name.rfind(".out.y4m.wrp-", 0) == 0) names.push_back(name);
    return names;
}

// The tool correcting a stream from a pipe into out.y4m, three of its four
// frames written and the fourth not yet sent.
struct MidStream {
    pid_t child;
    int feed;  // the pipe's write end
};

const size_t kThreeFramesOut =
    std::string("YUV4MPEG2 W32 H8 F25:1 XCOLORRANGE=LIMITED\n").size() + 3 * (6 + wrp_cli::frameBytes(32, 8));

MidStream startMidStream(const std::string& dir) {
    const std::string stream = y4mStream(coordinateFrames(64, 48, Layout::I420));
    int feed[2];
    EXPECT_EQ(pipe(feed), 0);
    // Made before the fork: the child only redirects and starts the tool.
    const std::vector<std::string> command =
        toolCommand({"correct", "-", "out.y4m", "--mode", "0", "--out-size", "32x8"});
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(feed[1]);
        dup2(feed[0], 0);
        const int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(feed[0]);
    const size_t header = stream.find('\n') + 1, frameSize = 6 + wrp_cli::frameBytes(64, 48);
    EXPECT_EQ(write(feed[1], stream.data(), header + 3 * frameSize), static_cast<ssize_t>(header + 3 * frameSize));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool written = false; !written && std::chrono::steady_clock::now() < deadline;) {
        for (const std::string& name : temporaryFiles(dir)) {
            struct stat info {};
            written = written || (stat((dir + "/" + name).c_str(), &info) == 0 &&
                                  static_cast<size_t>(info.st_size) == kThreeFramesOut);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {child, feed[1]};
}

// Ends the input too, in case a signal came just before the tool's read
// began (it then waits for data instead of seeing EINTR); the exit status,
// or 128 + the signal that ended it.
int finish(const MidStream& run) {
    close(run.feed);
    int status = 0;
    waitpid(run.child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Interrupt : public testing::TestWithParam<int> {};

// A stream cut short by a signal still ends as a valid file holding every
// frame done, renamed into place.
TEST_P(Interrupt, LeavesAValidOutput) {
    const int signalNumber = GetParam();
    const std::string dir = testDirectory();
    const MidStream run = startMidStream(dir);
    kill(run.child, signalNumber);
    EXPECT_EQ(finish(run), 128 + signalNumber);
    EXPECT_NE(readFile(dir + "/.stderr").find("interrupted; out.y4m holds the 3 frames done"), std::string::npos)
        << readFile(dir + "/.stderr");
    const std::string out = readFile(dir + "/out.y4m");
    EXPECT_EQ(out.size(), kThreeFramesOut);
    EXPECT_EQ(parseY4m(out).size(), 3u);
}

// A second signal right after the first ends the tool at once; whether the
// output was already in place or not, no temporary file stays behind.
TEST_P(Interrupt, TwiceLeavesNoTemporaryFile) {
    const int signalNumber = GetParam();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string dir = testDirectory();
        const MidStream run = startMidStream(dir);
        ASSERT_EQ(temporaryFiles(dir).size(), 1u);
        kill(run.child, signalNumber);
        kill(run.child, signalNumber);
        EXPECT_EQ(finish(run), 128 + signalNumber);
        EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
        if (fileExists(dir + "/out.y4m")) {
            EXPECT_EQ(parseY4m(readFile(dir + "/out.y4m")).size(), 3u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, Interrupt, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "sigint" : "sigterm"; });

}  // namespace
}  // namespace wrp_cli_test
