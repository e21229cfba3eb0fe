/*
 * Counts frames and, at most once a second, prints a status line made from the count and the time
 * since construction. frameDone() decides whether a line is due, show() prints it, and finish()
 * closes the run. Time comes from the given clock alone.
 */
#include "progress.h"

#include <chrono>

namespace wrp_cli {

double Progress::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// clock_ is declared before start_ and lastShown_, so it is already set when they are initialised
// from it.
Progress::Progress(std::FILE* out, bool terminal, std::optional<int64_t> total, Clock clock)
    : out_(out), terminal_(terminal), total_(total), clock_(std::move(clock)), start_(clock_()), lastShown_(start_) {}

void Progress::frameDone() {
    ++frames_;
    if (!out_) return;
    const double now = clock_();
    if (now - start_ >= 1.0 && now - lastShown_ >= 1.0) show(false);
}

// A terminal gets a closing line even for an unchanged count, because only that line carries the
// final newline.
void Progress::finish() {
    if (out_ && framesShown_ >= 0 && (terminal_ || framesShown_ != frames_)) show(true);
}

// Rounds before choosing the form, so 59.6 becomes 60 and prints as "1 min 00 s".
std::string durationText(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", s);
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
    return text;
}

std::string Progress::text(double seconds, bool last) const {
    const double fps = seconds > 0 ? static_cast<double>(frames_) / seconds : 0.0;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f fps", fps);
    std::string line = "wrp: " + std::to_string(frames_);
    // A count from the file's size is an estimate; past it, only the count shows.
    const bool withTotal = total_ && *total_ >= frames_;
    if (withTotal) line += " of " + std::to_string(*total_);
    line += std::string(" frames, ") + rate;
    // With 40 of 100 frames done in 10 s the rate is 4 fps, and the remaining 60 give "15 s left".
    if (withTotal && !last && fps > 0)
        line += ", " + durationText(static_cast<double>(*total_ - frames_) / fps) + " left";
    return line;
}

void Progress::show(bool last) {
    lastShown_ = clock_();
    std::string line = text(lastShown_ - start_, last);
    if (terminal_) {
        const size_t length = line.size();
        if (length < lastLength_) line.append(lastLength_ - length, ' ');
        lastLength_ = length;
        line = "\r" + line;
    }
    if (!terminal_ || last) line += "\n";
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    framesShown_ = frames_;
}

}  // namespace wrp_cli
