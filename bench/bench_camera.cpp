// The camera library beside its peers, in one run: a flat view's map build
// at 1080p; nearest correction without and with a fifth of fill, beside the
// eighteen-mode kernel; bilinear correction beside OpenCV's remap
// (INTER_LINEAR, CV_16SC2 maps and their interpolation table, one thread)
// over the same source positions; a 4K frame in 4 bands on 4 threads beside
// one thread (the benchmark owns the threads).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#endif

#include "bench_machine.h"
#include "camera_api/handle.h"
#include "core/kernels_bilinear.h"
#include "core/kernels_fill.h"
#include "lens/geometry.h"
#include "wrp_camera.h"

namespace {

// The CPU model, caches and load printed with the table (benchmark_main runs it).
const bool machineContextAdded = (wrp_bench::addMachineContext(), true);

// A frame of tightly packed planes, filled with a smooth pattern.
struct Frame {
    WRPCImage image{};
    std::vector<uint8_t> y, u, v;
    Frame(int32_t format, int32_t width, int32_t height) {
        const int32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
        const bool pairs = format == WRPC_FORMAT_NV12 || format == WRPC_FORMAT_NV21;
        y.resize(static_cast<size_t>(width) * height);
        u.resize(static_cast<size_t>(cw) * ch * (pairs ? 2 : 1));
        v.resize(pairs ? 0 : u.size());
        for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + i / width * 3);
        for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(i * 5);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 3);
        image = {format, width, height, width, cw * (pairs ? 2 : 1), pairs ? 0 : cw,
                 y.data(), u.data(), pairs ? nullptr : v.data()};
    }
};

struct Camera {
    WRPCHandle* handle = nullptr;
    Frame src, dst;
    WRPCLens lens{};
    WRPCView view{};
    WRPCSampling sampling{};

    Camera(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, int32_t interpolation,
           double pitchDegrees = 0.0, int32_t format = WRPC_FORMAT_I420)
        : src(format, srcW, srcH), dst(format, dstW, dstH) {
        WRPC_Create(dstW, dstH, &handle);
        WRPC_DefaultLens(&lens, srcW, srcH);
        WRPC_DefaultView(&view);
        WRPC_DefaultSampling(&sampling);
        view.pitchDegrees = pitchDegrees;
        sampling.interpolation = interpolation;
        configure();
    }
    ~Camera() { WRPC_Destroy(handle); }
    int32_t configure() {
        return WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling);
    }
    double fillShare() const {
        const auto& m = handle->maps.luma;
        size_t fill = 0, n = static_cast<size_t>(dst.image.width) * dst.image.height;
        for (size_t i = 0; i < n; ++i) fill += m.entries[i] == INT32_MIN;
        return static_cast<double>(fill) / n;
    }
};

constexpr int32_t kW = 1920, kH = 1080;

// The map build of a flat view, 1080p and 4K (the compact form's build included).
void CameraFlatBuild(benchmark::State& state) {
    const int32_t height = static_cast<int32_t>(state.range(1)), width = height * 16 / 9;
    Camera c(width, height, width, height, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(c.configure());
}
BENCHMARK(CameraFlatBuild)
    ->ArgNames({"bilinear", "height"})
    ->ArgsProduct({{0, 1}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

void correctLoop(benchmark::State& state, Camera& c) {
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(c.handle, &c.src.image, &c.dst.image));
    state.counters["fill"] = c.fillShare();
}

// Nearest copies at the level configuration picked (-1), and with the SSE2
// kernels (level 1): the window shuffles of SSE4.1 pay on rows that run
// along the source's rows and cost where rows cross them.
void forceLevel(benchmark::State& state, Camera& c) {
    if (state.range(0) >= 0) c.handle->setup.simd = static_cast<wrp::SimdLevel>(state.range(0));
}

void CameraNearest(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_NEAREST);
    forceLevel(state, c);
    correctLoop(state, c);
}
BENCHMARK(CameraNearest)->ArgName("level")->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond);

// NV12: the chroma pairs through the core's pair kernel.
void CameraNearestNV12(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_NEAREST, 0.0, WRPC_FORMAT_NV12);
    correctLoop(state, c);
}
BENCHMARK(CameraNearestNV12)->Unit(benchmark::kMillisecond);

// ---- Nearest beside its peers, 1080p and 4K, one thread -------------------------
// The same I420 view five ways: wrp (the compact maps); the plain loop over
// the int32 entries (8 samples a 64-bit store); cv::remap INTER_NEAREST over
// CV_16SC2 maps of the same source pixels; the map floor, the time to read
// the maps wrp reads and write the output; and the int32 entries' kernels
// (the copy before the compact maps). A flat view, and a 360-degree
// equirect one whose rows cross the fisheye's (half of it fill, beyond the
// lens's 180 degrees). Every peer's output is checked equal to wrp's before
// timing (a difference skips the row).

