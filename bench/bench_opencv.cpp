// Frame correction against a peer: OpenCV's remap (nearest neighbour, 16-bit
// integer maps, its fastest lookup) over the very source positions that wrp's
// maps hold, one I420 frame of 1920 x 1080, both on one thread.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

#include "interface/handle.h"
#include "wrp.h"

namespace {

// Times one nearest-neighbour lookup done two ways. Setup builds the library's maps for one mode,
// allocates both frames and rewrites the maps' linear offsets as coordinate pairs for OpenCV. Each
// benchmark makes its own Setup before its timed loop, so none of that is measured, and both
// report the same bytes per iteration. The images and matrices only point into Setup's vectors, so
// Setup must outlive the loop.
constexpr int32_t kW = 1920, kH = 1080;

struct Setup {
    WRPManager* handle = nullptr;
    WRPImage src{}, dst{};
    std::vector<uint8_t> planes[6];
    cv::Mat lumaMap, chromaMap;  // CV_16SC2 (x, y) per output sample

    explicit Setup(int32_t mode) {
        const WRPCreateParam capacity{kW, kH};
        WRP_CreateHandle(&capacity, &handle);
        WRPCorrectionInfo info;
        std::memset(&info, 0, sizeof info);
        // Strides equal the plane widths, without padding. The map conversion below relies on this
        // when it divides by the width.
        info.src = WRPImage{1, kW, kH, kW, kW / 2, kW / 2, nullptr, nullptr, nullptr, {0, 0}};
        info.dst = info.src;
        // -1 asks for a parameter's default; the zeros left by memset would count as real
        // settings.
        info.centerX = info.centerY = info.radius = -1;
        info.radialScalePercent = info.zoomPercent = info.rotation = -1;
        info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
        WRP_InitialCorrectionInfo(handle, mode, &info);
        const size_t sizes[6] = {kW * kH, kW * kH / 4, kW * kH / 4, kW * kH, kW * kH / 4, kW * kH / 4};
        for (int i = 0; i < 6; ++i) planes[i].assign(sizes[i], static_cast<uint8_t>(i * 40 + 1));
        src = info.src;
        dst = info.dst;
        src.planeY = planes[0].data(); src.planeU = planes[1].data(); src.planeV = planes[2].data();
        dst.planeY = planes[3].data(); dst.planeU = planes[4].data(); dst.planeV = planes[5].data();

        // The same source positions as integer (x, y) pairs.
        const wrp::CorrectionContext& c = *handle->context;
        lumaMap.create(kH, kW, CV_16SC2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // An entry is x + y * stride, so remainder and quotient recover the position: 1923
                // gives x = 3, y = 1. Coordinates stay below 1920 and fit a short.
                const int32_t e = c.lumaMap[y * kW + x];
                lumaMap.at<cv::Vec2s>(y, x) = cv::Vec2s(static_cast<short>(e % kW), static_cast<short>(e / kW));
            }
        chromaMap.create(kH / 2, kW / 2, CV_16SC2);
        for (int j = 0; j < kH / 2; ++j)
            for (int i = 0; i < kW / 2; ++i) {
                // Chroma entries count in the half-width stride of 960: 1000 gives x = 40, y = 1.
                const int32_t e = c.chromaMap[j * (kW / 2) + i];
                chromaMap.at<cv::Vec2s>(j, i) =
                    cv::Vec2s(static_cast<short>(e % (kW / 2)), static_cast<short>(e / (kW / 2)));
            }
    }
    ~Setup() { WRP_DestroyHandle(handle); }
};

void BM_WrpCorrectI420(benchmark::State& state) {
    Setup s(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(WRP_ProcessCorrection(s.handle, nullptr, &s.src, &s.dst));
    state.SetBytesProcessed(state.iterations() * kW * kH * 3 / 2);
}

void BM_OpenCVRemapNearestI420(benchmark::State& state) {
    Setup s(static_cast<int32_t>(state.range(0)));
    cv::setNumThreads(1);
    // These headers wrap the planes without copying, with a row step equal to the width.
    const cv::Mat srcY(kH, kW, CV_8UC1, s.src.planeY), srcU(kH / 2, kW / 2, CV_8UC1, s.src.planeU),
        srcV(kH / 2, kW / 2, CV_8UC1, s.src.planeV);
    cv::Mat dstY(kH, kW, CV_8UC1, s.dst.planeY), dstU(kH / 2, kW / 2, CV_8UC1, s.dst.planeU),
        dstV(kH / 2, kW / 2, CV_8UC1, s.dst.planeV);
    for (auto _ : state) {
        // remap keeps a destination whose size and type already match, so it writes into the
        // wrapped planes and allocates nothing per iteration.
        cv::remap(srcY, dstY, s.lumaMap, cv::noArray(), cv::INTER_NEAREST);
        cv::remap(srcU, dstU, s.chromaMap, cv::noArray(), cv::INTER_NEAREST);
        cv::remap(srcV, dstV, s.chromaMap, cv::noArray(), cv::INTER_NEAREST);
        // Makes the compiler treat the written planes as observed, since remap returns no value to
        // keep.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 3 / 2);
}

// Row-chord (whole disc) and a perspective view.
BENCHMARK(BM_WrpCorrectI420)->Arg(WRP_MODE_ROW_CHORD)->Arg(WRP_MODE_VIEW_POINT_OUTWARD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVRemapNearestI420)->Arg(WRP_MODE_ROW_CHORD)->Arg(WRP_MODE_VIEW_POINT_OUTWARD)
    ->Unit(benchmark::kMillisecond);

}  // namespace

