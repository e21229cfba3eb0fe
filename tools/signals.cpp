#include "signals.h"

#include <csignal>

#include "platform.h"

namespace wrp_cli {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int signal) { g_stopSignal = signal; }

}  // namespace

void installStopHandlers() { platform::onStopSignals(onStopSignal); }

bool stopRequested() { return g_stopSignal != 0; }
int stopSignal() { return g_stopSignal; }

}  // namespace wrp_cli
