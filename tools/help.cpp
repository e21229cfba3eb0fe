// wrp --help and wrp modes.
#include <cstdio>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "image_io.h"
#include "streams.h"

namespace wrp_cli {

namespace {

void printOptions(std::FILE* out) {
    std::fputs("Options (every correction parameter left out takes the library's default):\n", out);
    constexpr size_t kTextWidth = 74;
    for (const OptionHelp& option : optionTable()) {
        std::string head = std::string(option.name) + " " + option.value;
        // Word-wrapped into a column beside the option.
        std::string line;
        const std::string help = option.help;
        for (size_t at = 0; at < help.size();) {
            size_t end = help.find(' ', at);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(at, end - at);
            if (!line.empty() && line.size() + 1 + word.size() > kTextWidth) {
                std::fprintf(out, "  %-22s %s\n", head.c_str(), line.c_str());
                head.clear();
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        std::fprintf(out, "  %-22s %s\n", head.c_str(), line.c_str());
    }
}

void printStatusCodes(std::FILE* out) {
    std::fputs("Library status codes (reported as 'the library refused ...: CODE NAME (meaning)'):\n", out);
    for (const StatusInfo& status : statusTable())
        std::fprintf(out, "  %5d  %-32s %s\n", status.code, status.name, status.meaning);
}

void printModes(std::FILE* out, bool probe) {
    std::fputs("Modes:\n", out);
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        const ModeInfo& info = modeInfo(mode);
        const char* served = probe ? (librarySupportsMode(mode) ? "served      " : "not served  ") : "";
        std::fprintf(out, "  %2d  %s%-16s %s\n", mode, served, info.family, info.description);
    }
}

}  // namespace

int runHelp() {
    std::FILE* out = toolStdout();
    std::fputs(
        "wrp: fisheye correction of pictures and video through the wrp library\n"
        "\n"
        "Usage:\n"
        "  wrp correct IN OUT --mode N [options]   correct one picture or every frame of a stream\n"
        "  wrp gallery IN OUTDIR [options]         every mode on the first frame of IN, plus a contact sheet\n"
        "  wrp modes                               the modes (and which this build serves), parameters, codes\n"
        "  wrp --help                              this text\n"
        "\n"
        "IN and OUT are files or - (standard input / output). Types come from the name: .png, .jpg/.jpeg,\n"
        ".y4m (8-bit 4:2:0), .yuv (raw frames in the --format layout), .i420, .nv12; raw input needs --size.\n"
        "Standard input is raw with --size, else recognised by its first bytes (PNG, JPEG, Y4M);\n"
        "standard output is Y4M unless --out-type says otherwise. PNG and JPEG pictures are converted to\n"
        "YUV 4:2:0 and back with the BT.601 full-range matrix; YUV input reaches the library untouched.\n"
        "Standard output carries data only: the library's per-frame line is discarded.\n"
        "\n",
        out);
    if (!picturesBuiltIn())
        std::fputs("This build reads and writes YUV only (Y4M, raw I420/NV12): it was built without\n"
                   "libpng/libjpeg/FreeType, so PNG and JPEG files and the gallery are refused.\n\n",
                   out);
    printOptions(out);
    std::fputs("\n", out);
    printModes(out, false);
    std::fputs("\n", out);
    printStatusCodes(out);
    std::fputs(
        "\n"
        "Exit status: 0 done; 1 a file is missing, unreadable, unsupported, corrupt or unwritable;\n"
        "2 bad command line or parameter out of range; 3 the library refused; 130 / 143 interrupted by\n"
        "SIGINT / SIGTERM after finishing the current frame (the output holds the frames done).\n"
        "A failing run leaves any existing output file untouched.\n",
        out);
    return kExitOk;
}

int runModes(const Options& options) {
    expectArguments(options, 0, "");
    std::FILE* out = toolStdout();
    printModes(out, true);
    std::fputs(
        "\n"
        "Parameters read by each mode: --center, --radius 0-11; --radial-scale 0-5, 9-11; --zoom all;\n"
        "--rotation 0-5; --view 12-14; --tilt, --pan 15-17. Modes 12-17 sample the ellipse inscribed in the\n"
        "output rectangle, so they want the source's own size (their default).\n"
        "\n",
        out);
    printOptions(out);
    std::fputs("\n", out);
    printStatusCodes(out);
    return kExitOk;
}

}  // namespace wrp_cli
