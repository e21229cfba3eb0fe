// Map building, the cost of every initialisation (re-aiming a perspective
// view is one): wrp's call beside the straightforward per-pixel generator of
// the same geometry (the test suite's reference) and OpenCV's fisheye
// undistortion maps at the same output size.
#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <string>

#include "bench_setup.h"
#include "reference_modes.h"

namespace wrp_bench {

namespace {

// Times map building by three generators and registers the benchmarks from a table before main
// runs. buildWrp repeats the library's initialisation on one handle, and buildNaive feeds the
// context of an initialised Corrector to the reference generator, so both work from the same mode
// and size. buildOpenCVFisheye needs no Corrector and has its own lens. All three count output
// luma pixels as items, which makes their rates comparable.
void buildWrp(benchmark::State& state, int32_t mode, Size size) {
    Corrector c(mode, size, size, WRP_FORMAT_PLANAR_A);
    if (c.status != WRP_OK) return state.SkipWithError("initialisation failed");
    for (auto _ : state) benchmark::DoNotOptimize(WRP_InitialCorrectionInfo(c.handle, mode, &c.info));
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

void buildNaive(benchmark::State& state, int32_t mode, Size size) {
    // Needed only for its context, which referenceMaps reads; its own initialisation happens
    // before timing starts.
    Corrector c(mode, size, size, WRP_FORMAT_PLANAR_A);
    if (c.status != WRP_OK) return state.SkipWithError("initialisation failed");
    wrp_ref::Maps maps;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrp_ref::referenceMaps(c.context(), mode, false, maps));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

// An equidistant-like fisheye of the frame's height, undistorted to a
// pinhole view of the same size, as 16-bit integer maps for a nearest remap.
void buildOpenCVFisheye(benchmark::State& state, Size size) {
    cv::setNumThreads(1);
    // For a 1920 x 1080 frame f is 360, so before distortion a ray 90 degrees off the axis lands
    // 360 * 1.571, about 565 pixels, from the centre. The same K serves as the output pinhole,
    // about 139 degrees wide.
    const double f = size.height / 3.0;
    const cv::Matx33d K(f, 0, size.width / 2.0, 0, f, size.height / 2.0, 0, 0, 1);
    const cv::Vec4d D(0.05, -0.01, 0.002, -0.0005);
    cv::Mat map1, map2;
    for (auto _ : state) {
        cv::fisheye::initUndistortRectifyMap(K, D, cv::Matx33d::eye(), K, cv::Size(size.width, size.height),
                                             CV_16SC2, map1, map2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

// The flag exists so that its initialiser runs during static initialisation, when the benchmarks
// must be registered for main to find them.
const bool registered = [] {
    struct Case {
        int32_t mode;
        Size size;
    };
    const Case cases[] = {
        {WRP_MODE_PANORAMA, k1080p},          {WRP_MODE_PANORAMA_REVERSED, k1080p},
        {WRP_MODE_DOUBLE_PANORAMA, k1080p},   {WRP_MODE_DOUBLE_PANORAMA_REVERSED, k1080p},
        {WRP_MODE_ROW_CHORD, k1080p},         {WRP_MODE_RADIAL, k1080p},
        {WRP_MODE_VIEW_POINT_PAN_TILT, k1080p}, {WRP_MODE_VIEW_POINT_OUTWARD, k1080p},
        {WRP_MODE_VIEW_POINT_INWARD, k1080p}, {WRP_MODE_VIEW_ANGLE_PAN_TILT, k1080p},
        {WRP_MODE_VIEW_ANGLE_OUTWARD, k1080p}, {WRP_MODE_VIEW_ANGLE_INWARD, k1080p},
        {WRP_MODE_VIEW_ANGLE_PAN_TILT, k4K},  {WRP_MODE_VIEW_ANGLE_OUTWARD, k4K},
    };
    for (const Case& k : cases) {
        const std::string what = std::string("maps/") + k.size.name + "/mode" + std::to_string(k.mode) + "/";
        // k is captured by value because the benchmark runs long after the cases array has gone
        // out of scope.
        benchmark::RegisterBenchmark((what + "wrp").c_str(), [k](benchmark::State& s) { buildWrp(s, k.mode, k.size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((what + "naive").c_str(),
                                     [k](benchmark::State& s) { buildNaive(s, k.mode, k.size); })
            ->Unit(benchmark::kMillisecond);
    }
    // This peer takes no mode, so it is registered once per size and not once per case.
    for (const Size size : {k1080p, k4K})
        benchmark::RegisterBenchmark((std::string("maps/") + size.name + "/fisheye/opencv").c_str(),
                                     [size](benchmark::State& s) { buildOpenCVFisheye(s, size); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

}  // namespace wrp_bench
