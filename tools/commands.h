// The tool's commands; each returns the exit status or throws a ToolError.
#pragma once

#include "options.h"

namespace wrp_cli {

int runCorrect(const Options& options);
int runGallery(const Options& options);
int runModes(const Options& options);
int runHelp();

// Warnings that do not stop the run ("--tilt has no effect in mode 0").
void noteUnusedParameters(const CorrectionParams& params, int32_t mode);
// Refuses the positional arguments unless there are exactly `count`.
void expectArguments(const Options& options, size_t count, const char* syntax);

}  // namespace wrp_cli
