// wrp maps [IN] --xmap X.pgm --ymap Y.pgm (--mode N | --view KIND) [options]:
// the correction's source position of every output pixel, as the two 16-bit
// PGM maps FFmpeg's remap filter reads (output pixel (x, y) shows source
// pixel (xmap, ymap); 65535, outside any source, shows remap's fill).
//
// The positions come from the library itself, through the public calls: the
// frames it corrects spell out each source pixel's column and row, one byte
// per frame, and a fifth frame tells the fill from the picture.
#include <array>
#include <cstdio>

#include "commands.h"
#include "corrector.h"
#include "detect.h"
#include "errors.h"
#include "media.h"
#include "streams.h"

namespace wrp_cli {

namespace {

constexpr uint16_t kOutside = 65535;

// Luma of frame k: byte k % 2 (low, high) of x (k < 2) or y (k 2, 3); frame
// 4 is white. Chroma is gray: only luma positions are wanted.
YuvFrame probeFrame(Size size, int k) {
    YuvFrame frame(size.width, size.height, Layout::I420);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x) {
            const int32_t value = k < 2 ? x : y;
            frame.planeY()[static_cast<size_t>(y) * size.width + x] =
                k == 4 ? 255 : static_cast<uint8_t>(k % 2 == 0 ? value & 0xFF : value >> 8);
        }
    std::fill(frame.planeU(), frame.bytes.data() + frame.bytes.size(), uint8_t{128});
    return frame;
}

std::vector<uint8_t> pgm16(Size size, const std::vector<uint16_t>& values) {
    const std::string header = "P5\n" + std::to_string(size.width) + " " + std::to_string(size.height) + "\n65535\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (uint16_t v : values) {  // big-endian, as PGM has it
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return bytes;
}

}  // namespace

int runMaps(const Options& given) {
    Options options = given;  // with the circle of --circle auto
    if (options.arguments.size() > 1) expectArguments(options, 1, "[IN] --xmap X.pgm --ymap Y.pgm [options]");
    if (!options.xmapPath || !options.ymapPath) failUsage("maps needs --xmap X.pgm and --ymap Y.pgm");
    if (options.params.given("interp") && options.params.value("interp") != WRPC_INTERP_NEAREST)
        failUsage("--interp bilinear: remap takes one source pixel per output pixel, so the maps are nearest");
    const Target target = targetOf(options);
    Size sourceSize;
    if (!options.arguments.empty()) {
        sourceSize = withCircleFound(openSource(options.arguments[0], options), options, &target)->size();
    } else if (circleAuto(options)) {
        failUsage("--circle auto finds the circle in IN: give IN");
    } else if (options.rawSize) {
        sourceSize = *options.rawSize;
    } else {
        failUsage("maps needs the source: IN, or its size as --size WxH");
    }
    checkParamsAgainstSource(options.params, sourceSize, target);
    noteUnusedParameters(options, target);
    const Size outSize = options.outSize.value_or(defaultOutputSize(target, sourceSize));
    requireReadableSize(outSize, "the maps");

    CorrectionParams params = options.params;
    params.set("fill", {0, 128, 128});  // the white probe shows where the fill is
    Corrector corrector(outSize, threadCount(options));
    corrector.configureOrFail(target, params, sourceSize, outSize, Layout::I420);
    std::array<YuvFrame, 5> out;
    for (int k = 0; k < 5; ++k) {
        YuvFrame probe = probeFrame(sourceSize, k);
        out[static_cast<size_t>(k)] = YuvFrame(outSize.width, outSize.height, Layout::I420);
        corrector.correct(probe, out[static_cast<size_t>(k)]);
    }
    const size_t pixels = out[0].lumaBytes();
    std::vector<uint16_t> xmap(pixels), ymap(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const bool fill = out[4].planeY()[i] != 255;
        xmap[i] = fill ? kOutside : static_cast<uint16_t>(out[0].planeY()[i] | out[1].planeY()[i] << 8);
        ymap[i] = fill ? kOutside : static_cast<uint16_t>(out[2].planeY()[i] | out[3].planeY()[i] << 8);
    }
    OutputFile xfile(*options.xmapPath), yfile(*options.ymapPath);
    const std::vector<uint8_t> xbytes = pgm16(outSize, xmap), ybytes = pgm16(outSize, ymap);
    xfile.write(xbytes.data(), xbytes.size());
    yfile.write(ybytes.data(), ybytes.size());
    xfile.commit();
    yfile.commit();
    return kExitOk;
}

}  // namespace wrp_cli
