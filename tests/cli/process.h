// Starting the tool as a child process with redirected standard streams,
// for POSIX and Windows: the one place where the end-to-end tests differ.
#pragma once

#include <string>
#include <vector>

namespace wrp_cli_test {

// The null device ("/dev/null", "NUL").
extern const char kNullDevice[];

// POSIX only: a standard descriptor (0, 1 or 2) the program starts with
// closed, and the largest file it may write (bytes; SIGXFSZ ignored, so a
// longer write fails with EFBIG as on a full disk).
struct StartState {
    int closedDescriptor = -1;
    long long fileSizeLimit = -1;
};

struct Redirection {
    std::string stdinPath;               // standard input from this file...
    const std::string* input = nullptr;  // ...or, when set, these bytes through a pipe
    std::string stdoutPath;              // standard output into this file...
    std::string* output = nullptr;       // ...or, when set, through a pipe into this string
    std::string stderrPath;
    StartState start;
};

// Runs `program` with `args` in `directory` (file paths of `streams` must be
// absolute) and waits for it: its exit status, 128 + the signal that ended
// it, or -1 when it could not be started.
int runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
               const Redirection& streams);

}  // namespace wrp_cli_test