// The plain loop: out[x] = in[entry[x]], 8 a store, inside each row's span
// of samples (fill outside it, a test per sample in a row with holes).
void unrolledPlane(const int32_t* entries, const wrp::RowSpan* spans, int32_t width, int32_t rows,
                   const uint8_t* in, uint8_t* out, int32_t outStride, uint8_t fill) {
    for (int32_t y = 0; y < rows; ++y, entries += width, out += outStride) {
        const wrp::RowSpan span = spans[y];
        std::memset(out, fill, static_cast<size_t>(span.begin));
        int32_t x = span.begin;
        for (; span.dense && x + 8 <= span.end; x += 8) {
            const int32_t* e = entries + x;
            const uint64_t bytes = uint64_t{in[e[0]]} | uint64_t{in[e[1]]} << 8 | uint64_t{in[e[2]]} << 16 |
                                   uint64_t{in[e[3]]} << 24 | uint64_t{in[e[4]]} << 32 |
                                   uint64_t{in[e[5]]} << 40 | uint64_t{in[e[6]]} << 48 |
                                   uint64_t{in[e[7]]} << 56;
            std::memcpy(out + x, &bytes, 8);
        }
        for (; x < span.end; ++x) out[x] = entries[x] == INT32_MIN ? fill : in[entries[x]];
        std::memset(out + span.end, fill, static_cast<size_t>(width - span.end));
    }
}

// Reads `bytes` of maps (a sum the compiler cannot drop) and writes the output planes.
uint64_t mapFloor(const uint8_t* maps, size_t bytes, Frame& out) {
    uint64_t sum = 0;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, maps + i, 8);
        sum += word;
    }
    std::memset(out.y.data(), static_cast<int>(sum & 1), out.y.size());
    std::memset(out.u.data(), 1, out.u.size());
    std::memset(out.v.data(), 2, out.v.size());
    return sum;
}

// The source pixel of an entry as cv::remap's integer maps name it (-1 for fill).
cv::Mat remapMapOf(const int32_t* entries, int32_t width, int32_t rows, int32_t stride) {
    cv::Mat map(rows, width, CV_16SC2);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t e = entries[static_cast<size_t>(y) * width + x];
            const bool fill = e == INT32_MIN;
            map.at<cv::Vec2s>(y, x) = cv::Vec2s(static_cast<short>(fill ? -1 : e % stride),
                                                static_cast<short>(fill ? -1 : e / stride));
        }
    return map;
}

enum NearestPeer : int32_t { kWrp, kUnrolled, kOpenCV, kFloor, kWide };

