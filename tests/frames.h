// Frame buffers for correction tests and a capture of file descriptor 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#define wrp_dup _dup
#define wrp_dup2 _dup2
#define wrp_close _close
#define wrp_fileno _fileno
#else
#include <sys/mman.h>
#include <unistd.h>
#define wrp_dup dup
#define wrp_dup2 dup2
#define wrp_close close
#define wrp_fileno fileno
#endif

#include "wrp.h"

namespace wrp_test {

// Bytes of a tightly packed chroma row: width/2 samples, or (width+1)/2
// whole pairs in format 3, whose pairs must start at even offsets (at most
// INT32_MAX, for the widest sources).
inline int32_t chromaRowBytes(int32_t format, int32_t width) {
    const int64_t bytes = format == WRP_FORMAT_SEMI_PLANAR ? (int64_t{width} + 1) / 2 * 2 : width / 2;
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

// A padded chroma stride that keeps format 3's pairs at even offsets.
inline int32_t paddedChromaStride(int32_t format, int32_t width, int32_t padding) {
    const int32_t stride = chromaRowBytes(format, width) + padding;
    return format == WRP_FORMAT_SEMI_PLANAR ? (stride + 1) / 2 * 2 : stride;
}


// Bytes that end flush against an inaccessible page, so that reading or
// writing one byte past the end faults (an empty buffer points at that page).
class PageEndBytes {
public:
    using value_type = uint8_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    explicit PageEndBytes(size_t size = 0) : size_(size) {
        const size_t page = pageSize();
        const size_t dataPages = (size + page - 1) / page;
        mapped_ = (dataPages + 1) * page;
#ifdef _WIN32
        base_ = VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD previous;
        const bool guarded = base_ != nullptr && VirtualProtect(static_cast<char*>(base_) + dataPages * page,
                                                                page, PAGE_NOACCESS, &previous);
#else
        base_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) base_ = nullptr;
        const bool guarded =
            base_ != nullptr && mprotect(static_cast<char*>(base_) + dataPages * page, page, PROT_NONE) == 0;
#endif
        if (!guarded) {
            std::fputs("no page-end buffer\n", stderr);
            std::abort();
        }
        data_ = static_cast<uint8_t*>(base_) + dataPages * page - size;
    }
    PageEndBytes(const PageEndBytes& other) : PageEndBytes(other.size_) {
        std::copy(other.begin(), other.end(), begin());
    }
    PageEndBytes(PageEndBytes&& other) noexcept { swap(other); }
    PageEndBytes& operator=(PageEndBytes other) noexcept {
        swap(other);
        return *this;
    }
    ~PageEndBytes() {
        if (base_ == nullptr) return;
#ifdef _WIN32
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, mapped_);
#endif
    }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(begin(), end()); }
    friend bool operator==(const PageEndBytes& a, const PageEndBytes& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const PageEndBytes& a, const PageEndBytes& b) { return !(a == b); }

