#include "streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "signals.h"

namespace wrp_cli {

namespace {

int g_dataFd = -1;
std::FILE* g_toolStdout = nullptr;

std::string systemError() { return std::strerror(errno); }

}  // namespace

void reserveStdoutForData() {
    std::fflush(stdout);
    g_dataFd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null > 1) {  // 1 itself when standard output was closed: then it stays there
        dup2(null, 1);
        close(null);
    }
    if (g_dataFd >= 0) g_toolStdout = fdopen(dup(g_dataFd), "w");
    if (!g_toolStdout) g_toolStdout = stderr;
}

int dataStdoutFd() { return g_dataFd; }
std::FILE* toolStdout() { return g_toolStdout; }

// ---- InputStream -----------------------------------------------------------

InputStream::InputStream(const std::string& path) {
    if (path == "-") {
        name_ = "standard input";
        fd_ = 0;
        return;
    }
    name_ = path;
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) failInput("cannot open " + path + ": " + systemError());
    ownsFd_ = true;
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) failInput("cannot read " + path + ": it is a directory");
}

InputStream::~InputStream() {
    if (ownsFd_) close(fd_);
}

size_t InputStream::readFromFd(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd_, out + done, n - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EINTR) {
            if (stopRequested()) break;
        } else {
            failInput("cannot read " + name_ + ": " + systemError());
        }
    }
    return done;
}

std::vector<uint8_t> InputStream::peek(size_t n) {
    if (ahead_.size() < n) {
        const size_t have = ahead_.size();
        ahead_.resize(n);
        ahead_.resize(have + readFromFd(ahead_.data() + have, n - have));
    }
    return std::vector<uint8_t>(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(std::min(n, ahead_.size())));
}

size_t InputStream::read(uint8_t* out, size_t n) {
    const size_t fromAhead = std::min(n, ahead_.size());
    std::copy(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(fromAhead), out);
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(fromAhead));
    return fromAhead + readFromFd(out + fromAhead, n - fromAhead);
}

bool InputStream::readLine(std::string& line, size_t maxLength) {
    line.clear();
    for (uint8_t c; read(&c, 1) == 1;) {
        if (c == '\n') return true;
        if (line.size() == maxLength) return false;
        line.push_back(static_cast<char>(c));
    }
    return false;
}

std::vector<uint8_t> InputStream::readAll(size_t limit) {
    std::vector<uint8_t> bytes;
    constexpr size_t kChunk = 1 << 20;
    for (;;) {
        const size_t have = bytes.size();
        bytes.resize(have + kChunk);
        const size_t got = read(bytes.data() + have, kChunk);
        bytes.resize(have + got);
        if (bytes.size() > limit)
            failInput(name_ + ": larger than " + std::to_string(limit >> 20) + " MiB, not read");
        if (got < kChunk) return bytes;
    }
}

// ---- OutputFile ------------------------------------------------------------

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path == "-") {
        name_ = "standard output";
        fd_ = dataStdoutFd();
        if (fd_ < 0) failInput("cannot write standard output: it is closed");
        return;
    }
    name_ = path;
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) failInput("cannot write " + path + ": the name is a directory");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        failInput("cannot write " + path + ": it is a directory");
    temporary_ = directory + "." + base + ".wrp-XXXXXX";
    fd_ = mkostemp(&temporary_[0], O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        failInput("cannot create " + path + ": " + systemError());
    }
    // mkostemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
    if (temporary_.empty()) return;
    close(fd_);
    unlink(temporary_.c_str());
}

void OutputFile::write(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd_, bytes, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failInput("cannot write " + name_ + ": " + systemError());
        bytes += put;
        n -= static_cast<size_t>(put);
    }
}

void OutputFile::commit() {
    if (temporary_.empty()) return;  // standard output, or already committed
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) failInput("cannot write " + name_ + ": " + systemError());
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
        const std::string why = systemError();
        unlink(temporary_.c_str());
        temporary_.clear();
        failInput("cannot write " + name_ + ": " + why);
    }
    temporary_.clear();
}

void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

void makeDirectories(const std::string& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            failInput("cannot create the directory " + prefix + ": " + systemError());
        if (end == std::string::npos) break;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        failInput("cannot use " + path + " as the output directory: it is not a directory");
}

}  // namespace wrp_cli
