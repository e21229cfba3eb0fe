// Antialiasing that follows the footprint (docs/quality.md) beside one
// kernel sample per pixel, in one run: the shrinking job of
// scripts/bench-quality.sh (a 4096 x 4096 fisheye to a 640 x 360 flat view
// 100 degrees wide, grey and I420, one thread), and the map builds of a
// re-aim at 1080p with and without the footprints (a 1080p source, which the
// view magnifies, and a 4096 x 4096 one, which it shrinks).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_machine.h"
#include "wrp_camera.h"

namespace {

const bool machineContextAdded = (wrp_bench::addMachineContext(), true);

struct Frame {
    WRPCImage image{};
    std::vector<uint8_t> bytes[3];
    Frame(int32_t format, int32_t width, int32_t height) {
        WRPC_DefaultImage(&image, format, width, height);
        uint8_t** planes[3] = {&image.planeY, &image.planeU, &image.planeV};
        for (int32_t p = 0; p < 3; ++p) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&image, p, &rowBytes, &rows);
            bytes[p].resize(static_cast<size_t>(rowBytes) * rows);
            for (size_t i = 0; i < bytes[p].size(); ++i)
                bytes[p][i] = static_cast<uint8_t>((i * 2654435761u) >> 13);  // detail at every scale
            *planes[p] = rows > 0 ? bytes[p].data() : nullptr;
        }
    }
};

struct Job {
    WRPCHandle* handle = nullptr;
    Frame src, dst;
    WRPCLens lens{};
    WRPCView view{};
    WRPCSampling sampling{};
    Job(int32_t format, int32_t srcSide, int32_t srcHeight, int32_t dstW, int32_t dstH, double fovDegrees,
        int32_t interpolation, int32_t antialias)
        : src(format, srcSide, srcHeight), dst(format, dstW, dstH) {
        WRPC_Create(dstW, dstH, &handle);
        WRPC_DefaultLens(&lens, srcSide, srcHeight);
        WRPC_DefaultView(&view);
        view.hfovDegrees = fovDegrees;
        WRPC_DefaultFormatSampling(&sampling, format);
        sampling.interpolation = interpolation;
        sampling.antialias = antialias;
    }
    ~Job() { WRPC_Destroy(handle); }
    int32_t configure() { return WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling); }
};

// Arguments: format, interpolation, antialias.
void AntialiasShrink(benchmark::State& state) {
    Job job(static_cast<int32_t>(state.range(0)), 4096, 4096, 640, 360, 100.0, static_cast<int32_t>(state.range(1)),
            static_cast<int32_t>(state.range(2)));
    if (job.configure() != WRPC_OK) return state.SkipWithError("configure");
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(job.handle, &job.src.image, &job.dst.image));
}
BENCHMARK(AntialiasShrink)
    ->ArgNames({"format", "interp", "antialias"})
    ->ArgsProduct({{WRPC_FORMAT_GRAY8, WRPC_FORMAT_I420},
                   {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR},
                   {WRPC_ANTIALIAS_OFF, WRPC_ANTIALIAS_ON}})
    ->Unit(benchmark::kMillisecond);

// Arguments: source side (1080: a 1920 x 1080 source), antialias; bilinear, I420, 90 degrees.
void AntialiasReaim1080p(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    Job job(WRPC_FORMAT_I420, side == 1080 ? 1920 : side, side, 1920, 1080, 90.0, WRPC_INTERP_BILINEAR,
            static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        job.view.yawDegrees = job.view.yawDegrees > 0 ? -1.0 : 1.0;
        benchmark::DoNotOptimize(job.configure());
    }
}
BENCHMARK(AntialiasReaim1080p)
    ->ArgNames({"source", "antialias"})
    ->ArgsProduct({{1080, 4096}, {WRPC_ANTIALIAS_OFF, WRPC_ANTIALIAS_ON}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