void NearestPeers(benchmark::State& state) {
    const int32_t height = static_cast<int32_t>(state.range(0)), width = height * 16 / 9;
    const auto peer = static_cast<NearestPeer>(state.range(1));
    const bool panorama = state.range(2) != 0;
    cv::setNumThreads(1);
    static std::unique_ptr<Camera> shared[2][2];  // one map build for the peers of a size and view
    std::unique_ptr<Camera>& slot = shared[height > 1080 ? 1 : 0][panorama ? 1 : 0];
    if (!slot) {
        slot = std::make_unique<Camera>(width, height, width, height, WRPC_INTERP_NEAREST);
        if (panorama) {  // the whole field around, rows crossing the fisheye's
            slot->view.kind = WRPC_VIEW_EQUIRECT;
            slot->view.hfovDegrees = 360;
            slot->view.vfovDegrees = 90;
            slot->configure();
        }
    }
    Camera& c = *slot;
    const auto& maps = c.handle->maps;
    const int32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    const uint8_t fillY = static_cast<uint8_t>(c.sampling.fillY), fillU = static_cast<uint8_t>(c.sampling.fillU),
                  fillV = static_cast<uint8_t>(c.sampling.fillV);
    Frame out(WRPC_FORMAT_I420, width, height);
    const cv::Mat inY(height, width, CV_8UC1, c.src.y.data()), inU(ch, cw, CV_8UC1, c.src.u.data()),
        inV(ch, cw, CV_8UC1, c.src.v.data());
    cv::Mat outY(height, width, CV_8UC1, out.y.data()), outU(ch, cw, CV_8UC1, out.u.data()),
        outV(ch, cw, CV_8UC1, out.v.data());
    cv::Mat lumaMap, chromaMap;
    if (peer == kOpenCV) {
        lumaMap = remapMapOf(maps.luma.entries, width, height, width);
        chromaMap = remapMapOf(maps.chroma.entries, cw, ch, cw);
    }
    // The compact maps' bytes, which wrp streams: heads and offsets of both grids.
    const size_t lumaBlocks = static_cast<size_t>(wrp::compactBlocksOf(width)) * height;
    const size_t chromaBlocks = static_cast<size_t>(wrp::compactBlocksOf(cw)) * ch;
    std::vector<uint8_t> floorMaps((lumaBlocks + chromaBlocks) * (8 + 2 * wrp::kCompactBlock));
    const auto run = [&] {
        switch (peer) {
            case kWrp: WRPC_Correct(c.handle, &c.src.image, &out.image); break;
            case kUnrolled:
                unrolledPlane(maps.luma.entries, maps.luma.spans, width, height, c.src.y.data(), out.y.data(),
                              width, fillY);
                unrolledPlane(maps.chroma.entries, maps.chroma.spans, cw, ch, c.src.u.data(), out.u.data(), cw,
                              fillU);
                unrolledPlane(maps.chroma.entries, maps.chroma.spans, cw, ch, c.src.v.data(), out.v.data(), cw,
                              fillV);
                break;
            case kOpenCV:
                cv::remap(inY, outY, lumaMap, cv::Mat(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, fillY);
                cv::remap(inU, outU, chromaMap, cv::Mat(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, fillU);
                cv::remap(inV, outV, chromaMap, cv::Mat(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, fillV);
                break;
            case kFloor: benchmark::DoNotOptimize(mapFloor(floorMaps.data(), floorMaps.size(), out)); break;
            case kWide: {  // the int32 entries' kernels, the copy before the compact maps
                const wrp::SimdLevel level = c.handle->setup.simd;
                wrp::copyPlaneNearestFill({maps.luma.entries, maps.luma.spans, width, height, level,
                                           {width, width, height}},
                                          c.src.y.data(), out.y.data(), width, fillY);
                wrp::copyPlanePairNearestFill({maps.chroma.entries, maps.chroma.spans, cw, ch, level, {cw, cw, ch}},
                                              c.src.u.data(), c.src.v.data(), out.u.data(), out.v.data(), cw, fillU,
                                              fillV);
                break;
            }
        }
    };
    run();
    if (peer != kFloor) {
        WRPC_Correct(c.handle, &c.src.image, &c.dst.image);
        if (out.y != c.dst.y || out.u != c.dst.u || out.v != c.dst.v) {
            state.SkipWithError("output differs from wrp's");
            return;
        }
    }
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
    state.counters["map_bytes_per_pixel"] =
        static_cast<double>(floorMaps.size()) / (static_cast<double>(width) * height);
    state.counters["fill"] = c.fillShare();
    // The share of luma blocks that are escapes to the int32 entries.
    size_t escapes = 0;
    for (size_t b = 0; b < lumaBlocks; ++b)
        escapes += maps.luma.blocks[b].base == INT32_MIN && maps.luma.blocks[b].window[0] == wrp::kEscapeBlock;
    state.counters["escape_share"] = static_cast<double>(escapes) / static_cast<double>(lumaBlocks);
    size_t windowed = 0, halves = 0;
    for (size_t b = 0; b < lumaBlocks; ++b) {
        const wrp::CompactBlock& k = maps.luma.blocks[b];
        if (k.base == INT32_MIN) continue;
        for (const uint16_t w : k.window) windowed += w != wrp::kNoWindow;
        halves += 2;
    }
    state.counters["window_share"] = halves == 0 ? 0.0 : static_cast<double>(windowed) / static_cast<double>(halves);
}
BENCHMARK(NearestPeers)
    ->ArgNames({"height", "peer", "panorama"})
    ->ArgsProduct({{1080, 2160}, {kWrp, kUnrolled, kOpenCV, kFloor, kWide}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Pitched up until the top fifth of the view looks past the lens's 180 degrees.
void CameraNearestFifthFill(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_NEAREST, 0.0);
    double low = 0, high = 90;
    for (int i = 0; i < 20; ++i) {
        c.view.pitchDegrees = (low + high) / 2;
        c.configure();
        (c.fillShare() < 0.2 ? low : high) = c.view.pitchDegrees;
    }
    forceLevel(state, c);
    correctLoop(state, c);
}
BENCHMARK(CameraNearestFifthFill)->ArgName("level")->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond);

// The eighteen-mode kernel on the same sizes (a perspective mode's maps).
void CameraModeView(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_NEAREST);
    WRPC_DefaultModeView(&c.view, 15, kW, kH);
    c.configure();
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(c.handle, &c.src.image, &c.dst.image));
}
BENCHMARK(CameraModeView)->Unit(benchmark::kMillisecond);

void CameraBilinear(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_BILINEAR, 0.0, static_cast<int32_t>(state.range(0)));
    correctLoop(state, c);
}
BENCHMARK(CameraBilinear)->ArgName("format")->Arg(WRPC_FORMAT_I420)->Arg(WRPC_FORMAT_NV12)
    ->Unit(benchmark::kMillisecond);

