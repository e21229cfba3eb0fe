#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <direct.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX  // no min and max macros
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace wrp_cli::platform {

const char kPathSeparators[] = "/\\";

void useBinaryStdin() { _setmode(0, _O_BINARY); }

int takeStdout() {
    const int data = _dup(1);
    if (data >= 0) _setmode(data, _O_BINARY);
    const int null = _open("NUL", _O_WRONLY);
    if (null > 1) {
        _dup2(null, 1);
        _close(null);
    }
    return data;
}

std::FILE* openTextStream(int fd) {
    const int copy = _dup(fd);
    if (copy < 0) return nullptr;
    _setmode(copy, _O_TEXT);
    return _fdopen(copy, "w");
}

int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

bool isDirectory(const std::string& path) {
    struct _stat64 info {};
    return _stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

// _read and _write take an unsigned int count.
constexpr size_t kMaxTransfer = size_t{1} << 30;

long long readSome(int fd, void* out, size_t n) {
    return _read(fd, out, static_cast<unsigned>(std::min(n, kMaxTransfer)));
}

long long writeSome(int fd, const void* bytes, size_t n) {
    return _write(fd, bytes, static_cast<unsigned>(std::min(n, kMaxTransfer)));
}

int closeFile(int fd) { return _close(fd); }

int createTemporary(const std::string& prefix, std::string& path) {
    // Names from the process id and the clock; a name in use is skipped.
    unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u + GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", (seed += 0x9E3779B9u) & 0xFFFFFFu);
        path = prefix + suffix;
        const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    std::string why = text;
    while (!why.empty() && (why.back() == '\r' || why.back() == '\n' || why.back() == '.')) why.pop_back();
    return why.empty() ? "error " + std::to_string(GetLastError()) : why;
}

bool makeDirectory(const std::string& path) { return _mkdir(path.c_str()) == 0; }

bool isTerminal(int fd) { return _isatty(fd) != 0; }

void onStopSignals(void (*handler)(int)) {
    // The C runtime serves SIGINT (Ctrl+C) through a console control handler
    // and resets it to the default before calling ours. SIGTERM is only ever
    // raised by the process itself there.
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

}  // namespace wrp_cli::platform

#else  // POSIX

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wrp_cli::platform {

const char kPathSeparators[] = "/";

void useBinaryStdin() {}

int takeStdout() {
    const int data = fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null > 1) {  // 1 itself when standard output was closed: then it stays there
        dup2(null, 1);
        close(null);
    }
    return data;
}

std::FILE* openTextStream(int fd) {
    const int copy = dup(fd);
    return copy < 0 ? nullptr : fdopen(copy, "w");
}

int openForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

long long readSome(int fd, void* out, size_t n) { return ::read(fd, out, std::min<size_t>(n, SSIZE_MAX)); }

long long writeSome(int fd, const void* bytes, size_t n) { return ::write(fd, bytes, std::min<size_t>(n, SSIZE_MAX)); }

int closeFile(int fd) { return close(fd); }

int createTemporary(const std::string& prefix, std::string& path) {
    path = prefix + "XXXXXX";
    const int fd = mkostemp(&path[0], O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

std::string replaceFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

bool makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool isTerminal(int fd) { return isatty(fd) != 0; }

void onStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on a pipe returns at once with EINTR.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace wrp_cli::platform

#endif
