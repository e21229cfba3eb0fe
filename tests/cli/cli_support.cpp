/*
 * Gives the end-to-end tests a scratch directory, runs of the tool as a child process, and video
 * whose pixel values spell out their own source position. A test typically calls testDirectory,
 * writes coordinate frames there as a stream, runs the tool on it through files or pipes, parses
 * the output back into frames and decodes which source pixel an output pixel came from. Streams
 * captured in files lie in the run's directory and are deleted before the run returns, so listings
 * show what the tool itself left. A listener registered at program start deletes the directory of
 * a passed test.
 */
#include "cli_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image_io.h"

namespace wrp_cli_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing and an empty file look the
// same here. Binary mode keeps CR LF pairs and Ctrl-Z as written on Windows.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool fileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a directory that cannot be opened gives an empty list instead of an
    // exception. Subdirectories are listed too.
    for (const auto& entry : fs::directory_iterator(path, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void makeDirectory(const std::string& path) { fs::create_directories(path); }

namespace {

std::string directoryOf(const testing::TestInfo& info) {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    // Parameterized tests have slashes in both names: Cli/Formats and CarryTheMapping/y4m become
    // Cli_Formats.CarryTheMapping_y4m, one folder directly under the work directory.
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(WRP_CLI_WORK_DIR) + "/" + name;
}

// Scratch goes as each test ends, so a build tree keeps none of it.
class ScratchRemover : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        // Passed() is false for failed and for skipped tests, so both keep their directory. A test
        // that never made one has nothing to remove.
        if (info.result()->Passed()) {
            std::error_code ignored;
            fs::remove_all(directoryOf(info), ignored);
        }
    }
};

const bool kScratchRemoverInstalled = [] {
    // The listener list takes ownership of the object.
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchRemover);
    return true;
}();

}  // namespace

