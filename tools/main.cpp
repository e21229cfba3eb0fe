// wrp: the command-line tool. It corrects through the camera library
// (wrp_camera.h; --library wrp: the four functions of wrp.h), with its
// options made from the front ends' parameter table (wrp_frontend.h).
#include <cstdio>
#include <exception>
#include <new>

#include "commands.h"
#include "errors.h"
#include "signals.h"
#include "streams.h"

int main(int argc, char** argv) {
    using namespace wrp_cli;
    prepareStandardStreams();
    installStopHandlers();
    try {
        const Options options = parseOptions(argc, argv);
        syncOutputs(!options.noFsync);
        if (options.version) return runVersion();
        if (options.help) return runHelp(options.command);
        if (options.command == "help") return runHelp(options.arguments.empty() ? "" : options.arguments[0]);
        if (options.command == "correct") return runCorrect(options);
        if (options.command == "batch") return runBatch(options);
        if (options.command == "gallery") return runGallery(options);
        if (options.command == "modes") return runModes(options);
        if (options.command == "maps") return runMaps(options);
        if (options.command == "detect") return runDetect(options);
        if (options.command == "point") return runPoint(options);
        if (options.command.empty())
            failUsage("usage: wrp correct|batch|gallery|maps|detect|point|modes ... (see wrp --help)");
        failUsage("unknown command '" + options.command +
                  "' (commands: correct, batch, gallery, maps, detect, point, modes; see wrp --help)");
    } catch (const ToolError& error) {
        // A signal that cut a read short makes the input look damaged: say why.
        if (stopRequested()) {
            std::fprintf(stderr, "wrp: interrupted (%s)\n", error.what());
            return 128 + stopSignal();
        }
        std::fprintf(stderr, "wrp: %s\n", error.what());
        return error.status();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "wrp: out of memory\n");
        return kExitInputOutput;
    }
}
