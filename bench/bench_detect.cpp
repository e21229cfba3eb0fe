// Image-circle detection beside OpenCV's HoughCircles, in one run, on the
// test suite's rendered frames (tests/camera/circle_frames.h): a 1080p frame
// whose circle is cut at the top and bottom, and a small circle in a 4K
// frame, both noisy. HoughCircles is given the radius range (+-20 %) and
// asked for the single best circle; each benchmark reports its centre and
// radius errors as counters. One thread; no timing is asserted anywhere.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "bench_machine.h"
#include "camera/circle_frames.h"
#include "wrp_camera.h"

namespace {

// The CPU model, caches and load printed with the table (benchmark_main runs it).
const bool machineContextAdded = (wrp_bench::addMachineContext(), true);

struct Case {
    circle_frames::Settings settings;
    std::vector<uint8_t> luma;
};

const Case& frameOf(int which) {
    static Case cases[2];
    Case& c = cases[which];
    if (c.luma.empty()) {
        circle_frames::Settings& s = c.settings;
        if (which == 0) {
            s.width = 1920, s.height = 1080, s.centreX = 967.3, s.centreY = 536.8, s.radius = 640.4;
        } else {
            s.width = 3840, s.height = 2160, s.centreX = 1402.6, s.centreY = 1317.1, s.radius = 301.7;
        }
        s.noiseSigma = 3.0;
        s.rimBrightness = 0.5;
        c.luma = circle_frames::render(s);
    }
    return c;
}

void report(benchmark::State& state, const circle_frames::Settings& s, double x, double y, double r) {
    state.counters["centre_error_px"] = std::hypot(x - s.centreX, y - s.centreY);
    state.counters["radius_error_px"] = std::fabs(r - s.radius);
}

void detectWrp(benchmark::State& state) {
    const Case& c = frameOf(static_cast<int>(state.range(0)));
    WRPCImage frame{};
    frame.format = WRPC_FORMAT_GRAY8;
    frame.width = c.settings.width;
    frame.height = c.settings.height;
    frame.strideY = c.settings.width;
    frame.planeY = const_cast<uint8_t*>(c.luma.data());
    WRPCCircle circle{};
    for (auto _ : state) {
        const int32_t status = WRPC_DetectCircle(&frame, 1, &circle);
        benchmark::DoNotOptimize(status);
        if (status != WRPC_OK) state.SkipWithError("no circle found");
    }
    report(state, c.settings, circle.centerX, circle.centerY, circle.radius);
}

void detectHough(benchmark::State& state) {
    const Case& c = frameOf(static_cast<int>(state.range(0)));
    const circle_frames::Settings& s = c.settings;
    const cv::Mat luma(s.height, s.width, CV_8UC1, const_cast<uint8_t*>(c.luma.data()));
    std::vector<cv::Vec3f> circles;
    cv::setNumThreads(1);  // one thread, as the library's detection runs
    for (auto _ : state) {
        cv::HoughCircles(luma, circles, cv::HOUGH_GRADIENT, 2.0, s.width, 100.0, 30.0,
                         static_cast<int>(0.8 * s.radius), static_cast<int>(1.2 * s.radius));
        benchmark::DoNotOptimize(circles.data());
    }
    if (circles.empty()) {
        state.SkipWithError("no circle found");
        return;
    }
    // OpenCV's pixel centres lie on integers.
    report(state, s, circles[0][0] + 0.5, circles[0][1] + 0.5, circles[0][2]);
}

BENCHMARK(detectWrp)->Name("detect/wrp/1080p")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(detectHough)->Name("detect/opencv_hough/1080p")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(detectWrp)->Name("detect/wrp/4k_small")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(detectHough)->Name("detect/opencv_hough/4k_small")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
