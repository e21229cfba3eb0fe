/*
 * Puts descriptor, path and signal calls behind one set of functions, written twice, for Windows
 * and for POSIX, of which the preprocessor keeps one. Many are thin calls that hand the system's
 * result and errno straight back. Those with steps of their own take over the standard streams,
 * make temporaries under new names and deliver stop signals. The stream takeover belongs before
 * other files are opened, while numbers 0 to 2 can still be filled. A handler given to the signal
 * functions is called for the rest of the run, so it must stay valid.
 */
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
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

namespace {

// Asked of the process's handles: the C runtime's own checks of a closed
// descriptor end the process through its invalid-parameter handler.
bool isOpen(int fd) {
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = GetStdHandle(which[fd]);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void pointAtNull(int fd) {
    const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    // The new descriptor can itself be fd when that number was free; closing it then would undo
    // the work, so only a different one is duplicated and closed.
    if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
    }
}

}  // namespace

int takeStandardStreams(bool& stdinClosed) {
    bool wasOpen[3];
    // All three answers are taken before any repair, because a descriptor pointed at the null
    // device looks open afterwards.
    for (int fd = 0; fd < 3; ++fd) wasOpen[fd] = isOpen(fd);
    for (int fd = 0; fd < 3; ++fd)
        if (!wasOpen[fd]) pointAtNull(fd);
    stdinClosed = !wasOpen[0];
    // Duplicated before descriptor 1 is redirected below, or the copy would lead to the null
    // device as well. A standard output closed at start gives -1, not a copy of its replacement.
    const int data = wasOpen[1] ? _dup(1) : -1;
    if (data >= 0) _setmode(data, _O_BINARY);
    pointAtNull(1);
    return data;
}

// The stream owns a duplicate, so closing it leaves the caller's fd open.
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

bool exists(const std::string& path) {
    struct _stat64 info {};
    return _stat64(path.c_str(), &info) == 0;
}

bool isSpecialFile(const std::string& path) {
    struct _stat64 info {};
    return _stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG &&
           (info.st_mode & _S_IFMT) != _S_IFDIR;
}

