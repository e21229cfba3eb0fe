// The progress line on a clock the test sets: when it shows, what it says,
// and that the last count is not repeated.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli_support.h"
#include "progress.h"

namespace wrp_cli_test {
namespace {

using wrp_cli::Progress;

// What a Progress writes, with the time in the test's hands.
class ProgressRun {
public:
    // Writes to `path`, in the test's directory (msvcrt's tmpfile names
    // collide across processes).
    ProgressRun(const std::string& path, bool terminal, std::optional<int64_t> total)
        : file_(std::fopen(path.c_str(), "w+b")),
          progress_(file_, terminal, total, [this] { return now_; }) {}
    ~ProgressRun() { std::fclose(file_); }
    // `count` frames, `seconds` apart.
    void frames(int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            now_ += seconds;
            progress_.frameDone();
        }
    }
    std::string finish() {
        progress_.finish();
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    std::FILE* file_;
    double now_ = 100.0;
    Progress progress_;
};

// Frames a quarter of a second apart (a time binary fractions hold exactly).
constexpr double kQuarter = 0.25;

TEST(Progress, QuietForTheFirstSecond) {
    ProgressRun run(testDirectory() + "/run.txt", false, 10);
    run.frames(3, kQuarter);
    EXPECT_EQ(run.finish(), "");
}

// A line a second, the total and the time left when the count is known, and
// the last count once.
TEST(Progress, OneLineASecondAndTheLastCountOnce) {
    const std::string dir = testDirectory();
    ProgressRun run(dir + "/run.txt", false, 50);
    run.frames(8, kQuarter);
    EXPECT_EQ(run.finish(),
              "wrp: 4 of 50 frames, 4.0 fps, 12 s left\n"
              "wrp: 8 of 50 frames, 4.0 fps, 11 s left\n");
    ProgressRun unknown(dir + "/unknown.txt", false, std::nullopt);
    unknown.frames(10, kQuarter);
    EXPECT_EQ(unknown.finish(),
              "wrp: 4 frames, 4.0 fps\n"
              "wrp: 8 frames, 4.0 fps\n"
              "wrp: 10 frames, 4.0 fps\n");
}

// On a terminal the line is rewritten in place, a shorter one blanking what
// the longer left, and ends with a newline. A count estimated from the
// file's size may fall short: past it, the count alone shows.
TEST(Progress, RewrittenInPlaceOnATerminal) {
    ProgressRun run(testDirectory() + "/run.txt", true, 400);
    run.frames(4, kQuarter);
    run.frames(396, 0.0);
    run.frames(1, 1.0);
    const std::string first = "wrp: 4 of 400 frames, 4.0 fps, 1 min 39 s left", last = "wrp: 401 frames, 200.5 fps";
    EXPECT_EQ(run.finish(),
              "\r" + first + "\r" + last + std::string(first.size() - last.size(), ' ') + "\r" + last + "\n");
}

TEST(Progress, DurationText) {
    EXPECT_EQ(wrp_cli::durationText(42.4), "42 s");
    EXPECT_EQ(wrp_cli::durationText(185), "3 min 05 s");
    EXPECT_EQ(wrp_cli::durationText(7620), "2 h 07 min");
}

}  // namespace
}  // namespace wrp_cli_test
