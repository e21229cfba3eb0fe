/*
 * Carries the tool's bytes in and out: InputStream reads a file or standard input with look-ahead,
 * while OutputFile and OutputFolder normally write beside the destination and rename into place on
 * commit. prepareStandardStreams must run first, as the path "-" and toolStdout depend on the
 * globals it sets. An output destroyed without a commit removes its temporary. Temporaries are
 * also handed to the signal code while they exist, so that a second stop signal can delete them. A
 * read cut short by a stop request looks like the end of the data.
 */
#include "streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "platform.h"
#include "signals.h"

namespace wrp_cli {

namespace {

int g_dataFd = -1;
bool g_stdinClosed = false;
std::FILE* g_toolStdout = nullptr;

std::string systemError() { return std::strerror(errno); }

}  // namespace

void prepareStandardStreams() {
    // Text still buffered must go out now, since descriptor 1 leads to the null device after the
    // next steps.
    std::fflush(stdout);
    platform::useBinaryStdin();
    // To be run once: a second call would take the null device, by then on descriptor 1, for the
    // real standard output.
    g_dataFd = platform::takeStandardStreams(g_stdinClosed);
    if (g_dataFd >= 0) g_toolStdout = platform::openTextStream(g_dataFd);
    if (!g_toolStdout) g_toolStdout = stderr;
}

int dataStdoutFd() { return g_dataFd; }
std::FILE* toolStdout() { return g_toolStdout; }

// ---- InputStream -----------------------------------------------------------

InputStream::InputStream(const std::string& path) {
    if (path == "-") {
        name_ = "standard input";
        // Needed because descriptor 0 then reads the null device, and a closed input would pass
        // for an empty one.
        if (g_stdinClosed) failInput("cannot read standard input: it is closed");
        fd_ = 0;
        return;
    }
    name_ = path;
    // Checked first: Windows refuses to open a directory at all.
    if (platform::isDirectory(path)) failInput("cannot read " + path + ": it is a directory");
    fd_ = platform::openForReading(path);
    if (fd_ < 0) failInput("cannot open " + path + ": " + systemError());
    ownsFd_ = true;
}

InputStream::~InputStream() {
    if (ownsFd_) platform::closeFile(fd_);
}

size_t InputStream::readFromFd(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        const long long got = platform::readSome(fd_, out + done, n - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EINTR) {
            // A signal without a stop request is retried; with one, the bytes so far are returned,
            // so a short count means end of data or a stop.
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
        // Trims to what arrived: with 4 bytes held, peek(10) asks for 6, and if 3 come the buffer
        // ends at 7 and so does the result.
        ahead_.resize(have + readFromFd(ahead_.data() + have, n - have));
    }
    return std::vector<uint8_t>(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(std::min(n, ahead_.size())));
}

size_t InputStream::read(uint8_t* out, size_t n) {
    const size_t fromAhead = std::min(n, ahead_.size());
    std::copy(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(fromAhead), out);
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(fromAhead));
    const size_t got = fromAhead + readFromFd(out + fromAhead, n - fromAhead);
    // Counted on delivery, not on peek, so bytesLeft still includes bytes waiting in ahead_.
    consumed_ += static_cast<int64_t>(got);
    return got;
}

std::optional<int64_t> InputStream::bytesLeft() const {
    const long long size = platform::regularFileSize(fd_);
    if (size < 0) return std::nullopt;
    return std::max<int64_t>(0, size - consumed_);
}

bool InputStream::readLine(std::string& line, size_t maxLength) {
    line.clear();
    for (uint8_t c; read(&c, 1) == 1;) {
        if (c == '\n') return true;
        // Tested before the byte is added: with maxLength 3, "abc" and a newline succeeds, while
        // the d of "abcd" is consumed and gives false. Data ending without a newline also gives
        // false, with the text left in line.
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
        // Checked after each chunk, so the buffer can pass the limit by up to one chunk before the
        // input is refused.
        if (bytes.size() > limit)
            failInput(name_ + ": larger than " + std::to_string(limit >> 20) + " MiB, not read");
        if (got < kChunk) return bytes;
    }
}

// ---- OutputFile ------------------------------------------------------------

namespace {

bool gSyncOutputs = true;

// The temporaries' names: ".NAME.wrp-" and six characters.
const char kTemporaryMark[] = ".wrp-";
// Must equal the number of characters createTemporary adds, or the removal of stale files would
// match none of them.
constexpr size_t kTemporarySuffix = 6;
// A run writes its temporary as it goes; one not written for an hour was
// left by a run that was killed, and is removed by the next run to the
// same output.
constexpr long long kStaleTemporarySeconds = 3600;

}  // namespace

void syncOutputs(bool sync) { gSyncOutputs = sync; }

OutputFile::OutputFile(const std::string& given) : path_(platform::resolveLinks(given)) {
    const std::string& path = path_;
    if (path == "-") {
        name_ = "standard output";
        fd_ = dataStdoutFd();
        if (fd_ < 0) failInput("cannot write standard output: it is closed");
        return;
    }
    name_ = given;
    const std::string directory = parentOf(path);
    // directory keeps its slash, so out/a.yuv splits into out/ and a.yuv, and a path ending in a
    // slash leaves base empty.
    const std::string base = path.substr(directory.size());
    if (base.empty()) failInput("cannot write " + path + ": the name is a directory");
    if (platform::isDirectory(path)) failInput("cannot write " + path + ": it is a directory");
    if (platform::isSpecialFile(path)) {
        // A device or a pipe (/dev/null, a FIFO) cannot be replaced, and a
        // rename would put a plain file in its place: written in place.
        fd_ = platform::openForWriting(path);
        if (fd_ < 0) failInput("cannot write " + path + ": " + systemError());
        ownsFd_ = true;
        return;
    }
    platform::removeStaleFiles(directory, "." + base + kTemporaryMark, kTemporarySuffix,
                               kStaleTemporarySeconds);
    // Made in the destination's own folder, so that the rename in commit stays within one file
    // system.
    fd_ = platform::createTemporary(directory + "." + base + kTemporaryMark, temporary_);
    if (fd_ < 0) {
        temporary_.clear();
        failInput("cannot create " + path + ": " + systemError());
    }
    signalSlot_ = rememberTemporary(temporary_);
}

