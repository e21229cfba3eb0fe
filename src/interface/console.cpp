#include "console.h"

#include <cstdio>

namespace wrp {

// Flushed at once so that the line keeps its place among the caller's own
// output on other streams and descriptors.
void announceCorrectedFrame() {
    std::fputs("CPU version\n", stdout);
    std::fflush(stdout);
}

}  // namespace wrp
