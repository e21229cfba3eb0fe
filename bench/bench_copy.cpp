// Frame correction: wrp's call beside the straightforward one-byte loop over
// the same maps, the same loop unrolled to eight samples per 64-bit store
// (the plain loop no order of wrp's may be slower than), the memory floor
// (read both maps, write the output, no lookup), the copy in each fixed
// order (rows with and without windows, tiles of three shapes: what chooseCopyPlan chooses
// between) and OpenCV's remap (nearest neighbour, CV_16SC2 maps of the
// same source positions, one thread). Every peer's output is compared with
// wrp's before it is timed; a difference fails the run.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>
#include <string>

#include "bench_machine.h"
#include "bench_setup.h"
#include "interface/correct.h"

namespace wrp_bench {

namespace {

// The planes of a frame as OpenCV matrices; NV12 chroma as one
// two-channel matrix of pairs.
struct FrameMats {
    cv::Mat y, u, v;
    FrameMats(const Planes& p) {
        const WRPImage& im = p.image;
        y = cv::Mat(im.height, im.width, CV_8UC1, im.planeY, static_cast<size_t>(im.strideY));
        if (isSemiPlanar(im.format)) {
            u = cv::Mat(im.height / 2, im.width / 2, CV_8UC2, im.planeU, static_cast<size_t>(im.strideUV));
        } else {
            u = cv::Mat(im.height / 2, im.width / 2, CV_8UC1, im.planeU, static_cast<size_t>(im.strideUV));
            v = cv::Mat(im.height / 2, im.width / 2, CV_8UC1, im.planeV, static_cast<size_t>(im.strideUV));
        }
    }
};

// Entry -> (x, y) in a plane of `stride` bytes whose samples are
// `sampleBytes` wide (2 for NV12 pairs).
cv::Mat positionsOf(const int32_t* entries, int32_t width, int32_t rows, int32_t stride, int32_t sampleBytes) {
    cv::Mat m(rows, width, CV_16SC2);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < width; ++i) {
            const int32_t e = entries[j * width + i];
            m.at<cv::Vec2s>(j, i) = cv::Vec2s(static_cast<short>(e % stride / sampleBytes), static_cast<short>(e / stride));
        }
    return m;
}

// The straightforward loops: one byte (or one pair) per step, sizes and
// pointers in locals so that the byte stores force no reloads.
void plainPlane(const int32_t* entry, int32_t width, int32_t rows, const uint8_t* in, uint8_t* out,
                std::ptrdiff_t stride) {
    for (int32_t y = 0; y < rows; ++y, out += stride, entry += width)
        for (int32_t x = 0; x < width; ++x) out[x] = in[entry[x]];
}

void plainPairs(const int32_t* entry, int32_t width, int32_t rows, const uint8_t* in, uint8_t* out,
                std::ptrdiff_t stride) {
    for (int32_t y = 0; y < rows; ++y, out += stride, entry += width)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pair = in + (entry[x] & ~1);
            out[2 * x] = pair[0];
            out[2 * x + 1] = pair[1];
        }
}

void plainLoop(Corrector& c) {
    const wrp::CorrectionContext& ctx = c.context();
    const WRPImage &in = c.src.image, &out = c.dst.image;
    plainPlane(ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, in.planeY, out.planeY, out.strideY);
    const int32_t cw = ctx.dstWidth / 2, ch = ctx.dstHeight / 2;
    if (isSemiPlanar(out.format)) {
        plainPairs(ctx.chromaMap, cw, ch, in.planeU, out.planeU, out.strideUV);
    } else {
        plainPlane(ctx.chromaMap, cw, ch, in.planeU, out.planeU, out.strideUV);
        plainPlane(ctx.chromaMap, cw, ch, in.planeV, out.planeV, out.strideUV);
    }
}

// The plain loop unrolled: eight bytes (four pairs) gathered into one
// 64-bit store, little-endian.
void unrolledPlane(const int32_t* entry, int32_t width, int32_t rows, const uint8_t* in, uint8_t* out,
                   std::ptrdiff_t stride) {
    const int32_t blocked = width - width % 8;
    for (int32_t y = 0; y < rows; ++y, out += stride, entry += width) {
        int32_t x = 0;
        for (; x < blocked; x += 8) {
            const int32_t* e = entry + x;
            const uint64_t bytes = uint64_t{in[e[0]]} | uint64_t{in[e[1]]} << 8 | uint64_t{in[e[2]]} << 16 |
                                   uint64_t{in[e[3]]} << 24 | uint64_t{in[e[4]]} << 32 |
                                   uint64_t{in[e[5]]} << 40 | uint64_t{in[e[6]]} << 48 |
                                   uint64_t{in[e[7]]} << 56;
            std::memcpy(out + x, &bytes, sizeof bytes);
        }
        for (; x < width; ++x) out[x] = in[entry[x]];
    }
}

