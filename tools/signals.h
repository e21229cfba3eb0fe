// SIGINT and SIGTERM ask the tool to stop after the current frame, so that an
// interrupted run still closes and renames a valid output. A second signal
// ends the process at once. SIGPIPE is ignored: a closed pipe shows up as a
// write error with its own message. On Windows only Ctrl+C (SIGINT) comes
// from outside, and a read blocked on a pipe goes on until data or the end.
#pragma once

namespace wrp_cli {

void installStopHandlers();
bool stopRequested();
int stopSignal();  // the signal that asked to stop, 0 if none

}  // namespace wrp_cli
