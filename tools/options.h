// The command line: `wrp COMMAND ARGS... [--option VALUE]...`, options also
// as --option=VALUE. Every value is checked against its range here, with a
// message that names the option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corrector.h"
#include "frame.h"
#include "modes.h"

namespace wrp_cli {

// File types, from the name or from --in-type / --out-type.
enum class FileType { Png, Jpeg, Y4m, RawI420, RawNv12 };

const char* fileTypeName(FileType type);
bool isRaw(FileType type);
// By extension: .png, .jpg/.jpeg, .y4m, .yuv (raw in `yuvLayout`), .i420, .nv12.
std::optional<FileType> fileTypeFromName(const std::string& path, Layout yuvLayout);

struct Options {
    std::string command;                 // "correct", "gallery", "modes", "help"
    std::vector<std::string> arguments;  // the positional ones after the command
    std::optional<int32_t> mode;
    std::optional<Size> outSize;
    std::optional<Size> rawSize;         // --size, for raw input
    std::optional<FileType> inType, outType;
    Layout layout = Layout::I420;        // --format: frames handed to the library, and .yuv files
    int jpegQuality = 90;
    CorrectionParams params;
};

// A ToolError (usage) for anything malformed or out of range.
Options parseOptions(int argc, char** argv);

// Checks that need the source's size: the centre must lie in the frame.
void checkParamsAgainstSource(const CorrectionParams& params, Size source);

}  // namespace wrp_cli

namespace wrp_cli {

// One option of the command line, also the source of the help text.
struct OptionHelp {
    const char* name;   // "--zoom"
    const char* value;  // "PCT"
    const char* help;   // meaning, unit, range and default
};
const std::vector<OptionHelp>& optionTable();

}  // namespace wrp_cli
