// wrp point [IN] (--view KIND) --from WHAT --to WHAT [options]: points
// mapped one by one without maps, read from standard input (one point a
// line: "x y", or "x y z" for a ray; '#' starts a comment) and written to
// standard output one line each, "nan nan" where there is no answer.
//   source -> ray     the lens ray (unit, the lens's axes) of a source pixel
//   ray -> source     the source pixel of a lens ray
//   output -> source  the source pixel an output pixel shows (what its map samples)
//   source -> output  the output pixel that shows a source pixel
//   source -> aim     the yaw and pitch that centre a source pixel (click-to-aim)
// Positions are in pixels of their frame, pixel i covering [i, i+1): pixel
// (i, j)'s centre is (i + 0.5, j + 0.5).
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "media.h"
#include "streams.h"

namespace wrp_cli {

namespace {

enum class Points { SourceToRay, RayToSource, OutputToSource, SourceToOutput, SourceToAim };

Points conversionOf(const Options& options) {
    const std::string from = options.pointFrom.value_or(""), to = options.pointTo.value_or("");
    if (from == "source" && to == "ray") return Points::SourceToRay;
    if (from == "ray" && to == "source") return Points::RayToSource;
    if (from == "output" && to == "source") return Points::OutputToSource;
    if (from == "source" && to == "output") return Points::SourceToOutput;
    if (from == "source" && to == "aim") return Points::SourceToAim;
    failUsage("point needs --from and --to: source to ray, output or aim; ray to source; output to source");
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

int runPoint(const Options& options) {
    if (options.arguments.size() > 1) expectArguments(options, 1, "[IN] --from WHAT --to WHAT [options]");
    const Points conversion = conversionOf(options);
    if (options.mode) failUsage("point works on camera views (--view KIND), not on modes");
    const Target target = targetOf(options);
    Size sourceSize;
    if (!options.arguments.empty())
        sourceSize = openSource(options.arguments[0], options)->size();
    else if (options.rawSize)
        sourceSize = *options.rawSize;
    else
        failUsage("point needs the source: IN, or its size as --size WxH");
    checkParamsAgainstSource(options.params, sourceSize, target);
    const Size outSize = options.outSize.value_or(defaultOutputSize(target, sourceSize));
    Corrector corrector(outSize, 1);
    corrector.prepareOrFail(target, options.params, sourceSize, outSize, Layout::I420);
    const WRPCHandle* handle = corrector.handle();

    const int inWidth = conversion == Points::RayToSource ? 3 : 2;
    std::string line;
    for (long lineNumber = 1; std::getline(std::cin, line); ++lineNumber) {
        const size_t hash = line.find('#');
        std::istringstream in(line.substr(0, hash));
        double p[3] = {0, 0, 0};
        int read = 0;
        while (read < 3 && in >> p[read]) ++read;
        std::string rest;
        if (read == 0 && !(in.clear(), in >> rest)) continue;  // blank or comment
        in.clear();
        if (read != inWidth || (in >> rest))
            failInput("standard input line " + std::to_string(lineNumber) + ": '" + line + "' is not " +
                      (inWidth == 3 ? "x y z" : "x y"));
        double out[3];
        int32_t status = WRPC_OK;
        int outWidth = 2;
        switch (conversion) {
            case Points::SourceToRay: status = WRPC_SourceToRays(handle, p, 1, out), outWidth = 3; break;
            case Points::RayToSource: status = WRPC_RaysToSource(handle, p, 1, out); break;
            case Points::OutputToSource: status = WRPC_OutputToSource(handle, p, 1, out); break;
            case Points::SourceToOutput: status = WRPC_SourceToOutput(handle, p, 1, out); break;
            case Points::SourceToAim:
                status = WRPC_AimAtSource(handle, p[0], p[1], &out[0], &out[1]);
                if (status == WRPC_ERR_VIEW_FIELD_OF_VIEW || status == WRPC_ERR_NOT_FINITE) {
                    out[0] = out[1] = NAN;  // a point the lens does not see
                    status = WRPC_OK;
                }
                break;
        }
        if (status != WRPC_OK) throw ToolError(kExitLibrary, "the library refused a point: " + statusText(status));
        std::string text;
        for (int i = 0; i < outWidth; ++i) text += (i ? " " : "") + number(out[i]);
        std::fprintf(toolStdout(), "%s\n", text.c_str());
    }
    std::fflush(toolStdout());
    return kExitOk;
}

}  // namespace wrp_cli
