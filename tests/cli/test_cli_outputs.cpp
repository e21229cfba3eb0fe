// End-to-end tests of how the tool replaces its outputs (POSIX builds:
// symbolic links and file times set by the test): through a symbolic link
// to its target, the temporaries of killed runs removed, --no-fsync.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "cli_support.h"

namespace wrp_cli_test {
namespace {

const std::vector<std::string> kCorrect = {"correct", "in.y4m", "out.y4m", "--mode", "0", "--out-size", "32x8"};

std::string preparedDirectory() {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    return dir;
}

// The bytes of out.y4m from a run in a directory of its own.
std::string expectedOutput() {
    const std::string dir = preparedDirectory();
    const ToolRun run = runTool(dir, kCorrect);
    EXPECT_EQ(run.status, 0) << run.err;
    return readFile(dir + "/out.y4m");
}

bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void makeOld(const std::string& path, long seconds) {
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// An output path that is a symbolic link (to a file, to a link, or to a
// file not there yet) is written through: the target gets the output, the
// link stays a link.
TEST(Outputs, ThroughASymbolicLinkToItsTarget) {
    const std::string expected = expectedOutput();
    const std::string dir = preparedDirectory();
    writeFile(dir + "/real.y4m", "old bytes");
    makeDirectory(dir + "/sub");
    ASSERT_EQ(symlink("../real.y4m", (dir + "/sub/hop.y4m").c_str()), 0);
    const struct {
        const char* link;
        const char* target;
        const char* finalFile;
    } cases[] = {{"out.y4m", "real.y4m", "real.y4m"},
                 {"out.y4m", "sub/hop.y4m", "real.y4m"},
                 {"out.y4m", "missing.y4m", "missing.y4m"}};
    for (const auto& c : cases) {
        unlink((dir + "/" + c.link).c_str());
        ASSERT_EQ(symlink(c.target, (dir + "/" + c.link).c_str()), 0);
        const ToolRun run = runTool(dir, kCorrect);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(isLink(dir + "/" + c.link)) << c.target;
        EXPECT_EQ(readFile(dir + "/" + c.finalFile), expected) << c.target;
        for (const std::string& name : listDirectory(dir))
            EXPECT_EQ(name.find(".wrp-"), std::string::npos) << name << " left after writing through " << c.target;
    }
    EXPECT_TRUE(isLink(dir + "/sub/hop.y4m"));
}

// Temporaries of the same output that no run has written for over an hour
// are a killed run's and go; a fresh one (a run still writing), one of
// another output and names off the pattern stay.
TEST(Outputs, StaleTemporariesOfKilledRunsAreRemoved) {
    const std::string dir = preparedDirectory();
    const std::string stale = ".out.y4m.wrp-Ab12Cd", fresh = ".out.y4m.wrp-Ef34Gh";
    const std::vector<std::string> kept = {fresh, ".out.y4m.wrp-Ab12Cd7", ".out.y4m.wrp-Ab12", ".other.y4m.wrp-Ab12Cd",
                                           "out.y4m.wrp-Ab12Cd"};
    writeFile(dir + "/" + stale, "half a frame");
    makeOld(dir + "/" + stale, 2 * 3600);
    for (const std::string& name : kept) {
        writeFile(dir + "/" + name, "someone's");
        if (name != fresh) makeOld(dir + "/" + name, 2 * 3600);
    }
    const ToolRun run = runTool(dir, kCorrect);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fileExists(dir + "/" + stale));
    for (const std::string& name : kept) EXPECT_TRUE(fileExists(dir + "/" + name)) << name;
}

// Without syncing, the same bytes.
TEST(Outputs, NoFsyncWritesTheSameBytes) {
    const std::string expected = expectedOutput();
    const std::string dir = preparedDirectory();
    std::vector<std::string> args = kCorrect;
    args.push_back("--no-fsync");
    const ToolRun run = runTool(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/out.y4m"), expected);
}

}  // namespace
}  // namespace wrp_cli_test