OutputFile::~OutputFile() {
    if (ownsFd_) platform::closeFile(fd_);
    // Non-empty only while an uncommitted temporary exists, so nothing more happens after a commit
    // or for standard output.
    if (temporary_.empty()) return;
    platform::closeFile(fd_);
    std::remove(temporary_.c_str());
    forgetTemporary(signalSlot_);
}

void OutputFile::write(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const long long put = platform::writeSome(fd_, bytes, n);
        // Retried even when a stop was requested, so the current buffer is written whole.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failInput("cannot write " + name_ + ": " + systemError());
        bytes += put;
        n -= static_cast<size_t>(put);
    }
}

long long OutputFile::seek(long long offset, int whence) { return platform::seekFile(fd_, offset, whence); }

void OutputFile::commit() {
    if (ownsFd_) {
        // Cleared before closing, so the destructor does not close the same number again if this
        // fails.
        ownsFd_ = false;
        if (platform::closeFile(fd_) != 0) failInput("cannot write " + name_ + ": " + systemError());
        return;
    }
    if (temporary_.empty()) return;  // standard output, or already committed
    const int fd = fd_;
    fd_ = -1;
    // The bytes reach the disk before the name does, and the new name
    // after: a power loss leaves the old file or the whole new one.
    const bool synced = !gSyncOutputs || platform::syncFile(fd) == 0;
    // Kept as text now, because closeFile can change errno.
    const std::string syncError = synced ? std::string() : systemError();
    if (platform::closeFile(fd) != 0 || !synced) {
        const std::string why = synced ? systemError() : syncError;
        std::remove(temporary_.c_str());
        temporary_.clear();
        forgetTemporary(signalSlot_);
        failInput("cannot write " + name_ + ": " + why);
    }
    const std::string why = platform::replaceFile(temporary_, path_);
    if (!why.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
        forgetTemporary(signalSlot_);
        failInput("cannot write " + name_ + ": " + why);
    }
    temporary_.clear();
    forgetTemporary(signalSlot_);  // after the rename: until then a second signal removes the file
    // The new file is already in place here; a failure is still reported, as its name may not
    // survive a power loss.
    if (gSyncOutputs && platform::syncDirectory(parentOf(path_)) != 0)
        failInput("cannot write " + name_ + ": its folder: " + systemError());
}

// ---- OutputFolder ----------------------------------------------------------

OutputFolder::OutputFolder(const std::string& path) : path_(path) {
    const std::string parent = parentOf(path);
    if (!parent.empty()) makeDirectories(parent);
    if (platform::exists(path) && !platform::isDirectory(path))
        failInput("cannot use " + path + " as the output directory: it is not a directory");
    const std::string base = path.substr(parent.size());
    if (!platform::createTemporaryDirectory(parent + "." + base + ".wrp-", temporary_)) {
        temporary_.clear();
        failInput("cannot create a folder beside " + path + ": " + systemError());
    }
    // Remembered before its files: a second signal works from the highest slot down, and the
    // folder can go only once it is empty.
    signalSlots_.push_back(rememberTemporary(temporary_));
}

OutputFolder::~OutputFolder() { removeTemporary(); }

void OutputFolder::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeWholeFile(temporary_ + "/" + name, bytes);
    names_.push_back(name);
    signalSlots_.push_back(rememberTemporary(temporary_ + "/" + name));
}

void OutputFolder::commit() {
    // A new destination appears whole through one rename. In an existing one the files are moved
    // singly, replacing equal names and keeping others, and a failure leaves those already moved
    // in place.
    if (!platform::isDirectory(path_)) {
        const std::string why = platform::replaceFile(temporary_, path_);
        if (!why.empty()) failInput("cannot create " + path_ + ": " + why);
    } else {
        for (const std::string& name : names_) {
            const std::string why = platform::replaceFile(temporary_ + "/" + name, path_ + "/" + name);
            if (!why.empty()) failInput("cannot write " + path_ + "/" + name + ": " + why);
        }
        platform::removeDirectory(temporary_);
    }
    temporary_.clear();
    for (int slot : signalSlots_) forgetTemporary(slot);
}

void OutputFolder::removeTemporary() {
    if (temporary_.empty()) return;
    for (const std::string& name : names_) std::remove((temporary_ + "/" + name).c_str());
    platform::removeDirectory(temporary_);
    for (int slot : signalSlots_) forgetTemporary(slot);
    temporary_.clear();
}

void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void makeDirectories(const std::string& path) {
    const char* separators = platform::kPathSeparators;
    // Starts at 1 so a leading slash makes no prefix of its own: /a/b gives /a, then /a/b, where
    // npos makes substr take the whole path.
    for (size_t end = path.find_first_of(separators, 1);; end = path.find_first_of(separators, end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && !platform::makeDirectory(prefix) && errno != EEXIST)
            failInput("cannot create the directory " + prefix + ": " + systemError());
        if (end == std::string::npos) break;
    }
    // EEXIST is also reported for a plain file of that name, which this check catches for the full
    // path.
    if (!platform::isDirectory(path))
        failInput("cannot use " + path + " as the output directory: it is not a directory");
}

}  // namespace wrp_cli
