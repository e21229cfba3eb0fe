// wrp correct IN OUT --mode N: every frame of IN through one handle into OUT.
#include <array>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "corrector.h"
#include "detect.h"
#include "errors.h"
#include "media.h"
#include "platform.h"
#include "progress.h"
#include "signals.h"
#include "video_file.h"
#include "yuv.h"

namespace wrp_cli {

// Corrects one input into one output frame by frame, and holds helpers shared with the other
// commands. runCorrect passes video files to runCorrectVideo; otherwise it settles target,
// parameters, size, format and maps before it opens the sink, then reads, converts, corrects and
// writes in a loop that reuses its frame buffers. commit is called only after at least one frame
// was written, so a stop or damaged input later on keeps the frames made so far, and the exit
// status tells these endings apart.
void expectArguments(const Options& options, size_t count, const char* syntax) {
    if (options.arguments.size() != count)
        failUsage(std::string("usage: wrp ") + options.command + " " + syntax + " (see wrp " + options.command +
                  " --help)");
}

void note(const Options& options, const std::string& text) {
    if (!options.quiet) std::fprintf(stderr, "wrp: note: %s\n", text.c_str());
}

// Walks the library's parameter table and notes each one the user gave that the target does not
// read. Camera views have no mode, so -1 stands in for it.
void noteUnusedParameters(const Options& options, const Target& target) {
    const std::string where = target.mode ? "mode " + std::to_string(*target.mode) : std::string("camera views");
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        if (!WRPF_IsGiven(&options.params.values(), &p)) continue;
        if (WRPF_Reads(&p, target.mode.value_or(-1), target.viewKind)) continue;
        char readers[96];
        WRPF_ReadersText(&p, readers, sizeof readers);
        note(options, std::string("--") + p.name + " has no effect in " + where + " (used by " + readers + ")");
    }
}

// Full-range YUV's black is Y 0 (RGB and grey take the format's black, 0, anyway).
CorrectionParams withBlackFill(CorrectionParams params, Range range, int32_t format) {
    WRPCSampling black;
    // The order of the tests matters: black is filled in by the call in the third one, and only
    // then may fillU be read. A fill the user gave always wins.
    if (params.given("fill") || range != Range::Full || WRPC_DefaultFormatSampling(&black, format) != WRPC_OK ||
        black.fillU == 0)
        return params;
    params.set("fill", {0, static_cast<double>(black.fillU), static_cast<double>(black.fillV)});
    return params;
}

// The format the library corrects in: --format, else the input's own; the
// modes take 8-bit 4:2:0 (I420 unless --format nv12). Another format than
// the input's is one convertFrame makes.
int32_t workingFormat(const Options& options, const Target& target, const FrameSource& source) {
    // A mode ignores the input's own format: an RGB source is converted to the chosen 4:2:0
    // layout.
    if (target.mode) {
        if (options.format && *options.format != WRPC_FORMAT_I420 && *options.format != WRPC_FORMAT_NV12)
            failUsage(std::string("--format ") + formatName(*options.format) +
                      ": the modes correct i420 or nv12 frames");
        return formatOfLayout(options.layout);
    }
    // Without --format a camera view keeps the source's format, so RGB frames are corrected as
    // RGB; with --format nv12 they are converted first.
    const int32_t format = options.format.value_or(source.format());
    if (format != source.format() && format != WRPC_FORMAT_I420 && format != WRPC_FORMAT_NV12)
        failUsage(std::string("--format ") + formatName(format) + ": " + source.name() + " holds " +
                  formatName(source.format()) + " frames, which are converted to i420 or nv12 only");
    return format;
}
void requireReadableSize(Size size, const std::string& what) {
    // A side of exactly kMaxSide still passes; one side over it is enough to refuse.
    if (size.width > kMaxSide || size.height > kMaxSide)
        failUsage(what + " would be " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                  ", larger than the " + std::to_string(kMaxSide) +
                  " pixels a side this tool reads; give a smaller --out-size");
}

// One video name among the two is enough, but an explicit input type, output type or raw size
// sends the files down the plain frame path.
bool isVideoCorrection(const Options& options) {
    if (options.arguments.size() != 2 || options.inType || options.outType || options.rawSize) return false;
    return isVideoName(options.arguments[0]) || isVideoName(options.arguments[1]);
}

