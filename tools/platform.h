// Everything in which the tool's POSIX and Windows builds differ: standard
// streams, files by descriptor, temporary files and the rename over an
// existing file, terminals and signals. The rest of the tool is plain C++
// over these functions. Failures return -1 or false and leave errno set,
// unless a function says otherwise.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace wrp_cli::platform {

// The characters that end a directory in a path ("/"; Windows also "\").
extern const char kPathSeparators[];

// Standard input in binary mode (Windows starts it in text mode, which turns
// CR LF into LF and ends the data at the first Ctrl-Z).
void useBinaryStdin();
// Moves the real standard output to a new descriptor, in binary mode, and
// points descriptor 1 at the null device; -1 if standard output was closed.
int takeStdout();
// A text stream on a duplicate of `fd` (on Windows in text mode: CR LF).
std::FILE* openTextStream(int fd);

int openForReading(const std::string& path);
bool isDirectory(const std::string& path);
// At most n bytes: the count, 0 at the end of the data, or -1 (errno EINTR
// when a signal cut a blocked read short, which happens on POSIX only).
long long readSome(int fd, void* out, size_t n);
long long writeSome(int fd, const void* bytes, size_t n);
int closeFile(int fd);

// Creates a new file named `prefix` plus six unique characters, open for
// writing, with the permissions a new file would get; its name goes to `path`.
int createTemporary(const std::string& prefix, std::string& path);
// Renames `from` to `to`, replacing an existing `to` (Windows' own rename
// refuses to); an empty string, or why it failed.
std::string replaceFile(const std::string& from, const std::string& to);
// errno EEXIST when it is there already.
bool makeDirectory(const std::string& path);

bool isTerminal(int fd);

// `handler` runs on SIGINT and SIGTERM, once: the next such signal ends the
// process. Blocked reads are not restarted after it (POSIX; on Windows the
// handler runs on a thread of its own and a blocked read goes on). SIGPIPE,
// where it exists, is ignored, so that a closed pipe is a write error.
void onStopSignals(void (*handler)(int));

}  // namespace wrp_cli::platform