int openForWriting(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

// _read and _write take an unsigned int count.
constexpr size_t kMaxTransfer = size_t{1} << 30;

// A request of 3 GiB is cut to 1 GiB, a count that also fits _read's int result, so callers loop
// until they have enough.
long long readSome(int fd, void* out, size_t n) {
    return _read(fd, out, static_cast<unsigned>(std::min(n, kMaxTransfer)));
}

long long writeSome(int fd, const void* bytes, size_t n) {
    return _write(fd, bytes, static_cast<unsigned>(std::min(n, kMaxTransfer)));
}

long long seekFile(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }

long long regularFileSize(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG ? info.st_size : -1;
}

int closeFile(int fd) { return _close(fd); }

int createTemporary(const std::string& prefix, std::string& path) {
    // Names from the process id and the clock; a name in use is skipped.
    unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u + GetTickCount();
    // Each try adds an odd constant and keeps the low 24 bits, so the 100 tries give 100 different
    // names. Six hex digits and the terminator take 7 of the 8 bytes in suffix.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", (seed += 0x9E3779B9u) & 0xFFFFFFu);
        path = prefix + suffix;
        const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE);
        // Only a name in use is worth another try; a different error, such as a missing folder,
        // returns -1 at once with errno set.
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

bool createTemporaryDirectory(const std::string& prefix, std::string& path) {
    unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u + GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", (seed += 0x9E3779B9u) & 0xFFFFFFu);
        path = prefix + suffix;
        if (_mkdir(path.c_str()) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool removeDirectory(const std::string& path) { return _rmdir(path.c_str()) == 0; }

bool isTerminal(int fd) { return _isatty(fd) != 0; }

namespace {

void (*g_stopHandler)(int) = nullptr;

// The C runtime serves SIGINT (Ctrl+C) through a console control handler and
// resets it to the default before calling ours: set it again each time.
// SIGTERM is only ever raised by the process itself there.
extern "C" void rearmAndHandle(int signal) {
    std::signal(signal, rearmAndHandle);
    g_stopHandler(signal);
}

}  // namespace

void onStopSignals(void (*handler)(int)) {
    // Stored before the signals are hooked up, as rearmAndHandle calls through it from the first
    // signal on.
    g_stopHandler = handler;
    std::signal(SIGINT, rearmAndHandle);
    std::signal(SIGTERM, rearmAndHandle);
}

void withStopSignalsBlocked(const std::function<void()>& start) { start(); }

void removeInHandler(const char* path) {
    if (_unlink(path) != 0) _rmdir(path);
}

// _exit skips atexit functions and the flushing of streams. SIGINT is 2, so Ctrl+C ends with
// status 130.
void endBySignal(int signal) { _exit(128 + signal); }

// Links are followed by the rename itself on Windows (MoveFileEx replaces
// the link), which the tool leaves as it is there.
std::string resolveLinks(const std::string& path) { return path; }

int syncFile(int fd) { return _commit(fd); }

int syncDirectory(const std::string&) { return 0; }  // NTFS needs no directory flush

void removeStaleFiles(const std::string&, const std::string&, size_t, long long) {}

}  // namespace wrp_cli::platform

#else  // POSIX

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace wrp_cli::platform {

const char kPathSeparators[] = "/";

void useBinaryStdin() {}

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

void pointAtNull(int fd) {
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
}

}  // namespace

int takeStandardStreams(bool& stdinClosed) {
    bool wasOpen[3];
    for (int fd = 0; fd < 3; ++fd) wasOpen[fd] = isOpen(fd);
    for (int fd = 0; fd < 3; ++fd)
        if (!wasOpen[fd]) pointAtNull(fd);
    stdinClosed = !wasOpen[0];
    // The last argument asks for the lowest free number from 3 up, clear of the standard
    // descriptors; close-on-exec keeps the copy out of programs started later.
    const int data = wasOpen[1] ? fcntl(1, F_DUPFD_CLOEXEC, 3) : -1;
    pointAtNull(1);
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

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool isSpecialFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

int openForWriting(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }

long long readSome(int fd, void* out, size_t n) { return ::read(fd, out, std::min<size_t>(n, SSIZE_MAX)); }

long long writeSome(int fd, const void* bytes, size_t n) { return ::write(fd, bytes, std::min<size_t>(n, SSIZE_MAX)); }

long long seekFile(int fd, long long offset, int whence) { return lseek(fd, offset, whence); }

long long regularFileSize(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

int closeFile(int fd) { return close(fd); }

int createTemporary(const std::string& prefix, std::string& path) {
    // mkostemp overwrites the six X characters in the string itself, so path ends up holding the
    // real name.
    path = prefix + "XXXXXX";
    const int fd = mkostemp(&path[0], O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the old value goes back at once.
    umask(mask);
    // With a mask of 022 this gives 0666 & ~022 = 0644.
    fchmod(fd, 0666 & ~mask);
    return fd;
}

std::string replaceFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

bool makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool createTemporaryDirectory(const std::string& prefix, std::string& path) {
    path = prefix + "XXXXXX";
    if (!mkdtemp(&path[0])) return false;
    // mkdtemp makes the folder private; give it the mode a new folder would get.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), 0777 & ~mask);
    return true;
}

bool removeDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool isTerminal(int fd) { return isatty(fd) != 0; }

void onStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // Both stop signals are held back while either is handled, so the handler is not interrupted
    // by the other one in the same thread.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // No SA_RESTART: a read blocked on a pipe returns at once with EINTR.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void withStopSignalsBlocked(const std::function<void()>& start) {
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so threads made inside start
    // keep both signals blocked after the mask here is restored.
    pthread_sigmask(SIG_BLOCK, &stop, &previous);
    start();
    // The saved mask is put back instead of unblocking both, so a caller that had them blocked
    // keeps them so.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// unlink, rmdir, signal and raise are async-signal-safe. The signal is
// blocked while its handler runs, so it takes effect as the handler returns.
void removeInHandler(const char* path) {
    if (unlink(path) != 0) rmdir(path);
}

void endBySignal(int signal) {
    // The default action comes back first; otherwise raise would only bring the handler in again.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

std::string resolveLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit
        struct stat info {};
        // A missing path and one that is no link both end the walk here, so a broken link yields
        // the name of its absent target.
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(at.c_str(), &target[0], target.size());
        if (n <= 0) return at;
        // readlink writes no terminator and returns the length, so the padding is cut off here.
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') {
            const size_t slash = at.rfind('/');
            // A relative target counts from the link's own folder: a/out pointing to ../b/x
            // becomes a/../b/x. A link path without a slash adds nothing in front.
            target = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
        }
        at = target;
    }
    // Reached after 40 hops, for instance when links form a loop; the last path found is returned
    // without an error.
    return at;
}

int syncFile(int fd) { return fsync(fd); }

int syncDirectory(const std::string& directory) {
    const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Some file systems take no fsync of a directory; nothing to wait for there.
    const int status = fsync(fd) == 0 || errno == EINVAL ? 0 : -1;
    // close may change errno, and the caller reports the one from fsync.
    const int saved = errno;
    close(fd);
    errno = saved;
    return status;
}

void removeStaleFiles(const std::string& directory, const std::string& prefix, size_t suffixLength,
                      long long olderThanSeconds) {
    DIR* folder = opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // The length test spares longer names with the same beginning: for .a.wrp- and a suffix of
        // 6, only names of 13 characters pass.
        if (name.size() != prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = directory + name;
        struct stat info {};
        // lstat looks at the entry itself, so a link with a matching name is left alone, as are
        // other users' files.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (now - info.st_mtime > olderThanSeconds) unlink(path.c_str());
    }
    closedir(folder);
}

}  // namespace wrp_cli::platform

#endif