// The sharper kernels on I420 and NV12, beside bilinear above and cv::remap
// below: at the level configuration picked (-1), and with the C forms (0).
void CameraSharp(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, static_cast<int32_t>(state.range(0)), 0.0, static_cast<int32_t>(state.range(1)));
    if (state.range(2) >= 0) c.handle->setup.simd = static_cast<wrp::SimdLevel>(state.range(2));
    correctLoop(state, c);
}
BENCHMARK(CameraSharp)->ArgNames({"interp", "format", "level"})
    ->ArgsProduct({{WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3}, {WRPC_FORMAT_I420, WRPC_FORMAT_NV12}, {-1, 0}})
    ->Unit(benchmark::kMillisecond);

// cv::remap's fixed-point maps (CV_16SC2 and the interpolation table) of a
// view's luma (step 1) or 4:2:0 chroma (step 2) positions.
void remapLinearMaps(const Camera& c, int step, cv::Mat& xy, cv::Mat& table) {
    const int w = c.dst.image.width / step, h = c.dst.image.height / step;
    cv::Mat mx(h, w, CV_32FC1), my(h, w, CV_32FC1);
    std::vector<float> X(w), Y(w);
    for (int row = 0; row < h; ++row) {
        wrp::lens::sourcePositionsOfRow(c.handle->setup.geometry, (row + 0.5) * step, 0.5 * step, step, w,
                                        X.data(), Y.data(), c.handle->setup.simd);
        for (int x = 0; x < w; ++x) {  // OpenCV's sample centres lie on integers
            mx.at<float>(row, x) = X[x] / step - 0.5f;
            my.at<float>(row, x) = Y[x] / step - 0.5f;
        }
    }
    cv::convertMaps(mx, my, xy, table, CV_16SC2);
}

// OpenCV's remap of the three planes over the same positions: float maps
// from the geometry, converted to its fast fixed-point form (CV_16SC2 and
// the table of 1/32 fractions), one thread.
struct OpenCVPlanes {
    cv::Mat maps16[2][2];  // [luma, chroma][xy, table]
    cv::Mat inY, inU, inV, outY, outU, outV;
    explicit OpenCVPlanes(Camera& c) {
        cv::setNumThreads(1);
        for (int plane = 0; plane < 2; ++plane)
            remapLinearMaps(c, plane == 0 ? 1 : 2, maps16[plane][0], maps16[plane][1]);
        inY = cv::Mat(kH, kW, CV_8UC1, c.src.y.data());
        inU = cv::Mat(kH / 2, kW / 2, CV_8UC1, c.src.u.data());
        inV = cv::Mat(kH / 2, kW / 2, CV_8UC1, c.src.v.data());
        outY = cv::Mat(kH, kW, CV_8UC1, c.dst.y.data());
        outU = cv::Mat(kH / 2, kW / 2, CV_8UC1, c.dst.u.data());
        outV = cv::Mat(kH / 2, kW / 2, CV_8UC1, c.dst.v.data());
    }
    void remap(int interpolation) {
        cv::remap(inY, outY, maps16[0][0], maps16[0][1], interpolation, cv::BORDER_CONSTANT, 16);
        cv::remap(inU, outU, maps16[1][0], maps16[1][1], interpolation, cv::BORDER_CONSTANT, 128);
        cv::remap(inV, outV, maps16[1][0], maps16[1][1], interpolation, cv::BORDER_CONSTANT, 128);
        benchmark::ClobberMemory();
    }
};

void OpenCVRemapLinear(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_BILINEAR);
    OpenCVPlanes planes(c);
    for (auto _ : state) planes.remap(cv::INTER_LINEAR);
}
BENCHMARK(OpenCVRemapLinear)->Unit(benchmark::kMillisecond);

// The sharper kernels' peers: INTER_CUBIC (Keys, a = -0.75) and INTER_LANCZOS4 (8x8).
void OpenCVRemapSharp(benchmark::State& state) {
    Camera c(kW, kH, kW, kH, WRPC_INTERP_BILINEAR);
    OpenCVPlanes planes(c);
    for (auto _ : state) planes.remap(static_cast<int>(state.range(0)));
}
BENCHMARK(OpenCVRemapSharp)->ArgName("interp")->Arg(cv::INTER_CUBIC)->Arg(cv::INTER_LANCZOS4)
    ->Unit(benchmark::kMillisecond);

