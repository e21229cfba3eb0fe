// Layouts beside one view, in one run: a 2x2 layout of four 960x540 views
// against one 1920x1080 view and against its four views corrected one by
// one (frame correction, nearest and bilinear, I420), and re-aiming one view
// of the four against building all four. The views look 40 degrees below the
// horizon of a ceiling lens of 200 degrees, so that no sample shows fill;
// the one view is 70 degrees wide, each of the four 35, so that both read
// the source at the same density (a view of the same field at half the
// width reads twice as sparsely, which costs cache lines, not layout work).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_machine.h"
#include "wrp_camera.h"

namespace {

// The CPU model, caches and load printed with the table (benchmark_main runs it).
const bool machineContextAdded = (wrp_bench::addMachineContext(), true);

constexpr int32_t kSrc = 1920, kDstW = 1920, kDstH = 1080;

struct Frame {
    WRPCImage image{};
    std::vector<uint8_t> y, u, v;
    Frame(int32_t width, int32_t height) {
        WRPC_DefaultImage(&image, WRPC_FORMAT_I420, width, height);
        y.resize(static_cast<size_t>(image.strideY) * height);
        u.resize(static_cast<size_t>(image.strideU) * ((height + 1) / 2));
        v.resize(u.size());
        for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + i / width * 3);
        for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(i * 5), v[i] = static_cast<uint8_t>(i * 3);
        image.planeY = y.data(), image.planeU = u.data(), image.planeV = v.data();
    }
};

WRPCView viewAt(double yawDegrees, double hfovDegrees = 35) {
    WRPCView view;
    WRPC_DefaultView(&view);
    view.mount = WRPC_MOUNT_CEILING;
    view.yawDegrees = yawDegrees;
    view.pitchDegrees = -40;
    view.hfovDegrees = hfovDegrees;
    return view;
}

struct Bench {
    WRPCHandle* handle = nullptr;
    Frame src{kSrc, kSrc}, dst{kDstW, kDstH};
    WRPCLens lens{};
    WRPCSampling sampling{};
    std::vector<WRPCLayoutView> views;

    // `tiling`: the four views split the one view's field (yaw +-17.5,
    // pitch -40 +-10), rather than standing 90 degrees of yaw apart.
    explicit Bench(int32_t interpolation, bool tiling = false) {
        WRPC_Create(kDstW, kDstH, &handle);
        WRPC_DefaultLens(&lens, kSrc, kSrc);
        lens.fovDegrees = 200;
        WRPC_DefaultSampling(&sampling);
        sampling.interpolation = interpolation;
        for (int32_t k = 0; k < 4; ++k) {
            WRPCLayoutView v{};
            v.view = viewAt(90.0 * k);
            if (tiling) {
                v.view.yawDegrees = k % 2 == 0 ? -17.5 : 17.5;
                v.view.pitchDegrees = k / 2 == 0 ? -30 : -50;
            }
            v.interpolation = interpolation;
            v.x = k % 2 * kDstW / 2, v.y = k / 2 * kDstH / 2, v.width = kDstW / 2, v.height = kDstH / 2;
            views.push_back(v);
        }
    }
    ~Bench() { WRPC_Destroy(handle); }
    int32_t configureSingle() {
        const WRPCView view = viewAt(0, 70);
        return WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling);
    }
    int32_t configureLayout() {
        return WRPC_ConfigureLayout(handle, &src.image, &dst.image, &lens, views.data(), 4, &sampling);
    }
};

void checked(benchmark::State& state, int32_t status) {
    if (status != WRPC_OK) state.SkipWithError(WRPC_StatusName(status));
}

void correctSingle(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    checked(state, b.configureSingle());
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(b.handle, &b.src.image, &b.dst.image));
}

void correctQuad(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    checked(state, b.configureLayout());
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(b.handle, &b.src.image, &b.dst.image));
}

void correctQuadTiling(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)), true);
    checked(state, b.configureLayout());
    for (auto _ : state) benchmark::DoNotOptimize(WRPC_Correct(b.handle, &b.src.image, &b.dst.image));
}

// The four views of the layout as four handles of 960x540, one frame each.
void correctFourSingles(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    std::vector<WRPCHandle*> handles(4);
    std::vector<Frame> outputs;
    for (int32_t k = 0; k < 4; ++k) {
        WRPC_Create(kDstW / 2, kDstH / 2, &handles[k]);
        outputs.emplace_back(kDstW / 2, kDstH / 2);
        checked(state, WRPC_Configure(handles[k], &b.src.image, &outputs[k].image, &b.lens, &b.views[k].view,
                                      &b.sampling));
    }
    for (auto _ : state)
        for (int32_t k = 0; k < 4; ++k)
            benchmark::DoNotOptimize(WRPC_Correct(handles[k], &b.src.image, &outputs[k].image));
    for (WRPCHandle* h : handles) WRPC_Destroy(h);
}

// Building all four: the layout configured anew.
void buildAllFour(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) checked(state, b.configureLayout());
}

// Re-aiming one of the four, a new yaw each time.
void aimOneOfFour(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    checked(state, b.configureLayout());
    double yaw = 0;
    for (auto _ : state) {
        yaw += 1.0;
        const WRPCView view = viewAt(yaw);
        checked(state, WRPC_AimView(b.handle, 1, &view));
    }
}

void buildSingle(benchmark::State& state) {
    Bench b(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) checked(state, b.configureSingle());
}

void interpolations(benchmark::internal::Benchmark* b) {
    b->ArgName("bilinear")->Arg(WRPC_INTERP_NEAREST)->Arg(WRPC_INTERP_BILINEAR)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(correctSingle)->Name("layouts/correct/one_view_1080p")->Apply(interpolations);
BENCHMARK(correctQuad)->Name("layouts/correct/2x2_1080p")->Apply(interpolations);
BENCHMARK(correctQuadTiling)->Name("layouts/correct/2x2_1080p_tiling_the_one_view")->Apply(interpolations);
BENCHMARK(correctFourSingles)->Name("layouts/correct/four_views_one_by_one")->Apply(interpolations);
BENCHMARK(buildSingle)->Name("layouts/build/one_view_1080p")->Apply(interpolations);
BENCHMARK(buildAllFour)->Name("layouts/build/all_four")->Apply(interpolations);
BENCHMARK(aimOneOfFour)->Name("layouts/build/aim_one_of_four")->Apply(interpolations);
