// Frame buffers for correction tests and a capture of file descriptor 1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>

#include <filesystem>
#define wrp_dup _dup
#define wrp_dup2 _dup2
#define wrp_close _close
#define wrp_fileno _fileno
#else
#include <unistd.h>
#define wrp_dup dup
#define wrp_dup2 dup2
#define wrp_close close
#define wrp_fileno fileno
#endif

#include "wrp.h"

namespace wrp_test {

// Bytes of a tightly packed chroma row: width/2 samples, or (width+1)/2
// whole pairs in format 3, whose pairs must start at even offsets.
inline int32_t chromaRowBytes(int32_t format, int32_t width) {
    return format == WRP_FORMAT_SEMI_PLANAR ? (width + 1) / 2 * 2 : width / 2;
}

// A padded chroma stride that keeps format 3's pairs at even offsets.
inline int32_t paddedChromaStride(int32_t format, int32_t width, int32_t padding) {
    const int32_t stride = chromaRowBytes(format, width) + padding;
    return format == WRP_FORMAT_SEMI_PLANAR ? (stride + 1) / 2 * 2 : stride;
}


// The planes of one frame, filled with random bytes, strides padded (padUV
// must be at least 1 for odd widths).
struct Frame {
    std::vector<uint8_t> y, u, v;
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
        y.resize(static_cast<size_t>(image.strideY) * (height > 0 ? height : 0) + 1);
        // Odd sizes sample chroma row (height-1)/2 and column (width-1)/2,
        // so the planes get the rounded-up size that I420 and NV12 use.
        const size_t chromaBytes = static_cast<size_t>(image.strideUV) * ((height + 1) / 2);
        u.resize(chromaBytes);
        v.resize(semi ? 1 : chromaBytes);
        std::mt19937 rng(seed);
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = static_cast<uint8_t>(rng());
        image.planeY = y.data();
        image.planeU = u.data();
        image.planeV = v.data();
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
