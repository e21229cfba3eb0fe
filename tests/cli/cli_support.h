// Running the wrp tool from tests, and the files the tests feed it.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "frame.h"
#include "process.h"
#include "raster.h"

namespace wrp_cli_test {

using wrp_cli::Layout;
using wrp_cli::YuvFrame;

struct ToolRun {
    int status;       // exit status, or 128 + signal
    std::string out;  // standard output, as written
    std::string err;  // standard error, lines ending in LF
};

// Text with CR LF line ends (the tool's text streams on Windows) in LF.
std::string unixLines(std::string text);

// A fresh, empty directory for the running test, removed when the test
// passes (a failed test's stays for a look).
std::string testDirectory();
// The command that runs the tool with `args`: the tool itself, or in a cross
// build the emulator that runs it (WRP_TOOL_EMULATOR) followed by the tool.
std::vector<std::string> toolCommand(const std::vector<std::string>& args);
// Runs the tool in `directory` with `args`, standard input from `stdinPath`
// (absolute), standard output and error through files.
ToolRun runTool(const std::string& directory, const std::vector<std::string>& args,
                const std::string& stdinPath = kNullDevice, StartState start = {});
// The same with `input` written to standard input through a pipe, and
// standard output read from another pipe.
ToolRun runToolPiped(const std::string& directory, const std::vector<std::string>& args, const std::string& input,
                     StartState start = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
std::vector<std::string> listDirectory(const std::string& path);  // sorted names
void makeDirectory(const std::string& path);

// A run that must fail cleanly.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // run beside the fixture's files and keep.y4m
    int status;
    const char* message;  // part of the one line on standard error
};
inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
// Runs the case in a fresh directory holding `files` (name to bytes; a name
// ending in '/' is an empty directory) and keep.y4m. Each problem gives one
// line naming it and its exit status, and leaves everything as it was: keep.y4m
// unchanged, no output, no temporary file, no new directory.
void expectCleanFailure(const ErrorCase& c, const std::map<std::string, std::string>& files);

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
