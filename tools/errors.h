// The one way the tool reports a problem: a ToolError carries a single line
// for standard error and the exit status that main returns.
#pragma once

#include <stdexcept>
#include <string>

namespace wrp_cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitInputOutput = 1,  // a file is missing, unreadable, unsupported, corrupt or unwritable
    kExitUsage = 2,        // bad command line or a parameter out of range
    kExitLibrary = 3,      // the library refused with a status code
    kExitInterrupted = 130 // SIGINT or SIGTERM; the output holds the frames done (SIGTERM: 143)
};

class ToolError : public std::runtime_error {
public:
    ToolError(ExitStatus status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

// A stream that ends inside a frame, or is corrupt after its header: the
// frames before it are good, and `correct` keeps them.
class DamagedInput : public ToolError {
public:
    explicit DamagedInput(const std::string& message) : ToolError(kExitInputOutput, message) {}
};

[[noreturn]] inline void failUsage(const std::string& message) {
    throw ToolError(kExitUsage, message);
}
[[noreturn]] inline void failInput(const std::string& message) {
    throw ToolError(kExitInputOutput, message);
}

}  // namespace wrp_cli