// Bilinear I420, 1080p and 4K: wrp (compact offsets beside the weights, U
// and V in one sweep), cv::remap INTER_LINEAR over the same positions (its
// own rounding: not compared), the map floor (read the heads, offsets and
// weights wrp reads; write the output), wrp's SSE4.1 and C forms and the
// int32 entries' kernel, these three checked equal to wrp before timing.
enum BilinearPeer : int32_t { kBilinearWrp, kBilinearOpenCV, kBilinearFloor, kBilinearSse41, kBilinearC, kBilinearWide };

// The int32 entries' kernel (the form before the compact maps) over the three planes.
void bilinearWide(const Camera& c, Frame& out, uint8_t fill, uint8_t fillU, uint8_t fillV) {
    const auto& m = c.handle->maps;
    const int32_t width = c.dst.image.width, height = c.dst.image.height, cw = (width + 1) / 2, ch = (height + 1) / 2;
    const wrp::SimdLevel level = c.handle->setup.simd;
    wrp::copyPlaneBilinear({m.luma.entries, m.luma.weights, m.luma.spans, width, height, level}, c.src.y.data(),
                           width, out.y.data(), width, fill);
    const wrp::BilinearMapRows chroma{m.chroma.entries, m.chroma.weights, m.chroma.spans, cw, ch, level};
    wrp::copyPlaneBilinear(chroma, c.src.u.data(), cw, out.u.data(), cw, fillU);
    wrp::copyPlaneBilinear(chroma, c.src.v.data(), cw, out.v.data(), cw, fillV);
}

