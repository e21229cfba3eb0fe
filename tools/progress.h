// Frames done, frames per second and, when the input's frame count is known,
// the total and the time left, on standard error once a run has taken longer
// than a second: rewritten in place on a terminal, one line per second
// otherwise, and the last count once at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace wrp_cli {

class Progress {
public:
    using Clock = std::function<double()>;  // seconds, from any fixed start

    // `out` null: counts only (--quiet). `terminal`: one line rewritten in place.
    Progress(std::FILE* out, bool terminal, std::optional<int64_t> total, Clock clock = steadySeconds);
    void frameDone();
    void finish();  // the last count, if anything was shown and it changed since
    int64_t frames() const { return frames_; }

    static double steadySeconds();

private:
    void show(bool last);
    std::string text(double seconds, bool last) const;
    std::FILE* out_;
    bool terminal_;
    std::optional<int64_t> total_;
    Clock clock_;
    double start_, lastShown_;
    int64_t frames_ = 0;
    int64_t framesShown_ = -1;  // none shown yet
    size_t lastLength_ = 0;     // of the line on a terminal, to blank what a shorter one leaves
};

// "42 s", "3 min 05 s", "2 h 07 min".
std::string durationText(double seconds);

}  // namespace wrp_cli
