#include "progress.h"

#include <cstdio>

#include "platform.h"

namespace wrp_cli {

Progress::Progress() : start_(Clock::now()), lastShown_(start_), terminal_(platform::isTerminal(2)) {}

void Progress::frameDone() {
    ++frames_;
    const auto now = Clock::now();
    if (now - start_ >= std::chrono::seconds(1) && now - lastShown_ >= std::chrono::seconds(1)) show(false);
}

void Progress::finish() {
    if (shown_) show(true);
}

void Progress::show(bool last) {
    lastShown_ = Clock::now();
    const double seconds = std::chrono::duration<double>(lastShown_ - start_).count();
    std::fprintf(stderr, "%swrp: %lld frames, %.1f fps%s", terminal_ ? "\r" : "",
                 static_cast<long long>(frames_), static_cast<double>(frames_) / seconds,
                 terminal_ && !last ? "" : "\n");
    std::fflush(stderr);
    shown_ = true;
}

}  // namespace wrp_cli