std::string testDirectory() {
    // current_test_info() is null outside a running test, so call this only while one runs. A
    // second call in the same test empties the directory again.
    const std::string dir = directoryOf(*testing::UnitTest::GetInstance()->current_test_info());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string unixLines(std::string text) {
    // Each search starts again from the front, so CR CR LF loses both CRs. A CR with no LF after
    // it stays.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

std::vector<std::string> toolCommand(const std::vector<std::string>& args) {
    std::vector<std::string> command;
#ifdef WRP_TOOL_EMULATOR
    // The emulator's words, '|' between them.
    std::istringstream words(WRP_TOOL_EMULATOR);
    for (std::string word; std::getline(words, word, '|');) command.push_back(word);
#endif
    command.push_back(WRP_TOOL);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

namespace {

int runToolProcess(const std::vector<std::string>& args, const std::string& directory,
                   const Redirection& streams) {
    const std::vector<std::string> command = toolCommand(args);
    return runProcess(command[0], {command.begin() + 1, command.end()}, directory, streams);
}

}  // namespace

ToolRun runTool(const std::string& directory, const std::vector<std::string>& args, const std::string& stdinPath,
                StartState start) {
    Redirection streams;
    streams.start = start;
    streams.stdinPath = stdinPath;
    // Redirected files need absolute paths, so directory must be absolute.
    streams.stdoutPath = directory + "/.stdout";
    streams.stderrPath = directory + "/.stderr";
    const int status = runToolProcess(args, directory, streams);
    ToolRun run{status, readFile(streams.stdoutPath), unixLines(readFile(streams.stderrPath))};
    fs::remove(streams.stdoutPath);
    fs::remove(streams.stderrPath);
    return run;
}

ToolRun runToolPiped(const std::string& directory, const std::vector<std::string>& args, const std::string& input,
                     StartState start) {
    Redirection streams;
    streams.start = start;
    // These pointers refer to the caller's input and to run.out, which both must outlive the call
    // to runToolProcess. They take the place of the two paths left empty.
    streams.input = &input;
    ToolRun run{0, {}, {}};
    streams.output = &run.out;
    streams.stderrPath = directory + "/.stderr";
    run.status = runToolProcess(args, directory, streams);
    run.err = unixLines(readFile(streams.stderrPath));
    fs::remove(streams.stderrPath);
    return run;
}

void expectCleanFailure(const ErrorCase& c, const std::map<std::string, std::string>& files) {
    const std::string dir = testDirectory();
    std::vector<std::string> expectedNames{"keep.y4m"};
    writeFile(dir + "/keep.y4m", "precious");
    for (const auto& [name, bytes] : files) {
        // A name ending in '/' loses that character in the expected list, because listDirectory
        // reports folder, not folder/. Names must not be empty, as back() needs a character.
        if (name.back() == '/') {
            makeDirectory(dir + "/" + name);
            expectedNames.push_back(name.substr(0, name.size() - 1));
        } else {
            writeFile(dir + "/" + name, bytes);
            expectedNames.push_back(name);
        }
    }
    std::sort(expectedNames.begin(), expectedNames.end());

    const ToolRun run = runTool(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("wrp: ", 0), 0u) << run.err;
    // The first LF must be the last character. For an empty text both sides are the largest size_t
    // and agree, so it is the check for the wrp: prefix that fails then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir + "/keep.y4m"), "precious");
    EXPECT_EQ(listDirectory(dir), expectedNames) << "a file was made or left behind";
}

// ---- coordinate frames -----------------------------------------------------

namespace {

uint8_t coordinateByte(int32_t x, int32_t y, int frame) {
    const int32_t value = frame < 2 ? x : y;
    // For x = 419 frame 0 holds 163 and frame 1 holds 1; for y = 540 frame 2 holds 28 and frame 3
    // holds 2. Two bytes cover positions up to 65535.
    return static_cast<uint8_t>(frame % 2 == 0 ? value & 0xFF : value >> 8);
}

Position decode(const std::vector<YuvFrame>& frames, uint8_t (*sample)(const YuvFrame&, int32_t, int32_t),
                int32_t x, int32_t y) {
    int32_t b[4];
    for (int k = 0; k < 4; ++k) b[k] = sample(frames[static_cast<size_t>(k)], x, y);
    // Needs all four frames; 163 + 256 * 1 gives 419 back. The result is a real position only
    // where the output copied one sample, as blending would mix low and high bytes separately.
    return {b[0] + 256 * b[1], b[2] + 256 * b[3]};
}

}  // namespace

std::vector<YuvFrame> coordinateFrames(int32_t width, int32_t height, Layout layout) {
    std::vector<YuvFrame> frames;
    for (int k = 0; k < 4; ++k) {
        YuvFrame frame(width, height, layout);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                frame.planeY()[static_cast<size_t>(y) * width + x] = coordinateByte(x, y, k);
        for (int32_t j = 0; j < frame.chromaHeight(); ++j)
            for (int32_t i = 0; i < frame.chromaWidth(); ++i) {
                const uint8_t b = coordinateByte(i, j, k);
                frame.setChroma(i, j, b, static_cast<uint8_t>(b ^ 0x55));
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

Position lumaSource(const std::vector<YuvFrame>& frames, int32_t x, int32_t y) {
    return decode(frames, [](const YuvFrame& f, int32_t px, int32_t py) {
        return f.planeY()[static_cast<size_t>(py) * f.width + px];
    }, x, y);
}

Position chromaSource(const std::vector<YuvFrame>& frames, int32_t i, int32_t j) {
    return decode(frames, [](const YuvFrame& f, int32_t ci, int32_t cj) { return f.u(ci, cj); }, i, j);
}

std::string checkChromaFollowsLuma(const std::vector<YuvFrame>& frames) {
    const YuvFrame& first = frames[0];
    for (int32_t j = 0; j < first.height / 2; ++j)
        for (int32_t i = 0; i < first.width / 2; ++i) {
            // Block (0,0) is judged by luma pixel (1,1): if that came from (419,540), chroma must
            // come from (209,270), both halves rounded down.
            const Position luma = lumaSource(frames, 2 * i + 1, 2 * j + 1);
            const Position chroma = chromaSource(frames, i, j);
            const Position expected{luma.x / 2, luma.y / 2};
            bool vMatches = true;
            // Exchanged planes pass this test, since xor undoes itself; the position decoded from
            // U is what catches them.
            for (const YuvFrame& f : frames) vMatches = vMatches && f.v(i, j) == (f.u(i, j) ^ 0x55);
            if (!(chroma == expected) || !vMatches) {
                std::ostringstream why;
                why << "chroma (" << i << "," << j << ") holds (" << chroma.x << "," << chroma.y << "), luma says ("
                    << expected.x << "," << expected.y << ")" << (vMatches ? "" : ", V differs from U");
                return why.str();
            }
        }
    return {};
}

// ---- streams -----------------------------------------------------------------

std::string y4mStream(const std::vector<YuvFrame>& frames, const std::string& tags) {
    // The size comes from the first frame, so the list must not be empty and its frames must share
    // one size.
    std::string bytes = "YUV4MPEG2 W" + std::to_string(frames[0].width) + " H" + std::to_string(frames[0].height) +
                        " " + tags + "\n";
    for (const YuvFrame& frame : frames) {
        const YuvFrame planar = wrp_cli::toLayout(frame, Layout::I420);
        bytes += "FRAME\n" + std::string(planar.bytes.begin(), planar.bytes.end());
    }
    return bytes;
}

std::string rawStream(const std::vector<YuvFrame>& frames, Layout layout) {
    std::string bytes;
    for (const YuvFrame& frame : frames) {
        const YuvFrame converted = wrp_cli::toLayout(frame, layout);
        bytes += std::string(converted.bytes.begin(), converted.bytes.end());
    }
    return bytes;
}

std::vector<YuvFrame> parseY4m(const std::string& bytes, std::string* headerLine) {
    const size_t end = bytes.find('\n');
    if (end == std::string::npos) return {};
    const std::string header = bytes.substr(0, end);
    if (headerLine) *headerLine = header;
    int32_t width = 0, height = 0;
    std::istringstream tokens(header);
    for (std::string token; tokens >> token;) {
        if (token[0] == 'W') width = std::stoi(token.substr(1));
        if (token[0] == 'H') height = std::stoi(token.substr(1));
    }
    std::vector<YuvFrame> frames;
    const size_t frameBytes = wrp_cli::frameBytes(width, height);
    // A frame takes 6 bytes of FRAME line plus its data, 4614 for 64x48. An incomplete tail is
    // dropped without notice, while a wrong FRAME line discards all frames, so the frame count is
    // what shows damage.
    for (size_t at = end + 1; at + 6 + frameBytes <= bytes.size(); at += 6 + frameBytes) {
        if (bytes.compare(at, 6, "FRAME\n") != 0) return {};
        YuvFrame frame(width, height, Layout::I420);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at + 6),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 6 + frameBytes), frame.bytes.begin());
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<YuvFrame> parseRaw(const std::string& bytes, int32_t width, int32_t height, Layout layout) {
    std::vector<YuvFrame> frames;
    const size_t frameBytes = wrp_cli::frameBytes(width, height);
    // Raw data has no marker to check: the size and layout given must be right, and bytes after
    // the last whole frame are ignored.
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        YuvFrame frame(width, height, layout);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + frameBytes), frame.bytes.begin());
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string pngFile(const wrp_cli::RgbImage& image) {
    const std::vector<uint8_t> bytes = wrp_cli::encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

wrp_cli::RgbImage decodePicture(const std::string& bytes) {
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    if (bytes.compare(0, 4, "\x89PNG") == 0) return wrp_cli::decodePng(data, "output");
    return wrp_cli::decodeJpeg(data, "output");
}

}  // namespace wrp_cli_test