void BilinearPeers(benchmark::State& state) {
    const int32_t height = static_cast<int32_t>(state.range(0)), width = height * 16 / 9;
    const auto peer = static_cast<BilinearPeer>(state.range(1));
    cv::setNumThreads(1);
    static std::unique_ptr<Camera> shared[2];
    std::unique_ptr<Camera>& slot = shared[height > 1080 ? 1 : 0];
    if (!slot) slot = std::make_unique<Camera>(width, height, width, height, WRPC_INTERP_BILINEAR);
    Camera& c = *slot;
    const int32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    Frame out(WRPC_FORMAT_I420, width, height);
    // U and V share one sweep of the chroma maps.
    const size_t entries = static_cast<size_t>(width) * height + static_cast<size_t>(cw) * ch;
    const size_t blocks = static_cast<size_t>(wrp::bilinearBlocksOf(width)) * height +
                          static_cast<size_t>(wrp::bilinearBlocksOf(cw)) * ch;
    std::vector<uint8_t> floorMaps(blocks * sizeof(wrp::CompactBlock) + entries * (2 + 4));
    cv::Mat maps16[2][2];
    const cv::Mat inY(height, width, CV_8UC1, c.src.y.data()), inU(ch, cw, CV_8UC1, c.src.u.data()),
        inV(ch, cw, CV_8UC1, c.src.v.data());
    cv::Mat outY(height, width, CV_8UC1, out.y.data()), outU(ch, cw, CV_8UC1, out.u.data()),
        outV(ch, cw, CV_8UC1, out.v.data());
    if (peer == kBilinearOpenCV)
        for (int plane = 0; plane < 2; ++plane)
            remapLinearMaps(c, plane == 0 ? 1 : 2, maps16[plane][0], maps16[plane][1]);
    const wrp::SimdLevel level = c.handle->setup.simd;
    if (peer == kBilinearWide || peer == kBilinearSse41 || peer == kBilinearC) {
        // The same bytes as wrp's own copy before timing.
        WRPC_Correct(c.handle, &c.src.image, &c.dst.image);
        if (peer != kBilinearWide) c.handle->setup.simd = peer == kBilinearC ? wrp::SimdLevel::C : wrp::SimdLevel::Sse41;
        if (peer == kBilinearWide)
            bilinearWide(c, out, static_cast<uint8_t>(c.sampling.fillY), static_cast<uint8_t>(c.sampling.fillU),
                         static_cast<uint8_t>(c.sampling.fillV));
        else
            WRPC_Correct(c.handle, &c.src.image, &out.image);
        if (out.y != c.dst.y || out.u != c.dst.u || out.v != c.dst.v) {
            c.handle->setup.simd = level;
            state.SkipWithError("output differs from wrp's");
            return;
        }
    }
    if (peer == kBilinearSse41 || peer == kBilinearC)
        c.handle->setup.simd = peer == kBilinearC ? wrp::SimdLevel::C : wrp::SimdLevel::Sse41;
    for (auto _ : state) {
        switch (peer) {
            case kBilinearWrp:
            case kBilinearSse41:
            case kBilinearC: WRPC_Correct(c.handle, &c.src.image, &out.image); break;
            case kBilinearOpenCV:
                cv::remap(inY, outY, maps16[0][0], maps16[0][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT, 16);
                cv::remap(inU, outU, maps16[1][0], maps16[1][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT, 128);
                cv::remap(inV, outV, maps16[1][0], maps16[1][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT, 128);
                break;
            case kBilinearFloor:
                benchmark::DoNotOptimize(mapFloor(floorMaps.data(), floorMaps.size(), out));
                break;
            case kBilinearWide:
                bilinearWide(c, out, static_cast<uint8_t>(c.sampling.fillY), static_cast<uint8_t>(c.sampling.fillU),
                             static_cast<uint8_t>(c.sampling.fillV));
                break;
        }
        benchmark::ClobberMemory();
    }
    c.handle->setup.simd = level;
    state.counters["map_bytes_per_pixel"] =
        static_cast<double>(floorMaps.size()) / (static_cast<double>(width) * height);
    // The share of luma halves (8 samples) that take a window.
    size_t windowed = 0, halves = 0;
    for (size_t b = 0; b < static_cast<size_t>(wrp::bilinearBlocksOf(width)) * height; ++b) {
        const wrp::CompactBlock& k = c.handle->maps.luma.blocks[b];
        for (const uint16_t w : k.window) windowed += k.base != INT32_MIN && w != wrp::kNoWindow;
        halves += 2;
    }
    state.counters["window_share"] = static_cast<double>(windowed) / static_cast<double>(halves);
}
BENCHMARK(BilinearPeers)
    ->ArgNames({"height", "peer"})
    ->ArgsProduct({{1080, 2160},
                   {kBilinearWrp, kBilinearOpenCV, kBilinearFloor, kBilinearSse41, kBilinearC, kBilinearWide}})
    ->Unit(benchmark::kMillisecond);


// ---- Formats beside cv::remap ---------------------------------------------------
// A frame of any format, tightly packed, every byte from a smooth pattern
// (16-bit samples masked to their format's bits by nothing: the kernels'
// work does not depend on the values).
struct AnyFrame {
    WRPCImage image{};
    std::vector<uint8_t> planes[3];
    AnyFrame(int32_t format, int32_t width, int32_t height) {
        WRPC_DefaultImage(&image, format, width, height);
        uint8_t** pointers[] = {&image.planeY, &image.planeU, &image.planeV};
        for (int32_t p = 0; p < 3; ++p) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&image, p, &rowBytes, &rows);
            planes[p].resize(static_cast<size_t>(rowBytes) * rows);
            for (size_t i = 0; i < planes[p].size(); ++i) planes[p][i] = static_cast<uint8_t>(i * 7 + i / 997);
            *pointers[p] = planes[p].empty() ? nullptr : planes[p].data();
        }
    }
};

// Side of the 16:9 frame of an argument: 1080 or 2160 rows.
int32_t widthOf(int64_t rows) { return static_cast<int32_t>(rows * 16 / 9); }

// One format at one size, the flat view of CameraBilinear (no fill), one
// thread; bytes processed are the output frame's.
void CameraFormat(benchmark::State& state) {
    const int32_t format = static_cast<int32_t>(state.range(0));
    const int32_t interpolation = static_cast<int32_t>(state.range(1));
    const int32_t h = static_cast<int32_t>(state.range(2)), w = widthOf(h);
    AnyFrame src(format, w, h), dst(format, w, h);
    WRPCHandle* handle = nullptr;
    WRPC_Create(w, h, &handle);
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    WRPC_DefaultLens(&lens, w, h);
    WRPC_DefaultView(&view);
    WRPC_DefaultFormatSampling(&sampling, format);
    sampling.interpolation = interpolation;
    if (WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling) != WRPC_OK)
        state.SkipWithError("refused");
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(handle, &src.image, &dst.image));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(dst.planes[0].size() + dst.planes[1].size() + dst.planes[2].size()));
    WRPC_Destroy(handle);
}
BENCHMARK(CameraFormat)
    ->ArgNames({"format", "bilinear", "rows"})
    ->ArgsProduct({{WRPC_FORMAT_I420, WRPC_FORMAT_NV12, WRPC_FORMAT_NV16, WRPC_FORMAT_YUY2, WRPC_FORMAT_UYVY,
                    WRPC_FORMAT_BGR24, WRPC_FORMAT_RGBA, WRPC_FORMAT_P010, WRPC_FORMAT_GRAY16,
                    WRPC_FORMAT_I420_10},
                   {0, 1},
                   {1080, 2160}})
    ->Unit(benchmark::kMillisecond);
