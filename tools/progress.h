// Frames done and frames per second on standard error, once a run has taken
// longer than a second: rewritten in place on a terminal, one line per
// second otherwise.
#pragma once

#include <chrono>
#include <cstdint>

namespace wrp_cli {

class Progress {
public:
    Progress();
    void frameDone();
    void finish();  // the last count, if anything was shown
    int64_t frames() const { return frames_; }

private:
    void show(bool last);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    int64_t frames_ = 0;
    bool shown_ = false;
    bool terminal_;
};

}  // namespace wrp_cli
