// Running the wrp tool from tests, and the files the tests feed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame.h"
#include "raster.h"

namespace wrp_cli_test {

using wrp_cli::Layout;
using wrp_cli::YuvFrame;

struct ToolRun {
    int status;       // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// A fresh, empty directory for the running test.
std::string testDirectory();
// Runs the tool in `directory` with `args`, standard input from `stdinPath`.
ToolRun runTool(const std::string& directory, const std::vector<std::string>& args,
            const std::string& stdinPath = "/dev/null");

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
std::vector<std::string> listDirectory(const std::string& path);

// Four frames that spell out each pixel's source coordinates: luma of frame
// k is byte k%2 (low, high) of x (k < 2) or y (k >= 2); U carries the chroma
// column and row the same way, V the same bytes xor 0x55.
std::vector<YuvFrame> coordinateFrames(int32_t width, int32_t height, Layout layout);
struct Position {
    int32_t x, y;
    bool operator==(const Position& o) const { return x == o.x && y == o.y; }
};
Position lumaSource(const std::vector<YuvFrame>& frames, int32_t x, int32_t y);
Position chromaSource(const std::vector<YuvFrame>& frames, int32_t i, int32_t j);
// The first mismatch of a chroma plane against the luma under each block's
// bottom-right pixel (halved), or an empty string.
std::string checkChromaFollowsLuma(const std::vector<YuvFrame>& frames);

// Y4M and raw streams of frames, and back.
std::string y4mStream(const std::vector<YuvFrame>& frames, const std::string& tags = "F25:1");
std::string rawStream(const std::vector<YuvFrame>& frames, Layout layout);
std::vector<YuvFrame> parseY4m(const std::string& bytes, std::string* headerLine = nullptr);
std::vector<YuvFrame> parseRaw(const std::string& bytes, int32_t width, int32_t height, Layout layout);

std::string pngFile(const wrp_cli::RgbImage& image);
wrp_cli::RgbImage decodePicture(const std::string& bytes);  // PNG or JPEG

}  // namespace wrp_cli_test