int runCorrect(const Options& given) {
    if (isVideoCorrection(given)) return runCorrectVideo(given);
    expectArguments(given, 2, "IN OUT --mode N|NAME [options]");
    const Target target = targetOf(given);
    // Later steps must read this copy and not given, or they would miss the circle that was found.
    Options options = given;  // with the circle of --circle auto
    const auto source = withCircleFound(openSource(options.arguments[0], options), options, &target);
    checkParamsAgainstSource(options.params, source->size(), target);
    noteUnusedParameters(options, target);
    const Size outSize = options.outSize.value_or(defaultOutputSize(target, source->size()));
    const std::string sourceText = std::to_string(source->size().width) + "x" + std::to_string(source->size().height);
    requireReadableSize(outSize, (target.mode ? "the output of mode " + std::to_string(*target.mode) : std::string("the view")) +
                                     " for a " + sourceText + " source");
    if (target.mode && isVirtualCameraMode(*target.mode) &&
        (outSize.width != source->size().width || outSize.height != source->size().height))
        note(options, "mode " + std::to_string(*target.mode) +
                          " samples the ellipse inscribed in the output rectangle from the source's top-left "
                          "corner; with an output size other than the source's it shows another part");

    // The maps are built before the output is created: a refusal touches no file.
    const int32_t format = workingFormat(options, target, *source);
    // Exactly one of these two is set below; correctFrame relies on that when it tests camera
    // alone.
    std::unique_ptr<Corrector> camera;
    std::unique_ptr<ModeLibraryCorrector> modeLibrary;
    if (options.modeLibrary) {
        modeLibrary = std::make_unique<ModeLibraryCorrector>(outSize);
        modeLibrary->configureOrFail(*target.mode, options.params, source->size(), outSize, layoutOfFormat(format));
    } else {
        camera = std::make_unique<Corrector>(outSize, threadCount(options));
        camera->configureOrFail(target, withBlackFill(options.params, source->range(), format), source->size(),
                                outSize, format);
    }
    const auto correctFrame = [&](YuvFrame& in, YuvFrame& out) {
        if (camera)
            camera->correct(in, out);
        else
            modeLibrary->correct(in, out);
    };
    const auto sink = openSink(options.arguments[1], options, *source, outSize, format);

    // Allocated once and reused for every frame, so a frame must be written before the next one is
    // corrected.
    YuvFrame read, converted, output(outSize.width, outSize.height, format);
    // The expected total is 1 when the sink takes a single picture, however long the source is.
    Progress progress(options.quiet ? nullptr : stderr, platform::isTerminal(2),
                      sink->holdsOneFrame() ? std::optional<int64_t>(1) : source->frameCount());
    std::string damage;  // why the input ended early, when it did after good frames
    try {
        // The stop is tested before a read, so a frame already begun is still corrected and
        // written.
        while (!stopRequested() && source->next(read)) {
            // input may refer to converted before that is filled; the next line fills it before it
            // is used.
            YuvFrame& input = read.format == format ? read : converted;
            if (read.format != format) convertFrame(read, format, source->range(), converted);
            correctFrame(input, output);
            sink->write(output);
            progress.frameDone();
            if (sink->holdsOneFrame()) break;
        }
    } catch (const DamagedInput& error) {
        // With no good frame there is nothing to keep, so the error goes on to the caller; after
        // at least one, it is held back until the output is committed.
        if (progress.frames() == 0) throw;
        damage = error.what();
    }
    progress.finish();
    if (progress.frames() == 0) {  // nothing to show: any existing output stays as it was
        if (!stopRequested()) failInput(source->name() + " holds no frame");
        std::fprintf(stderr, "wrp: interrupted before the first frame; %s not written\n", sink->name().c_str());
        return 128 + stopSignal();
    }
    // The loop left after one frame, so one more read tells whether the source had others. more
    // starts as true so that a read that throws leaves it so.
    if (sink->holdsOneFrame() && !stopRequested()) {
        bool more = true;
        try {
            more = source->next(read);
        } catch (const DamagedInput&) {  // a damaged second frame is still more than one
        }
        if (more)
            note(options, sink->name() + " holds one picture; only the first frame of " + source->name() +
                              " was corrected");
    }
    // Comes before the messages below, which tell the user what the output holds.
    sink->commit();
    const std::string framesDone = std::to_string(progress.frames()) + (progress.frames() == 1 ? " frame" : " frames");
    // Damage is reported ahead of a stop. The status is an error although the output was kept, so
    // a batch lists the file as failed with this line as its reason.
    if (!damage.empty()) {
        std::fprintf(stderr, "wrp: %s; %s holds the %s before it\n", damage.c_str(), sink->name().c_str(),
                     framesDone.c_str());
        return kExitInputOutput;
    }
    if (stopRequested()) {
        std::fprintf(stderr, "wrp: interrupted; %s holds the %s done\n", sink->name().c_str(), framesDone.c_str());
        // Follows the shell's convention for signals: an interrupt, signal 2, gives 130.
        return 128 + stopSignal();
    }
    return kExitOk;
}

}  // namespace wrp_cli
