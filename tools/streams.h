// Byte streams over file descriptors. The tool's own standard output is the
// data stream: at start-up main moves the real standard output to another
// descriptor and points descriptor 1 at the null device, so the library's
// per-frame line never mixes with data. Everything the tool prints for the
// user goes through toolStdout().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace wrp_cli {

// Called once, first thing in main: also puts standard input and the data
// stream in binary mode (they matter on Windows).
void prepareStandardStreams();
int dataStdoutFd();     // the real standard output, -1 if there was none
std::FILE* toolStdout();  // a stream on it for text

// A file or standard input ("-"), read with a small look-ahead. Reads give up
// early only when a stop was requested; errors are ToolErrors naming the input.
class InputStream {
public:
    explicit InputStream(const std::string& path);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    const std::string& name() const { return name_; }
    // Up to n bytes from the front, left in place for the next read.
    std::vector<uint8_t> peek(size_t n);
    // Fills `out` with up to n bytes; fewer only at the end of the data or on a stop.
    size_t read(uint8_t* out, size_t n);
    // Bytes up to the next '\n' (not included); false at the end of the data
    // or when the line grows longer than maxLength.
    bool readLine(std::string& line, size_t maxLength);
    // Everything that is left, or a ToolError once it exceeds `limit` bytes.
    std::vector<uint8_t> readAll(size_t limit);
    // Bytes not yet read, when the input is a regular file.
    std::optional<int64_t> bytesLeft() const;

private:
    size_t readFromFd(uint8_t* out, size_t n);
    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::vector<uint8_t> ahead_;
    int64_t consumed_ = 0;  // bytes handed out by read()
};

// An output file written beside its destination under a temporary name and
// renamed over it by commit(), so that a failing run leaves any existing file
// untouched; the file's bytes and then its folder are synced to the disk
// around the rename (unless syncOutputs(false)). A symbolic link is followed:
// its target is written and the link stays. Temporaries of the same output
// left by killed runs (not written for an hour) are removed. "-" writes
// straight to the data stream, and an existing device or pipe (/dev/null, a
// FIFO) is written in place.
// --no-fsync: outputs replaced without waiting for the disk.
void syncOutputs(bool sync);

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // without commit(): the temporary file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& name() const { return name_; }
    void write(const uint8_t* bytes, size_t n);
    // Moves the write position (SEEK_SET, SEEK_CUR, SEEK_END) for containers
    // that go back to fill in a header: the new offset, or -1 where the
    // output cannot seek (standard output, a pipe).
    long long seek(long long offset, int whence);
    void commit();

private:
    std::string path_, name_, temporary_;
    int fd_ = -1;
    bool ownsFd_ = false;  // a device or pipe opened in place
    int signalSlot_ = -1;  // the temporary file's, for a second signal
};

// A folder of output files, written beside its destination under a temporary
// name: commit() renames it into place, or, when the destination folder
// exists, moves the files into it, replacing those of the same names. Until
// then the destination is untouched; without commit() the temporary folder
// and its files are removed.
class OutputFolder {
public:
    explicit OutputFolder(const std::string& path);  // creates missing parent folders
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // The name the file `name` will have once committed, for messages.
    std::string finalPath(const std::string& name) const { return path_ + "/" + name; }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    void commit();

private:
    void removeTemporary();
    std::string path_, temporary_;
    std::vector<std::string> names_;
    std::vector<int> signalSlots_;  // the folder's, then each file's
};

// The whole file at once, through an OutputFile.
void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// mkdir -p.
void makeDirectories(const std::string& path);
// "dir/" of "dir/name", "" for "name".
std::string parentOf(const std::string& path);

}  // namespace wrp_cli
