// The command line: `wrp COMMAND ARGS... [--option VALUE]...`, options also
// as --option=VALUE, the common ones also as -X VALUE. Every value is checked
// against its range here, with a message that names the option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corrector.h"
#include "frame.h"
#include "modes.h"

namespace wrp_cli {

// File types, from the name or from --in-type / --out-type.
// Raw: frames of --format (any of the library's formats, from .yuv files).
enum class FileType { Png, Jpeg, Y4m, RawI420, RawNv12, Raw };

const char* fileTypeName(FileType type);
bool isRaw(FileType type);
// By extension: .png, .jpg/.jpeg, .y4m, .yuv (raw in `yuvFormat`, I420 when
// not given), .i420, .nv12.
std::optional<FileType> fileTypeFromName(const std::string& path, std::optional<int32_t> yuvFormat);
// The format raw frames of a type hold (Raw: `yuvFormat`).
int32_t rawFormat(FileType type, std::optional<int32_t> yuvFormat);

// The command-line names of the camera library's enumerations ("?" for
// none): view kinds (WRPC_VIEW_FLAT..CYLINDRICAL), lenses, mounts, interpolations.
const char* viewKindName(int32_t kind);
const char* lensName(int32_t lens);
const char* mountName(int32_t mount);
const char* interpolationName(int32_t interpolation);

struct Options {
    std::string command;                 // "correct", "gallery", "modes", "help", or empty
    std::vector<std::string> arguments;  // the positional ones after the command
    bool help = false;                   // --help: the help of `command` (of the tool when empty)
    bool version = false;                // --version
    bool quiet = false;                  // --quiet: no progress and no notes, only errors
    bool noFsync = false;                // --no-fsync: outputs replaced without syncing them
    std::optional<int32_t> mode;
    std::optional<int32_t> viewKind;     // --view flat|equirect|cylindrical (WRPC_VIEW_*)
    int threads = 0;                     // --threads; 0: one per core
    bool modeLibrary = false;            // --library wrp: a mode through wrp.h
    std::optional<std::string> xmapPath, ymapPath;  // maps: --xmap, --ymap
    std::optional<Size> outSize;
    std::optional<Size> rawSize;         // --size, for raw input
    std::optional<FileType> inType, outType;
    Layout layout = Layout::I420;        // the 4:2:0 layout pictures are converted to for the modes
    std::optional<int32_t> format;       // --format: frames handed to the library, and .yuv files
    std::optional<Range> range;          // --range; else each input kind's own (media.h)
    int jpegQuality = 90;
    std::optional<std::string> calibrationPath, camera;  // --calibration FILE, --camera camN
    std::optional<std::string> pointFrom, pointTo;       // point: --from, --to
    // Video files (video_file.h): the encoder and its settings.
    std::optional<std::string> videoCodec;  // --codec
    std::optional<double> crf;              // --crf
    std::optional<int64_t> bitrate;         // --bitrate, bits per second
    std::optional<std::string> preset;      // --preset
    // batch: the output folder and the files corrected at once.
    std::optional<std::string> outDir;      // --out-dir
    int jobs = 1;                           // --jobs
    // Every option as given: its long name and the word that gives it again
    // ("--zoom", "--zoom=120"), for batch to pass on to the files' corrections.
    std::vector<std::pair<std::string, std::string>> given;
    CorrectionParams params;
};

// A ToolError (usage) for anything malformed or out of range.
Options parseOptions(int argc, char** argv);

// What `correct` corrects to: --mode or --view, exactly one of them.
Target targetOf(const Options& options);
// The --threads count, or one per core.
int threadCount(const Options& options);

// Checks that need the source's size and the target: the centre must lie in
// the frame; modes take whole pixels.
void checkParamsAgainstSource(const CorrectionParams& params, Size source, const Target& target);

}  // namespace wrp_cli

namespace wrp_cli {

// The commands an option applies to, for the help of each command.
enum CommandSet : unsigned {
    kForCorrect = 1,
    kForGallery = 2,
    kForMaps = 4,
    kForDetect = 8,
    kForPoint = 16,
    kForBatch = 32,
    kForEvery = 255
};

// One option of the command line, also the source of the help text.
struct OptionHelp {
    const char* name;       // "--zoom"
    const char* shortName;  // "-z", or empty
    const char* value;      // "PCT", or empty for a flag
    const char* help;       // meaning, unit, range and default
    unsigned commands;      // a CommandSet
};
const std::vector<OptionHelp>& optionTable();

}  // namespace wrp_cli