void unrolledPairs(const int32_t* entry, int32_t width, int32_t rows, const uint8_t* in, uint8_t* out,
                   std::ptrdiff_t stride) {
    const auto pair = [in](int32_t e) {
        uint16_t p;
        std::memcpy(&p, in + (e & ~1), sizeof p);
        return uint64_t{p};
    };
    const int32_t blocked = width - width % 4;
    for (int32_t y = 0; y < rows; ++y, out += stride, entry += width) {
        int32_t x = 0;
        for (; x < blocked; x += 4) {
            const int32_t* e = entry + x;
            const uint64_t bytes = pair(e[0]) | pair(e[1]) << 16 | pair(e[2]) << 32 | pair(e[3]) << 48;
            std::memcpy(out + 2 * x, &bytes, sizeof bytes);
        }
        for (; x < width; ++x) std::memcpy(out + 2 * x, in + (entry[x] & ~1), 2);
    }
}

void unrolledLoop(Corrector& c) {
    const wrp::CorrectionContext& ctx = c.context();
    const WRPImage &in = c.src.image, &out = c.dst.image;
    unrolledPlane(ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, in.planeY, out.planeY, out.strideY);
    const int32_t cw = ctx.dstWidth / 2, ch = ctx.dstHeight / 2;
    if (isSemiPlanar(out.format)) {
        unrolledPairs(ctx.chromaMap, cw, ch, in.planeU, out.planeU, out.strideUV);
    } else {
        unrolledPlane(ctx.chromaMap, cw, ch, in.planeU, out.planeU, out.strideUV);
        unrolledPlane(ctx.chromaMap, cw, ch, in.planeV, out.planeV, out.strideUV);
    }
}

// The library's copy kernels in one order for every plane, at the level the
// handle found.
void copyInOrder(Corrector& c, const wrp::CopyPlan& plan) {
    const wrp::CorrectionContext& ctx = c.context();
    const WRPImage &in = c.src.image, &out = c.dst.image;
    wrp::MapRows luma = wrp::lumaRowsOf(ctx), chroma = wrp::chromaRowsOf(ctx);
    luma.plan = chroma.plan = plan;
    wrp::copyPlaneNearest(luma, in.planeY, out.planeY, out.strideY, ctx.copyLevel);
    if (isSemiPlanar(out.format))
        wrp::copyPairsNearest(chroma, in.planeU, out.planeU, out.strideUV);
    else
        wrp::copyPlanePairNearest(chroma, in.planeU, in.planeV, out.planeU, out.planeV, out.strideUV,
                                  ctx.copyLevel);
}

// Reads every entry and writes every output byte (`samples` per entry),
// looking nothing up: the loop vectorises, so this is the cost of the
// memory traffic alone.
void floorPlane(const int32_t* entry, int32_t width, int32_t rows, int32_t samples, uint8_t* out,
                std::ptrdiff_t stride) {
    for (int32_t y = 0; y < rows; ++y, out += stride, entry += width)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t k = 0; k < samples; ++k) out[samples * x + k] = static_cast<uint8_t>(entry[x]);
}

void memoryFloor(Corrector& c) {
    const wrp::CorrectionContext& ctx = c.context();
    const WRPImage& out = c.dst.image;
    floorPlane(ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, 1, out.planeY, out.strideY);
    const int32_t cw = ctx.dstWidth / 2, ch = ctx.dstHeight / 2;
    if (isSemiPlanar(out.format)) {
        floorPlane(ctx.chromaMap, cw, ch, 2, out.planeU, out.strideUV);
    } else {
        floorPlane(ctx.chromaMap, cw, ch, 1, out.planeU, out.strideUV);
        floorPlane(ctx.chromaMap, cw, ch, 1, out.planeV, out.strideUV);
    }
}

std::vector<uint8_t> outputBytes(const Corrector& c) {
    std::vector<uint8_t> bytes(c.dst.y);
    bytes.insert(bytes.end(), c.dst.u.begin(), c.dst.u.end());
    bytes.insert(bytes.end(), c.dst.v.begin(), c.dst.v.end());
    return bytes;
}

// A peer's one-frame run; returns after the output is written.
using Peer = std::function<void()>;
using MakePeer = std::function<Peer(Corrector&)>;

// The handle of the case that ran last: the peers of one case run one after
// another and share its maps (building them per peer took most of a short
// run).
Corrector& correctorFor(int32_t mode, Size srcSize, Size size, int32_t format) {
    static std::unique_ptr<Corrector> last;
    static std::string lastCase;
    const std::string key = std::to_string(mode) + " " + std::to_string(srcSize.width) + "x" +
                            std::to_string(srcSize.height) + " " + std::to_string(size.width) + "x" +
                            std::to_string(size.height) + " " + std::to_string(format);
    if (!last || key != lastCase) {
        last.reset();  // one handle's maps at a time
        last = std::make_unique<Corrector>(mode, srcSize, size, format);
        lastCase = key;
    }
    return *last;
}

