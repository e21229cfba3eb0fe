// Everything in which the tool's POSIX and Windows builds differ: standard
// streams, files by descriptor, temporary files and the rename over an
// existing file, terminals and signals. The rest of the tool is plain C++
// over these functions. Failures return -1 or false and leave errno set,
// unless a function says otherwise.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace wrp_cli::platform {

// The characters that end a directory in a path ("/"; Windows also "\").
extern const char kPathSeparators[];

// Standard input in binary mode (Windows starts it in text mode, which turns
// CR LF into LF and ends the data at the first Ctrl-Z).
void useBinaryStdin();
// Points each of descriptors 0, 1 and 2 that is closed at start at the null
// device, so that no file the tool opens later takes its number (a closed
// standard error would otherwise make the first file opened its messages'
// destination). Then moves the real standard output to a new descriptor, in
// binary mode, and points descriptor 1 at the null device. Returns that
// descriptor, -1 if standard output was closed; `stdinClosed` says whether
// standard input was.
int takeStandardStreams(bool& stdinClosed);
// A text stream on a duplicate of `fd` (on Windows in text mode: CR LF).
std::FILE* openTextStream(int fd);

int openForReading(const std::string& path);
bool isDirectory(const std::string& path);
bool exists(const std::string& path);
// An existing file that is neither a regular file nor a directory: a device,
// a pipe, a socket.
bool isSpecialFile(const std::string& path);
int openForWriting(const std::string& path);  // an existing file, in place
// At most n bytes: the count, 0 at the end of the data, or -1 (errno EINTR
// when a signal cut a blocked read short, which happens on POSIX only).
long long readSome(int fd, void* out, size_t n);
// The size of the regular file open on `fd`, or -1 (a pipe, a terminal, ...).
long long regularFileSize(int fd);
long long writeSome(int fd, const void* bytes, size_t n);
// lseek: the new offset, or -1 (a pipe, a terminal).
long long seekFile(int fd, long long offset, int whence);
int closeFile(int fd);

// Creates a new file named `prefix` plus six unique characters, open for
// writing, with the permissions a new file would get; its name goes to `path`.
int createTemporary(const std::string& prefix, std::string& path);
// Renames `from` to `to`, replacing an existing `to` (Windows' own rename
// refuses to); an empty string, or why it failed.
std::string replaceFile(const std::string& from, const std::string& to);
// errno EEXIST when it is there already.
bool makeDirectory(const std::string& path);

// The file a path names once every symbolic link on its last part is
// followed (a relative link from the link's folder); the path itself when
// it is no link, or the link is broken at a missing target (then that target).
std::string resolveLinks(const std::string& path);
// The file's bytes, and a folder's entries, on the disk; 0 or -1 with errno.
int syncFile(int fd);
int syncDirectory(const std::string& directory);  // "" for the current one
// Removes this user's regular files in `directory` ("" or ending in a
// separator) named `prefix` plus exactly `suffixLength` characters and last
// written more than `olderThanSeconds` ago.
void removeStaleFiles(const std::string& directory, const std::string& prefix, size_t suffixLength,
                      long long olderThanSeconds);

bool isTerminal(int fd);

// Creates a new folder named `prefix` plus six unique characters, with the
// permissions a new folder would get; its name goes to `path`.
bool createTemporaryDirectory(const std::string& prefix, std::string& path);
bool removeDirectory(const std::string& path);  // an empty one

// `handler` runs on every SIGINT and SIGTERM. Blocked reads are not restarted
// after it (POSIX; on Windows the handler runs on a thread of its own and a
// blocked read goes on). SIGPIPE, where it exists, is ignored, so that a
// closed pipe is a write error.
void onStopSignals(void (*handler)(int));
// Runs `start` with SIGINT and SIGTERM blocked in the calling thread, so
// that the threads it starts never take them (POSIX; Windows runs the
// handler on a thread of its own anyway).
void withStopSignalsBlocked(const std::function<void()>& start);
// For signal handlers: removes a file or an empty folder, and ends the
// process as `signal` does (POSIX: by that signal; Windows: exit 128 + signal).
void removeInHandler(const char* path);
void endBySignal(int signal);

}  // namespace wrp_cli::platform
