// The tool's commands; each returns the exit status or throws a ToolError.
#pragma once

#include "options.h"

namespace wrp_cli {

int runCorrect(const Options& options);
int runBatch(const Options& options);
int runGallery(const Options& options);
int runModes(const Options& options);
int runMaps(const Options& options);
int runDetect(const Options& options);
int runPoint(const Options& options);
// The tool's help, or that of one command ("correct").
int runHelp(const std::string& command);
int runVersion();

// A line for the user that does not stop the run ("wrp: note: ..."), left
// out with --quiet.
void note(const Options& options, const std::string& text);
// Notes the parameters the mode does not read ("--tilt has no effect in mode 0").
void noteUnusedParameters(const Options& options, const Target& target);
// The parameters with the fill's default black in the frames' own levels
// (the library's default is video black).
CorrectionParams withBlackFill(CorrectionParams params, Range range, int32_t format = 1);
// Refuses, before any work, an output larger than the tool reads back.
void requireReadableSize(Size size, const std::string& what);
// Refuses the positional arguments unless there are exactly `count`.
void expectArguments(const Options& options, size_t count, const char* syntax);

}  // namespace wrp_cli
