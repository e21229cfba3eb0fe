// wrp correct IN OUT --mode N: every frame of IN through one handle into OUT.
#include <cstdio>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "media.h"
#include "platform.h"
#include "progress.h"
#include "signals.h"

namespace wrp_cli {

void expectArguments(const Options& options, size_t count, const char* syntax) {
    if (options.arguments.size() != count)
        failUsage(std::string("usage: wrp ") + options.command + " " + syntax + " (see wrp " + options.command +
                  " --help)");
}

void note(const Options& options, const std::string& text) {
    if (!options.quiet) std::fprintf(stderr, "wrp: note: %s\n", text.c_str());
}

void noteUnusedParameters(const Options& options, int32_t mode) {
    const CorrectionParams& p = options.params;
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
            note(options, std::string(g.option) + " has no effect in mode " + std::to_string(mode) +
                              " (used by modes " + modesReading(g.parameter) + ")");
}

void requireReadableSize(Size size, const std::string& what) {
    if (size.width > kMaxSide || size.height > kMaxSide)
        failUsage(what + " would be " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                  ", larger than the " + std::to_string(kMaxSide) +
                  " pixels a side this tool reads; give a smaller --out-size");
}

int runCorrect(const Options& options) {
    expectArguments(options, 2, "IN OUT --mode N|NAME [options]");
    if (!options.mode) failUsage("correct needs --mode N or NAME (0-17, see wrp modes)");
    const int32_t mode = *options.mode;
    const auto source = openSource(options.arguments[0], options);
    checkParamsAgainstSource(options.params, source->size());
    noteUnusedParameters(options, mode);
    const Size outSize = options.outSize.value_or(defaultOutputSize(mode, source->size()));
    requireReadableSize(outSize, "the output of mode " + std::to_string(mode) + " for a " +
                                     std::to_string(source->size().width) + "x" +
                                     std::to_string(source->size().height) + " source");
    if (isPerspectiveMode(mode) &&
        (outSize.width != source->size().width || outSize.height != source->size().height))
        note(options, "mode " + std::to_string(mode) +
                          " samples the ellipse inscribed in the output rectangle from the source's top-left "
                          "corner; with an output size other than the source's it shows another part");

    // The maps are built before the output is created: a refusal touches no file.
    Corrector corrector(outSize);
    corrector.initialiseOrFail(mode, options.params, source->size(), outSize, options.layout);
    const auto sink = openSink(options.arguments[1], options, *source, outSize);

    YuvFrame input, output(outSize.width, outSize.height, options.layout);
    Progress progress(options.quiet ? nullptr : stderr, platform::isTerminal(2),
                      sink->holdsOneFrame() ? std::optional<int64_t>(1) : source->frameCount());
    std::string damage;  // why the input ended early, when it did after good frames
    try {
        while (!stopRequested() && source->next(input)) {
            corrector.correct(input, output);
            sink->write(output);
            progress.frameDone();
            if (sink->holdsOneFrame()) break;
        }
    } catch (const DamagedInput& error) {
        if (progress.frames() == 0) throw;
        damage = error.what();
    }
    progress.finish();
    if (progress.frames() == 0) {  // nothing to show: any existing output stays as it was
        if (!stopRequested()) failInput(source->name() + " holds no frame");
        std::fprintf(stderr, "wrp: interrupted before the first frame; %s not written\n", sink->name().c_str());
        return 128 + stopSignal();
    }
    if (sink->holdsOneFrame() && !stopRequested()) {
        bool more = true;
        try {
            more = source->next(input);
        } catch (const DamagedInput&) {  // a damaged second frame is still more than one
        }
        if (more)
            note(options, sink->name() + " holds one picture; only the first frame of " + source->name() +
                              " was corrected");
    }
    sink->commit();
    const std::string framesDone = std::to_string(progress.frames()) + (progress.frames() == 1 ? " frame" : " frames");
    if (!damage.empty()) {
        std::fprintf(stderr, "wrp: %s; %s holds the %s before it\n", damage.c_str(), sink->name().c_str(),
                     framesDone.c_str());
        return kExitInputOutput;
    }
    if (stopRequested()) {
        std::fprintf(stderr, "wrp: interrupted; %s holds the %s done\n", sink->name().c_str(), framesDone.c_str());
        return 128 + stopSignal();
    }
    return kExitOk;
}

}  // namespace wrp_cli