private:
    static size_t pageSize() {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }
    void swap(PageEndBytes& other) noexcept {
        std::swap(base_, other.base_);
        std::swap(mapped_, other.mapped_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

    void* base_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A plane whose rows each lie in pages of their own, with an inaccessible
// page before and after every row: a read of a row's padding, or of the gap
// between rows, faults. Rows sit flush against the page before them
// (rowsAtPageStart) or against the page after them; bottom-up planes put
// row 0 at the highest address and have a negative stride.
class RowGuardedPlane {
public:
    RowGuardedPlane(int32_t rows, int32_t rowBytes, bool rowsAtPageStart, bool bottomUp = false)
        : rows_(rows), rowBytes_(rowBytes), bottomUp_(bottomUp) {
        page_ = pageSize();
        const size_t dataPages = (static_cast<size_t>(rowBytes) + page_ - 1) / page_;
        pitch_ = (dataPages + 1) * page_;
        mapped_ = static_cast<size_t>(rows) * pitch_ + page_;
#ifdef _WIN32
        base_ = VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
        base_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) base_ = nullptr;
#endif
        bool guarded = base_ != nullptr;
        for (int32_t r = 0; guarded && r <= rows; ++r) guarded = protect(base() + r * pitch_);
        if (!guarded) {
            std::fputs("no row-guarded plane\n", stderr);
            std::abort();
        }
        offset_ = page_ + (rowsAtPageStart ? 0 : dataPages * page_ - static_cast<size_t>(rowBytes));
    }
    ~RowGuardedPlane() {
#ifdef _WIN32
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, mapped_);
#endif
    }
    RowGuardedPlane(const RowGuardedPlane&) = delete;
    RowGuardedPlane& operator=(const RowGuardedPlane&) = delete;

    int32_t stride() const {
        return bottomUp_ ? -static_cast<int32_t>(pitch_) : static_cast<int32_t>(pitch_);
    }
    uint8_t* row(int32_t r) { return base() + offset_ + (bottomUp_ ? rows_ - 1 - r : r) * pitch_; }
    uint8_t* plane() { return rows_ > 0 ? row(0) : base(); }  // no rows: the first guard page
    int32_t rowBytes() const { return rowBytes_; }

    // Rows 0 .. rows-1 from a plane of the same rows and any stride.
    void copyFrom(const uint8_t* plane, std::ptrdiff_t stride) {
        for (int32_t r = 0; r < rows_; ++r)
            std::copy(plane + r * stride, plane + r * stride + rowBytes_, row(r));
    }

private:
    uint8_t* base() const { return static_cast<uint8_t*>(base_); }
    bool protect(uint8_t* at) const {
#ifdef _WIN32
        DWORD previous;
        return VirtualProtect(at, page_, PAGE_NOACCESS, &previous) != 0;
#else
        return mprotect(at, page_, PROT_NONE) == 0;
#endif
    }
    static size_t pageSize() {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

    int32_t rows_, rowBytes_;
    bool bottomUp_;
    size_t page_ = 0, pitch_ = 0, mapped_ = 0, offset_ = 0;
    void* base_ = nullptr;
};

// Bytes a plane of `rows` rows needs when its last row holds `lastRowBytes`:
// no padding after the last row, as decoders hand planes out.
inline size_t planeBytes(int32_t stride, int32_t rows, int32_t lastRowBytes) {
    return rows > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(rows - 1) +
                          static_cast<size_t>(lastRowBytes)
                    : 0;
}

// The planes of one frame, filled with random bytes, strides padded (padUV
// must be at least 1 for odd widths). Each plane ends with its last row's
// last byte the frame may use, against an inaccessible page: a one-byte
// over-read or over-write past a plane faults.
struct Frame {
    PageEndBytes y, u, v;
    WRPImage image{};

    Frame(int32_t format, int32_t width, int32_t height, int32_t padY = 3, int32_t padUV = 5,
          uint32_t seed = 1) {
        const bool semi = format == WRP_FORMAT_SEMI_PLANAR;
        image.format = format;
        image.width = width;
        image.height = height;
        image.strideY = width + padY;
        image.strideUV = paddedChromaStride(format, width, padUV);
        image.strideV = image.strideUV;
        y = PageEndBytes(planeBytes(image.strideY, height, width));
        // Odd sizes sample chroma row (height-1)/2 and column (width-1)/2,
        // so the planes get the rounded-up size that I420 and NV12 use.
        const int32_t chromaRows = (height + 1) / 2;
        const int32_t lastChromaRow = semi ? chromaRowBytes(format, width) : (width + 1) / 2;
        u = PageEndBytes(planeBytes(image.strideUV, chromaRows, lastChromaRow));
        v = PageEndBytes(semi ? 0 : u.size());
        std::mt19937 rng(seed);
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = static_cast<uint8_t>(rng());
        image.planeY = y.data();
        image.planeU = u.data();
        image.planeV = v.data();
    }
    // A copy has planes of its own, at the same offsets in them.
    Frame(const Frame& other) : y(other.y), u(other.u), v(other.v), image(other.image) {
        image.planeY = rebased(other.image.planeY, other.y, y);
        image.planeU = rebased(other.image.planeU, other.u, u);
        image.planeV = rebased(other.image.planeV, other.v, v);
    }
    Frame(Frame&&) noexcept = default;  // the planes stay where they are
    Frame& operator=(const Frame&) = delete;
    Frame& operator=(Frame&&) = delete;

private:
    static uint8_t* rebased(uint8_t* plane, const PageEndBytes& from, PageEndBytes& to) {
        return plane == nullptr ? nullptr : to.data() + (plane - from.data());
    }
};

// Everything written to file descriptor 1 between construction and take().
// A scratch file that goes away when closed. msvcrt's tmpfile() draws its
// names from a per-process counter, so test processes running side by side
// collide on Windows; there the file is named after the process.
inline std::FILE* openScratchFile() {
#ifdef _WIN32
    static int counter = 0;
    const std::string path = std::filesystem::temp_directory_path().string() + "\\wrp-capture-" +
                             std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".txt";
    return std::fopen(path.c_str(), "w+bD");  // D: deleted on close
#else
    return std::tmpfile();
#endif
}

class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        file_ = openScratchFile();
        if (file_ == nullptr) {
            std::fputs("no scratch file to capture standard output\n", stderr);
            std::abort();
        }
        saved_ = wrp_dup(1);
        wrp_dup2(wrp_fileno(file_), 1);
    }
    ~StdoutCapture() {
        restore();
        std::fclose(file_);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string take() {
        restore();
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        wrp_dup2(saved_, 1);
        wrp_close(saved_);
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Number of "CPU version" lines; each must end in "\n" (or "\r\n" where the
// C runtime writes text mode) and nothing else may be written.
inline int countFrameLines(const std::string& text) {
    int count = 0;
    size_t at = 0;
    const std::string line = "CPU version";
    while (at < text.size()) {
        if (text.compare(at, line.size(), line) != 0) return -1;
        at += line.size();
        if (text.compare(at, 2, "\r\n") == 0)
            at += 2;
        else if (text.compare(at, 1, "\n") == 0)
            at += 1;
        else
            return -1;
        ++count;
    }
    return count;
}

}  // namespace wrp_test
