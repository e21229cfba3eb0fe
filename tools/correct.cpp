// wrp correct IN OUT --mode N: every frame of IN through one handle into OUT.
#include <cstdio>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "media.h"
#include "progress.h"
#include "signals.h"

namespace wrp_cli {

void expectArguments(const Options& options, size_t count, const char* syntax) {
    if (options.arguments.size() != count)
        failUsage(std::string("usage: wrp ") + options.command + " " + syntax + " (see wrp --help)");
}

void noteUnusedParameters(const CorrectionParams& p, int32_t mode) {
    const struct {
        bool given;
        const char* option;
        Parameter parameter;
    } given[] = {
        {p.centerX.has_value(), "--center", Parameter::Center},
        {p.radius.has_value(), "--radius", Parameter::Radius},
        {p.radialScalePercent.has_value(), "--radial-scale", Parameter::RadialScale},
        {p.rotation.has_value(), "--rotation", Parameter::Rotation},
        {p.viewXPercent.has_value(), "--view", Parameter::View},
        {p.tiltDegrees.has_value(), "--tilt", Parameter::Tilt},
        {p.panDegrees.has_value(), "--pan", Parameter::Pan},
    };
    for (const auto& g : given)
        if (g.given && !modeReads(mode, g.parameter))
            std::fprintf(stderr, "wrp: note: %s has no effect in mode %d (used by modes %s)\n", g.option, mode,
                         modesReading(g.parameter));
}

int runCorrect(const Options& options) {
    expectArguments(options, 2, "IN OUT --mode N [options]");
    if (!options.mode) failUsage("correct needs --mode N (0-17, see wrp modes)");
    const int32_t mode = *options.mode;
    const auto source = openSource(options.arguments[0], options);
    checkParamsAgainstSource(options.params, source->size());
    noteUnusedParameters(options.params, mode);
    const Size outSize = options.outSize.value_or(defaultOutputSize(mode, source->size()));
    if (isPerspectiveMode(mode) &&
        (outSize.width != source->size().width || outSize.height != source->size().height))
        std::fprintf(stderr,
                     "wrp: note: mode %d samples the ellipse inscribed in the output rectangle from the source's "
                     "top-left corner; with an output size other than the source's it shows another part\n",
                     mode);

    // The maps are built before the output is created: a refusal touches no file.
    Corrector corrector(outSize);
    corrector.initialiseOrFail(mode, options.params, source->size(), outSize, options.layout);
    const auto sink = openSink(options.arguments[1], options, *source, outSize);

    YuvFrame input, output(outSize.width, outSize.height, options.layout);
    Progress progress;
    while (!stopRequested() && source->next(input)) {
        corrector.correct(input, output);
        sink->write(output);
        progress.frameDone();
        if (sink->holdsOneFrame()) break;
    }
    progress.finish();
    if (progress.frames() == 0) {  // nothing to show: any existing output stays as it was
        if (!stopRequested()) failInput(source->name() + " holds no frame");
        std::fprintf(stderr, "wrp: interrupted before the first frame; %s not written\n", sink->name().c_str());
        return 128 + stopSignal();
    }
    if (sink->holdsOneFrame() && !stopRequested() && source->next(input))
        std::fprintf(stderr, "wrp: note: %s holds one picture; only the first frame of %s was corrected\n",
                     sink->name().c_str(), source->name().c_str());
    sink->commit();
    if (stopRequested()) {
        std::fprintf(stderr, "wrp: interrupted; %s holds the %lld frames done\n", sink->name().c_str(),
                     static_cast<long long>(progress.frames()));
        return 128 + stopSignal();
    }
    return kExitOk;
}

}  // namespace wrp_cli
