// SIGINT and SIGTERM ask the tool to stop after the current frame, so that an
// interrupted run still closes and renames a valid output. A second signal
// ends the process at once, removing on its way the temporary files and
// folders of output not yet in place. SIGPIPE is ignored: a closed pipe shows
// up as a write error with its own message. On Windows only Ctrl+C (SIGINT)
// comes from outside, and a read blocked on a pipe goes on until data or the
// end.
#pragma once

#include <string>

namespace wrp_cli {

void installStopHandlers();
bool stopRequested();
int stopSignal();  // the signal that asked to stop, 0 if none

// A temporary file or (empty but for remembered files) folder that a second
// signal removes. Remembered paths are removed newest first, so a folder's
// files go before the folder. Returns a slot for forgetTemporary, or -1 when
// the path is too long or too many are remembered (it then stays behind).
int rememberTemporary(const std::string& path);
void forgetTemporary(int slot);

}  // namespace wrp_cli