// Bicubic in the packed and 16-bit layouts (4:2:2 pairs and RGBA through
// the vector forms, BGR24 and P010 through the C form).
BENCHMARK(CameraFormat)
    ->Name("CameraFormatBicubic")
    ->ArgNames({"format", "interp", "rows"})
    ->ArgsProduct({{WRPC_FORMAT_YUY2, WRPC_FORMAT_BGR24, WRPC_FORMAT_RGBA, WRPC_FORMAT_P010}, {WRPC_INTERP_BICUBIC}, {1080}})
    ->Unit(benchmark::kMillisecond);

// cv::remap of a frame of one plane over the same positions (CV_16SC2 maps and their
// interpolation table, one thread), INTER_NEAREST and INTER_LINEAR.
template <int32_t Format, int CvType>
void OpenCVRemapOf(benchmark::State& state) {
    cv::setNumThreads(1);
    const int32_t h = static_cast<int32_t>(state.range(1)), w = widthOf(h);
    AnyFrame src(Format, w, h), dst(Format, w, h);
    WRPCHandle* handle = nullptr;
    WRPC_Create(w, h, &handle);
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    WRPC_DefaultLens(&lens, w, h);
    WRPC_DefaultView(&view);
    WRPC_DefaultFormatSampling(&sampling, Format);
    WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling);
    cv::Mat mx(h, w, CV_32FC1), my(h, w, CV_32FC1), map16, table;
    for (int row = 0; row < h; ++row)
        WRPC_SourcePositions(handle, row, mx.ptr<float>(row), my.ptr<float>(row));
    mx -= 0.5f;  // OpenCV's sample centres lie on integers
    my -= 0.5f;
    cv::convertMaps(mx, my, map16, table, CV_16SC2);
    const cv::Mat in(h, w, CvType, src.planes[0].data());
    cv::Mat out(h, w, CvType, dst.planes[0].data());
    const int interpolation = state.range(0) ? cv::INTER_LINEAR : cv::INTER_NEAREST;
    for (auto _ : state) {
        cv::remap(in, out, map16, table, interpolation, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dst.planes[0].size()));
    WRPC_Destroy(handle);
}
void OpenCVRemapBGR(benchmark::State& state) { OpenCVRemapOf<WRPC_FORMAT_BGR24, CV_8UC3>(state); }
BENCHMARK(OpenCVRemapBGR)
    ->ArgNames({"bilinear", "rows"})
    ->ArgsProduct({{0, 1}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);
// The same over GRAY16 frames (CV_16UC1), the peer of the 16-bit words.
void OpenCVRemapGray16(benchmark::State& state) { OpenCVRemapOf<WRPC_FORMAT_GRAY16, CV_16UC1>(state); }
BENCHMARK(OpenCVRemapGray16)
    ->ArgNames({"bilinear", "rows"})
    ->ArgsProduct({{0, 1}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

// Threads that each correct one band of every frame: started once, each
// pinned to its own CPU of the process's set (on Linux), woken per frame
// through a frame counter they spin on, the caller's thread taking band 0. Each band's
// time is kept, so that the slowest band can be told from the mean, and each
// thread's involuntary context switches (Linux): a thread another process
// preempted stops for a time slice, longer than a 4K frame, so a figure with
// preemptions says more about the machine's load than about the bands.
class BandWorkers {
public:
    BandWorkers(int32_t threads, std::function<void(int32_t)> band)
        : band_(std::move(band)), seconds_(threads), preemptions_(threads, -1), firstPreemptions_(threads, -1) {
#ifdef __linux__
        sched_getaffinity(0, sizeof callerCpus_, &callerCpus_);
        spin_ = threads <= CPU_COUNT(&callerCpus_);
#endif
        pinTo(0);
        for (int32_t b = 1; b < threads; ++b) workers_.emplace_back([this, b] { run(b); });
    }
    ~BandWorkers() {
        stop_ = true;
        frame_.fetch_add(1);
        for (std::thread& t : workers_) t.join();
#ifdef __linux__
        sched_setaffinity(0, sizeof callerCpus_, &callerCpus_);  // the caller's set back
#endif
    }
    void correctFrame() {
        pending_.store(static_cast<int32_t>(workers_.size()));
        frame_.fetch_add(1);
        timedBand(0);
        while (pending_.load() != 0) wait();
        double slowest = 0, sum = 0;
        for (double t : seconds_) slowest = std::max(slowest, t), sum += t;
        slowestSum_ += slowest;
        meanSum_ += sum / static_cast<double>(seconds_.size());
        ++frames_;
    }
    // Per frame, in ms: the slowest band and the mean band.
    void report(benchmark::State& state) const {
        if (frames_ == 0) return;
        state.counters["slowest_band_ms"] = 1e3 * slowestSum_ / static_cast<double>(frames_);
        state.counters["mean_band_ms"] = 1e3 * meanSum_ / static_cast<double>(frames_);
        int64_t preempted = 0;
        for (size_t b = 0; b < preemptions_.size(); ++b) preempted += preemptions_[b] - firstPreemptions_[b];
        state.counters["preemptions_per_frame"] = static_cast<double>(preempted) / static_cast<double>(frames_);
    }

private:
    // The b-th CPU of the process's affinity set (the set taskset gave).
    void pinTo(int32_t b) const {
#ifdef __linux__
        for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &callerCpus_) || seen++ != b) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            return;
        }
#else
        (void)b;
#endif
    }
    // Between frames threads with a CPU each spin: yielding handed the CPU
    // to other processes, and one band woken late set the frame's time.
    void wait() const {
#if defined(__x86_64__) || defined(_M_X64)
        if (spin_) return _mm_pause();
#endif
        std::this_thread::yield();
    }
    void timedBand(int32_t b) {
        const auto start = std::chrono::steady_clock::now();
        band_(b);
        seconds_[b] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#ifdef __linux__
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        preemptions_[b] = usage.ru_nivcsw;
        if (firstPreemptions_[b] < 0) firstPreemptions_[b] = usage.ru_nivcsw;
#endif
    }
    void run(int32_t b) {
        pinTo(b);
        for (int64_t seen = 0;;) {
            while (frame_.load() == seen) wait();
            seen = frame_.load();
            if (stop_) return;
            timedBand(b);
            pending_.fetch_sub(1);
        }
    }
#ifdef __linux__
    cpu_set_t callerCpus_{};
#endif
    bool spin_ = false;
    std::function<void(int32_t)> band_;
    std::vector<double> seconds_;  // each band's slot, read once every band is done
    std::vector<int64_t> preemptions_, firstPreemptions_;  // each thread's count after its band, and its first
    double slowestSum_ = 0, meanSum_ = 0;
    int64_t frames_ = 0;
    std::vector<std::thread> workers_;
    std::atomic<int64_t> frame_{0};
    std::atomic<int32_t> pending_{0};
    std::atomic<bool> stop_{false};
};

