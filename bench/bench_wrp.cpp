// Benchmarks through the public API: building the maps of each mode (the cost
// of every re-initialisation, e.g. re-aiming a perspective view) and
// correcting one frame in each format. Run with scripts/bench.sh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "wrp.h"

namespace {

// Times map building and frame correction separately, each on a handle whose capacity equals its
// output size. Both benchmarks initialise once before the loop, then repeat just the call under
// test. The description built here has tight strides, -1 for every default and null planes, which
// is enough for initialisation; correction works on copies of its images with the planes filled
// in.
WRPCorrectionInfo makeInfo(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, int32_t format) {
    WRPCorrectionInfo info;
    std::memset(&info, 0, sizeof info);
    const bool semi = format == WRP_FORMAT_SEMI_PLANAR;
    info.src = WRPImage{format, srcW, srcH, srcW, semi ? srcW : srcW / 2, semi ? srcW : srcW / 2,
                        nullptr, nullptr, nullptr, {0, 0}};
    info.dst = WRPImage{format, dstW, dstH, dstW, semi ? dstW : dstW / 2, semi ? dstW : dstW / 2,
                        nullptr, nullptr, nullptr, {0, 0}};
    info.centerX = info.centerY = info.radius = -1;
    info.radialScalePercent = info.zoomPercent = info.rotation = -1;
    info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
    return info;
}

// Output size that suits each family for a 1920 x 1080 source.
void outputSizeOfMode(int32_t mode, int32_t* w, int32_t* h) {
    // The bounds are tested in ascending order: modes 0-2 get a 4:1 output, 3-5 a 2:1 output and
    // the rest the source's own size.
    if (mode <= 2) { *w = 2048; *h = 512; }
    else if (mode <= 5) { *w = 1536; *h = 768; }
    else { *w = 1920; *h = 1080; }
}

void BM_BuildMaps(benchmark::State& state) {
    const int32_t mode = static_cast<int32_t>(state.range(0));
    int32_t w, h;
    outputSizeOfMode(mode, &w, &h);
    const WRPCreateParam capacity{w, h};
    WRPManager* handle = nullptr;
    WRP_CreateHandle(&capacity, &handle);
    const WRPCorrectionInfo info = makeInfo(1920, 1080, w, h, WRP_FORMAT_PLANAR_A);
    // This untimed call finds out whether the mode works; after SkipWithError the timed loop must
    // not run, hence the else.
    if (WRP_InitialCorrectionInfo(handle, mode, &info) != WRP_OK) {
        state.SkipWithError("mode not served");
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(WRP_InitialCorrectionInfo(handle, mode, &info));
        // Items are output pixels, 2048 * 512 = 1048576 per iteration for mode 0. Widening w first
        // keeps the product in 64 bits.
        state.SetItemsProcessed(state.iterations() * int64_t{w} * h);
        state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
    }
    WRP_DestroyHandle(handle);
}
// DenseRange includes both ends, so this registers 18 runs.
BENCHMARK(BM_BuildMaps)->DenseRange(0, 17)->Unit(benchmark::kMillisecond);

void BM_CorrectFrame(benchmark::State& state) {
    const int32_t format = static_cast<int32_t>(state.range(0));
    const int32_t w = 1920, h = 1080;
    const WRPCreateParam capacity{w, h};
    WRPManager* handle = nullptr;
    WRP_CreateHandle(&capacity, &handle);
    const WRPCorrectionInfo info = makeInfo(w, h, w, h, format);
    // The row-chord stretch reads the whole disc: a realistic access pattern.
    int32_t mode = WRP_MODE_ROW_CHORD;
    if (WRP_InitialCorrectionInfo(handle, mode, &info) != WRP_OK) {
        mode = WRP_MODE_PANORAMA;
        WRP_InitialCorrectionInfo(handle, mode, &info);
    }
    // The U buffers hold w * h / 2 bytes to fit interleaved pairs; planar frames use just the
    // first half, and semi-planar ones leave V unused.
    std::vector<uint8_t> srcY(w * h, 1), srcU(w * h / 2, 2), srcV(w * h / 4, 3);
    std::vector<uint8_t> dstY(w * h), dstU(w * h / 2), dstV(w * h / 4);
    WRPImage src = info.src, dst = info.dst;
    src.planeY = srcY.data(); src.planeU = srcU.data(); src.planeV = srcV.data();
    dst.planeY = dstY.data(); dst.planeU = dstU.data(); dst.planeV = dstV.data();
    for (auto _ : state) benchmark::DoNotOptimize(WRP_ProcessCorrection(handle, nullptr, &src, &dst));
    // Both layouts carry 1.5 bytes per pixel, 3110400 per frame, so one formula serves either
    // format.
    state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 3 / 2);
    // Shows which mode was timed, as the panorama fallback may have replaced the first choice.
    state.SetLabel("mode " + std::to_string(mode));
    WRP_DestroyHandle(handle);
}
BENCHMARK(BM_CorrectFrame)->Arg(WRP_FORMAT_PLANAR_A)->Arg(WRP_FORMAT_SEMI_PLANAR)
    ->Unit(benchmark::kMillisecond);

}  // namespace
