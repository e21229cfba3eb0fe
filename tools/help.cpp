// wrp --help, wrp COMMAND --help, wrp --version and wrp modes.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "image_io.h"
#include "streams.h"

#ifndef WRP_TOOL_VERSION
// Used when the build does not define the version; wrp --version then prints "wrp unknown".
#define WRP_TOOL_VERSION "unknown"
#endif

namespace wrp_cli {

namespace {

// Printed in two places: the general help and, as the details of its row in kCommands, the help of
// correct. Both pass it as data (fputs, or an argument for %s), so a percent sign in it needs no
// doubling.
constexpr const char* kFilesText =
    "IN and OUT are files or - (standard input / output). Types come from the name: .png, .jpg/.jpeg,\n"
    ".y4m (4:2:0, 4:2:2, 4:4:4, 10-bit, mono), .yuv (raw frames of --format), .i420, .nv12; raw\n"
    "input needs --size. Standard input is raw with --size, else recognised by its first bytes (PNG,\n"
    "JPEG, Y4M); standard output is Y4M unless --out-type says otherwise. Frames are corrected in\n"
    "their own format: pictures in RGB or grey (16-bit PNG as 16-bit), Y4M and raw YUV untouched.\n"
    "The modes correct 8-bit 4:2:0: pictures are converted with the BT.601 matrix in the --range\n"
    "levels, as are YUV frames written to PNG or JPEG. Standard output carries data only.\n"
    "Any other name (.mp4, .mkv, .mov, .ts, ...) is a video file, read and written through FFmpeg's\n"
    "libraries: the first video stream is corrected in its decoder's pixel format and encoded (--codec,\n"
    "--crf, --bitrate, --preset), every other stream (audio, subtitles, data) is copied untouched, and\n"
    "the timestamps, frame rate and colour description are the input's.\n";

// Like the other detail texts, it must end with a newline: runHelp() adds none of its own before
// the blank line that precedes the options.
constexpr const char* kBatchText =
    "Corrects each file (IN... files or folders: the files in a folder, hidden ones left out) into\n"
    "--out-dir under its own name, as wrp correct IN OUT would, --jobs files at once (each with\n"
    "--threads / --jobs band threads unless --threads is given). A file whose output is already in\n"
    "--out-dir is skipped: every output is written under a temporary name and renamed when complete,\n"
    "so a run that is stopped or killed loses only the files it was writing, and the next run with\n"
    "the same arguments does the rest. Prints each file's outcome and a summary of done, skipped and\n"
    "failed files with the reasons; exits 1 when any file failed.\n";


constexpr const char* kGalleryText =
    "Writes into OUTDIR (created if needed), all at once when every file is complete:\n"
    "  contact-sheet.png  every mode on IN at parameters that show its family, mode-NN-NAME.png each\n"
    "  views-sheet.png    camera views, view-*.png each: a flat view of every LENS=FILE (lens\n"
    "                     equidistant, equisolid, orthographic or stereographic; IN read as --lens\n"
    "                     when none), and flat, equirect, cylindrical, horizon and sampling views of\n"
    "                     the first LENS=FILE (or IN), aimed for a camera on a ceiling\n"
    "  source.png         IN's first frame\n"
    "Under each panel are the options of wrp correct that reproduce it; the options given here apply\n"
    "to the panels of IN, over the panel's own. Prints the two sheets' paths.\n";

// The double backslash prints as one, so the command can be pasted into a shell as two continued
// lines. The order of the inputs matters: remap takes the picture, then the x map, then the y map.
// The question mark in 0:a? lets an input without sound pass.
constexpr const char* kMapsText =
    "Output pixel (x, y) shows source pixel (xmap, ymap); 65535 marks a ray that misses the picture.\n"
    "The source size is IN's, or --size WxH. Then, for any input of that size:\n"
    "  ffmpeg -i IN -i X.pgm -i Y.pgm -lavfi '[0:v][1][2]remap=fill=black,format=yuv420p[v]' \\\n"
    "    -map '[v]' -map '0:a?' -c:a copy OUT\n";

// The example relies on shell substitution: it works because the options alone go to standard
// output, while the confidence and the failure line go to standard error.
constexpr const char* kDetectText =
    "Finds the image circle of a circular fisheye in the first frames of each FILE (pictures or videos\n"
    "of one camera; a rim dark in one frame may be lit in another) and prints the options that\n"
    "describe it on one line, for example:\n"
    "  wrp correct in.mp4 out.y4m $(wrp detect frame.png) --view flat\n"
    "The confidence (the share of the rim inside the frame that was seen, 0-1) goes to standard error.\n"
    "Exit 1 with one line on standard error when there is no circle: a perspective picture, or a\n"
    "full-frame fisheye whose circle lies beyond the frame. --circle auto in correct, maps and gallery\n"
    "does the same before correcting (rounded to whole pixels for the modes).\n";

// Coordinates are positions on the picture plane and not pixel indices: x = 10 is the left edge of
// pixel 10, whose centre is at 10.5.
constexpr const char* kPointText =
    "Reads one point a line from standard input (\"x y\", or \"x y z\" for a ray; '#' starts a comment)\n"
    "and writes one line each to standard output, \"nan nan\" where there is no answer:\n"
    "  --from source --to ray      the lens ray (unit, the lens's axes: x right, y down, z along the axis)\n"
    "  --from ray --to source      the source pixel of a lens ray\n"
    "  --from output --to source   the source pixel an output pixel shows (what its map entry samples)\n"
    "  --from source --to output   the output pixel that shows a source pixel\n"
    "  --from source --to aim      the yaw and pitch that centre a source pixel (--mount's)\n"
    "Pixel i covers [i, i+1): pixel (i, j)'s centre is (i + 0.5, j + 0.5). The source size is IN's, or\n"
    "--size WxH; the output's --out-size or the view's default. For example, the detector's boxes of a\n"
    "fisheye frame on the corrected view:\n"
    "  wrp point --size 1920x1080 --view flat --fov 100 --from source --to output < boxes.txt\n";

// One row describes one command for both kinds of help: printToolHelp() lists usage and summary of
// the whole table, and runHelp() prints a single row in full. The strings go to printf as %s, so
// none may be null.
struct CommandHelp {
    const char* name;
    // printOptions() shows an option when its own command bits overlap these. With 0, runHelp()
    // leaves out the options section altogether.
    unsigned options;     // the CommandSet bit of its options, 0 for none
    const char* usage;    // after "wrp "
    // Written without a final period, because runHelp() adds one.
    const char* summary;
    const char* details;  // for its own help, or empty
};

// The order here is the order of the usage list. A command without a row is missing from that
// list, and asking for its help ends in a usage error.
const CommandHelp kCommands[] = {
    {"correct", kForCorrect, "correct IN OUT --mode N|NAME | --view KIND [options]",
     "correct one picture or every frame of a stream", kFilesText},
    {"batch", kForBatch, "batch IN... --out-dir DIR --mode N|NAME | --view KIND [options]",
     "correct many files (or folders of them) into a folder, resuming where a run stopped", kBatchText},
    {"gallery", kForGallery, "gallery IN OUTDIR [LENS=FILE...] [options]",
     "every mode and the camera views on the first frame of IN, as two contact sheets", kGalleryText},
    {"maps", kForMaps, "maps [IN] --xmap X.pgm --ymap Y.pgm --mode N|NAME | --view KIND [options]",
     "the correction as 16-bit PGM maps for FFmpeg's remap filter", kMapsText},
    {"detect", kForDetect, "detect FILE... [options]",
     "the fisheye circle of FILE... (frames of one camera) as --center X,Y --radius R", kDetectText},
    {"modes", 0, "modes", "the modes with their names, parameters and status codes", ""},
    {"point", kForPoint, "point [IN] --view KIND --from WHAT --to WHAT [options] < POINTS",
     "points between source pixels, lens rays and output pixels, without maps", kPointText},
};

// The match is exact, including case. The pointer leads into the static table, so it stays valid
// and the caller does not free it; null means no such command.
const CommandHelp* findCommand(const std::string& name) {
    for (const CommandHelp& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

// Prints the options whose command bits overlap the mask, in the order of the option table, with
// the help text wrapped into a second column.
void printOptions(std::FILE* out, unsigned commands) {
    std::fputs("Options (every correction parameter left out takes the library's default):\n", out);
    // Counts the help column only: with the indent of 2, the 26-wide option column and a space, a
    // full line is 99 characters.
    constexpr size_t kTextWidth = 70;
    for (const OptionHelp& option : optionTable()) {
        if (!(option.commands & commands)) continue;
        // Four spaces stand in for a two-character short name and its comma, so that the long
        // names line up whether or not an option has a short one. The value's placeholder follows
        // only when there is one.
        std::string head = (*option.shortName ? std::string(option.shortName) + ", " : std::string(4, ' ')) +
                           option.name + (*option.value ? " " : "") + option.value;
        // Word-wrapped into a column beside the option.
        std::string line;
        const std::string help = option.help;
        for (size_t at = 0; at < help.size();) {
            size_t end = help.find(' ', at);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(at, end - at);
            // The 1 is the joining space. A line of 66 characters still takes a word of 3 (66 + 1
            // + 3 = 70), but a word of 4 starts a new line. The test for an empty line lets a word
            // longer than the column stand alone and avoids printing a blank line before it.
            if (!line.empty() && line.size() + 1 + word.size() > kTextWidth) {
                std::fprintf(out, "  %-26s %s\n", head.c_str(), line.c_str());
                // The option's name belongs on the first line only; an empty head pads the
                // following lines to the same column.
                head.clear();
                line.clear();
            }
            // A doubled space in the help gives an empty word here, which adds just the space, so
            // double spacing inside a line survives.
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        // Prints the last, unfinished line; an option with empty help still gets its row this way.
        // The 26 is a minimum width: a longer head is not cut but pushes its text to the right.
        std::fprintf(out, "  %-26s %s\n", head.c_str(), line.c_str());
    }
}

// Names and meanings are asked of the library for each code, so this list only has to know the
// numbers.
void printStatusCodes(std::FILE* out) {
    std::fputs("Library status codes (reported as 'the library refused ...: CODE NAME (meaning)'):\n", out);
    for (const int32_t status : statusCodes())
        std::fprintf(out, "  %5d  %-32s %s\n", status, WRPC_StatusName(status), WRPC_StatusMessage(status));
}

void printModes(std::FILE* out) {
    std::fputs("Modes (--mode takes the number or the name):\n", out);
    // Modes are numbered from 0 without holes, and the loop index is the number that --mode takes.
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        std::fprintf(out, "  %2d  %-26s %s\n", mode, modeName(mode), modeDescription(mode));
    }
}

// Who reads each parameter, from the parameter table.
void printReaders(std::FILE* out) {
    std::fputs("\nParameters and the modes that read them:\n", out);
    int32_t count = 0;
    // The call returns the table and stores its length in count, which the loop needs.
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        // Parameters flagged as target are not listed.
        if (rows[i].flags & WRPF_TARGET) continue;
        char readers[96];
        WRPF_ReadersText(&rows[i], readers, sizeof readers);
        std::fprintf(out, "  --%-14s %s\n", rows[i].name, readers);
    }
    // The mode numbers in this text are typed in and do not follow the parameter table;
    // renumbering modes means editing them here.
    std::fputs("Modes 12-17 sample the ellipse inscribed in the output rectangle, so they want the source's own\n"
               "size (their default). Camera views (--view flat|equirect|cylindrical instead of --mode) read the\n"
               "circle and the lens, view and sampling options.\n\n",
               out);
}

// 130 and 143 follow the shell convention of 128 plus the signal number: SIGINT is 2, SIGTERM is
// 15. Scripts may test these values, so the text and the exit codes have to change together.
constexpr const char* kExitText =
    "Exit status: 0 done; 1 a file is missing, unreadable, unsupported, corrupt or unwritable (an input\n"
    "that ends inside a frame keeps the frames before it in OUT); 2 bad command line or parameter out of\n"
    "range; 3 the library refused; 130 / 143 interrupted by SIGINT / SIGTERM after finishing the current\n"
    "frame (the output holds the frames done). A failing run leaves any existing output file untouched.\n";

// Prints nothing when picturesBuiltIn() is true, as it is with the libpng and libjpeg code in
// image_io.cpp. The text brings its own blank line, so callers need no separator in either case.
void printYuvOnlyNote(std::FILE* out) {
    if (!picturesBuiltIn())
        std::fputs("This build reads and writes YUV only (Y4M, raw I420/NV12): it was built without\n"
                   "libpng/libjpeg/FreeType, so PNG and JPEG files and the gallery are refused.\n\n",
                   out);
}

int printToolHelp(std::FILE* out) {
    std::fputs("wrp: fisheye correction of pictures and video through the wrp library\n\nUsage:\n", out);
    for (const CommandHelp& command : kCommands) {
        // 38 is the width of the usage column in the other branch. A longer usage gets its summary
        // on the next line, padded by 42 (the 38 plus "wrp ") so that both kinds of summary start
        // in the same column. "detect FILE... [options]" has 24 characters and stays on one line.
        if (std::strlen(command.usage) > 38)  // the summary on a line of its own
            std::fprintf(out, "  wrp %s\n  %-42s %s\n", command.usage, "", command.summary);
        else
            std::fprintf(out, "  wrp %-38s %s\n", command.usage, command.summary);
    }
    // These two forms are not commands and have no row in the table, so they are added by hand in
    // the same column layout.
    std::fprintf(out, "  wrp %-38s %s\n  wrp %-38s %s\n\n", "COMMAND --help", "the help of one command", "--version",
                 "the tool's version");
    std::fputs(kFilesText, out);
    std::fputs("\n", out);
    printYuvOnlyNote(out);
    printOptions(out, kForEvery);
    std::fputs("\n", out);
    printModes(out);
    std::fputs("\n", out);
    printStatusCodes(out);
    std::fputs("\n", out);
    std::fputs(kExitText, out);
    return kExitOk;
}

}  // namespace

// An empty name means the general help. Help goes to the tool's standard output and returns
// success; an unknown name is a usage error instead.
int runHelp(const std::string& commandName) {
    std::FILE* out = toolStdout();
    if (commandName.empty()) return printToolHelp(out);
    const CommandHelp* command = findCommand(commandName);
    // The row is dereferenced next, so failUsage() must not return.
    if (!command) failUsage("no help for '" + commandName + "' (commands: correct, batch, gallery, maps, modes)");
    std::fprintf(out, "Usage: wrp %s\n  %s.\n\n%s", command->usage, command->summary, command->details);
    // For modes, which has no option bits and no details, the help ends after the summary.
    if (command->options) {
        std::fputs("\n", out);
        printYuvOnlyNote(out);
        printOptions(out, command->options);
        std::fputs("\nThe modes, their names and parameters: wrp modes.\n", out);
    }
    return kExitOk;
}

int runVersion() {
    std::fprintf(toolStdout(), "wrp %s\n", WRP_TOOL_VERSION);
    return kExitOk;
}

// Checks that no arguments were given before anything is printed, so a wrong command line leaves
// standard output empty. The options shown are those of correct, since that is where the modes'
// parameters are given.
int runModes(const Options& options) {
    expectArguments(options, 0, "");
    std::FILE* out = toolStdout();
    printModes(out);
    printReaders(out);
    printOptions(out, kForCorrect);
    std::fputs("\n", out);
    printStatusCodes(out);
    return kExitOk;
}

}  // namespace wrp_cli