// A 4K view on `threads` threads (1: the caller's thread alone). The frame is
// cut into `bands_per_thread` bands per thread, which the threads take in
// turn from a shared counter: rows of one view differ in cost (fill, the
// source's magnification), and on a shared machine a core slowed by another
// process's thread takes fewer bands, so a thread that finishes early takes
// the next band; the last band taken is the tail every other thread waits
// for.
void Camera4KBands(benchmark::State& state) {
    const int32_t threads = static_cast<int32_t>(state.range(0));
    const int32_t bands = threads == 1 ? 1 : static_cast<int32_t>(state.range(2)) * threads;
    Camera c(3840, 2160, 3840, 2160, static_cast<int32_t>(state.range(1)));
    std::atomic<int32_t> next{0};
    BandWorkers workers(threads, [&c, &next, bands](int32_t) {
        for (int32_t b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            int32_t first, count;
            WRPC_BandRows(2160, bands, b, &first, &count);
            WRPC_CorrectRows(c.handle, &c.src.image, &c.dst.image, first, count);
        }
    });
    for (auto _ : state) {
        next.store(0);  // before correctFrame wakes the threads
        workers.correctFrame();
    }
    workers.report(state);
}
BENCHMARK(Camera4KBands)
    ->ArgNames({"threads", "bilinear", "bands_per_thread"})
    ->Args({1, 0, 1})
    ->Args({4, 0, 4})
    ->Args({4, 0, 16})
    ->Args({1, 1, 1})
    ->Args({4, 1, 4})
    ->Args({4, 1, 16})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Memory bandwidth apart from bands: `threads` threads each correcting whole
// 4K frames of their own handle at once. Per-frame time near one thread's
// alone means the cores do not starve each other of memory.
void Camera4KWholeFramesAtOnce(benchmark::State& state) {
    const int32_t threads = static_cast<int32_t>(state.range(0));
    std::vector<std::unique_ptr<Camera>> cameras;
    for (int32_t i = 0; i < threads; ++i)
        cameras.push_back(std::make_unique<Camera>(3840, 2160, 3840, 2160,
                                                   static_cast<int32_t>(state.range(1))));
    BandWorkers workers(threads, [&cameras](int32_t b) {
        Camera& c = *cameras[static_cast<size_t>(b)];
        WRPC_Correct(c.handle, &c.src.image, &c.dst.image);
    });
    for (auto _ : state) workers.correctFrame();
    workers.report(state);
}
BENCHMARK(Camera4KWholeFramesAtOnce)
    ->ArgNames({"threads", "bilinear"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