void runCopy(benchmark::State& state, int32_t mode, Size srcSize, Size size, int32_t format,
             const MakePeer& makePeer, bool compare) {
    Corrector& c = correctorFor(mode, srcSize, size, format);
    if (c.status != WRP_OK) return state.SkipWithError("initialisation failed");
    Peer peer = makePeer(c);
    if (compare) {
        c.correct();
        const std::vector<uint8_t> expected = outputBytes(c);
        std::fill(c.dst.y.begin(), c.dst.y.end(), 0);
        std::fill(c.dst.u.begin(), c.dst.u.end(), 0);
        std::fill(c.dst.v.begin(), c.dst.v.end(), 0);
        peer();
        if (outputBytes(c) != expected) {
            ++outputMismatches();
            return state.SkipWithError("output differs from wrp's");
        }
    }
    for (auto _ : state) {
        peer();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

Peer wrpPeer(Corrector& c) {
    return [&c] { benchmark::DoNotOptimize(c.correct()); };
}

Peer opencvPeer(Corrector& c) {
    cv::setNumThreads(1);
    const wrp::CorrectionContext& ctx = c.context();
    const bool semi = isSemiPlanar(c.dst.image.format);
    auto in = std::make_shared<FrameMats>(c.src);
    auto out = std::make_shared<FrameMats>(c.dst);
    auto luma = std::make_shared<cv::Mat>(positionsOf(ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, ctx.srcStrideY, 1));
    auto chroma = std::make_shared<cv::Mat>(
        positionsOf(ctx.chromaMap, ctx.dstWidth / 2, ctx.dstHeight / 2, ctx.srcStrideUV, semi ? 2 : 1));
    return [=] {
        cv::remap(in->y, out->y, *luma, cv::noArray(), cv::INTER_NEAREST);
        cv::remap(in->u, out->u, *chroma, cv::noArray(), cv::INTER_NEAREST);
        if (!semi) cv::remap(in->v, out->v, *chroma, cv::noArray(), cv::INTER_NEAREST);
    };
}

struct CopyCase {
    const char* geometry;
    int32_t mode;
    Size source, size;
    int32_t format;
};

struct Geometry {
    const char* name;
    int32_t mode;
};

// "1080p-from-4K": the output's size, then the source's where it differs.
std::string sizeName(const CopyCase& k) {
    if (k.source.width == k.size.width && k.source.height == k.size.height) return k.size.name;
    return std::string(k.size.name) + "-from-" + k.source.name;
}

std::vector<CopyCase> copyCases() {
    const Geometry geometries[] = {
        {"panorama", WRP_MODE_PANORAMA},          {"double-panorama", WRP_MODE_DOUBLE_PANORAMA},
        {"row-chord", WRP_MODE_ROW_CHORD},        {"radial", WRP_MODE_RADIAL},
        {"view13", WRP_MODE_VIEW_POINT_OUTWARD}, {"view", WRP_MODE_VIEW_ANGLE_PAN_TILT},
    };
    constexpr Size kStrip{"1696x540", 1696, 540};
    std::vector<CopyCase> cases;
    for (const int32_t format : {WRP_FORMAT_I420, WRP_FORMAT_YV12, WRP_FORMAT_NV12}) {
        for (const Size size : {k1080p, k4K})
            for (const Geometry& g : geometries) cases.push_back({g.name, g.mode, size, size, format});
        for (const Geometry& g : geometries) cases.push_back({g.name, g.mode, k4K, k1080p, format});
        cases.push_back({"panorama", WRP_MODE_PANORAMA, k1080p, kStrip, format});
    }
    for (const int32_t format : {WRP_FORMAT_I420, WRP_FORMAT_NV12})
        for (const Geometry& g : geometries) cases.push_back({g.name, g.mode, k8K, k8K, format});
    return cases;
}

const bool registered = [] {
    struct Named {
        const char* name;
        MakePeer make;
        bool compare;
    };
    const auto inOrder = [](wrp::CopyPlan plan) -> MakePeer {
        return [plan](Corrector& c) -> Peer { return [&c, plan] { copyInOrder(c, plan); }; };
    };
    const Named peers[] = {
        {"wrp", wrpPeer, false},
        {"plain", [](Corrector& c) -> Peer { return [&c] { plainLoop(c); }; }, true},
        {"unrolled", [](Corrector& c) -> Peer { return [&c] { unrolledLoop(c); }; }, true},
        {"floor", [](Corrector& c) -> Peer { return [&c] { memoryFloor(c); }; }, false},
        {"rows", inOrder(wrp::kRowOrder), true},
        {"rows-gathered", inOrder({0, 0, false}), true},
        {"tiles32x128", inOrder({32, 128, true}), true},
        {"tiles16x256", inOrder({16, 256, true}), true},
        {"tiles8x512", inOrder({8, 512, true}), true},
        {"opencv", opencvPeer, true},
    };
    for (const CopyCase& k : copyCases())
        for (const Named& p : peers) {
            const std::string name = std::string("copy/") + formatName(k.format) + "/" + sizeName(k) + "/" +
                                     k.geometry + "/" + p.name;
            benchmark::RegisterBenchmark(name.c_str(), [k, p](benchmark::State& state) {
                runCopy(state, k.mode, k.source, k.size, k.format, p.make, p.compare);
            })->Unit(benchmark::kMillisecond);
        }
    return true;
}();

}  // namespace

}  // namespace wrp_bench
