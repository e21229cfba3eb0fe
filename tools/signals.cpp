#include "signals.h"

#include <csignal>
#include <cstring>

#include "platform.h"

namespace wrp_cli {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

// Fixed storage: the handler may neither allocate nor lock. A slot is filled
// before it is marked used and unmarked before it is reused.
constexpr int kSlots = 64;
constexpr size_t kMaxPath = 1024;
char g_paths[kSlots][kMaxPath];
volatile std::sig_atomic_t g_used[kSlots];

extern "C" void onStopSignal(int signal) {
    if (g_stopSignal == 0) {
        g_stopSignal = signal;
        return;
    }
    for (int slot = kSlots - 1; slot >= 0; --slot)
        if (g_used[slot]) platform::removeInHandler(g_paths[slot]);
    platform::endBySignal(signal);
}

}  // namespace

void installStopHandlers() { platform::onStopSignals(onStopSignal); }

bool stopRequested() { return g_stopSignal != 0; }
int stopSignal() { return g_stopSignal; }

int rememberTemporary(const std::string& path) {
    if (path.size() >= kMaxPath) return -1;
    for (int slot = 0; slot < kSlots; ++slot)
        if (!g_used[slot]) {
            std::memcpy(g_paths[slot], path.c_str(), path.size() + 1);
            g_used[slot] = 1;
            return slot;
        }
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0) g_used[slot] = 0;
}

}  // namespace wrp_cli
