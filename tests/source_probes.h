// Checks of the geometry suites: which source position output pixels
// sample, maps that sample one position throughout, and agreement with a
// straightforward reference over random configurations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference.h"
#include "support.h"

namespace wrp_test {

// Output pixel (x, y) samples `src`; {-1, -1} stands for offset 0 because the
// position is outside the source.
struct Probe {
    int32_t x, y;
    SourcePos src;
};

// Frames and parameters of a worked example; -1 asks for the default.
struct Config {
    int32_t srcW, srcH, dstW, dstH;
    int32_t radius = -1, zoomPercent = -1, radialScalePercent = -1;
    int32_t centerX = -1, centerY = -1;
    float viewXPercent = -1.0f, viewYPercent = -1.0f;
    float tiltDegrees = -1.0f, panDegrees = -1.0f;

    WRPCorrectionInfo info(int32_t format = WRP_FORMAT_PLANAR_A) const {
        WRPCorrectionInfo i = defaultInfo(srcW, srcH, dstW, dstH, format);
        i.radius = radius;
        i.zoomPercent = zoomPercent;
        i.radialScalePercent = radialScalePercent;
        i.centerX = centerX;
        i.centerY = centerY;
        i.viewXPercent = viewXPercent;
        i.viewYPercent = viewYPercent;
        i.tiltDegrees = tiltDegrees;
        i.panDegrees = panDegrees;
        return i;
    }
};

inline SourcePos sampledSource(const Handle& h, int32_t x, int32_t y) {
    return sourcePosOf(h.luma(x, y), h.context().srcStrideY);
}

inline int32_t expectedLuma(const Handle& h, SourcePos src) {
    return src.sx < 0 ? 0 : lumaOffset(h, src.sx, src.sy);
}

inline void expectProbes(const Handle& h, const std::vector<Probe>& probes, const std::string& what) {
    for (const Probe& p : probes) {
        EXPECT_EQ(h.luma(p.x, p.y), expectedLuma(h, p.src))
            << what << ": pixel (" << p.x << ", " << p.y << ") expected (" << p.src.sx << ", "
            << p.src.sy << "), got (" << sampledSource(h, p.x, p.y).sx << ", "
            << sampledSource(h, p.x, p.y).sy << ")";
    }
}

// Every entry of both maps is the rule applied to source position `src`,
// except the luma entries of `exceptions`, which sample their own positions.
inline void expectUniformMaps(const Handle& h, SourcePos src, const std::string& what,
                              const std::vector<Probe>& exceptions = {}) {
    const auto& c = h.context();
    const int32_t sx = src.sx < 0 ? 0 : src.sx, sy = src.sy < 0 ? 0 : src.sy;
    std::vector<int32_t> luma(static_cast<size_t>(c.dstWidth) * c.dstHeight, sx + sy * c.srcStrideY);
    for (const Probe& p : exceptions)
        luma[static_cast<size_t>(p.y) * c.dstWidth + p.x] = expectedLuma(h, p.src);
    const int32_t chromaEntry = c.layout == wrp::ChromaLayout::SemiPlanar
                                    ? sx + (sy / 2) * c.srcStrideUV
                                    : sx / 2 + (sy / 2) * c.srcStrideUV;
    const std::vector<int32_t> chroma(static_cast<size_t>(c.dstWidth / 2) * (c.dstHeight / 2),
                                      chromaEntry);
    EXPECT_EQ(h.lumaMap(), luma) << what;
    EXPECT_EQ(h.chromaMap(), chroma) << what;
}

// Frames and parameters, and what some of their output pixels sample in
// each of the modes.
struct WorkedExample {
    const char* name;
    std::vector<int32_t> modes;
    Config config;
    std::vector<Probe> probes;
};

inline void expectWorkedExamples(const std::vector<WorkedExample>& examples) {
    for (const WorkedExample& e : examples) {
        for (int32_t mode : e.modes) {
            Handle h;
            ASSERT_EQ(h.init(mode, e.config.info()), WRP_OK) << e.name << ", mode " << mode;
            expectProbes(h, e.probes, std::string(e.name) + ", mode " + std::to_string(mode));
        }
    }
}

// Parameters under which every entry samples one position, but for the luma
// entries of `exceptions`.
struct UniformCase {
    const char* name;
    Config config;
    SourcePos everyEntry;
    std::vector<Probe> exceptions;
};

inline void expectUniformCases(int32_t mode, const std::vector<UniformCase>& cases) {
    for (const UniformCase& c : cases) {
        for (int32_t format : {1, 3}) {
            Handle h;
            ASSERT_EQ(h.init(mode, c.config.info(format)), WRP_OK) << c.name;
            expectUniformMaps(h, c.everyEntry, std::string(c.name) + ", format " + std::to_string(format),
                              c.exceptions);
        }
    }
}

using ReferenceGenerator = wrp_ref::Maps (*)(const wrp::CorrectionContext&, int32_t mode, bool semiPlanar);

// Random modes of [firstMode, lastMode], all three formats, odd and even
// sizes, padded strides and random parameters, compared entry for entry.
inline void expectMatchesReference(int32_t firstMode, int32_t lastMode, ReferenceGenerator reference,
                                   uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 80; ++round) {
        const int32_t mode = pick(firstMode, lastMode);
        const int32_t format = pick(1, 3);
        const int32_t srcW = pick(1, 700), srcH = pick(1, 500);
        const int32_t dstW = pick(1, 600), dstH = pick(1, 130);
        WRPCorrectionInfo info = defaultInfo(srcW, srcH, dstW, dstH, format);
        info.src.strideY = srcW + pick(0, 40);
        info.src.strideUV = paddedChromaStride(format, srcW, pick(0, 40));
        if (pick(0, 3) != 0) {
            info.centerX = pick(0, srcW);
            info.centerY = pick(0, srcH);
            info.radius = pick(0, 800);
            info.radialScalePercent = pick(0, 400);
            info.zoomPercent = pick(0, 300);
            info.rotation = pick(-1, 2000);
        }
        Handle h(600, 130);
        ASSERT_EQ(h.init(mode, info), WRP_OK);
        const wrp_ref::Maps ref = reference(h.context(), mode, format == 3);
        ASSERT_EQ(h.lumaMap(), ref.luma) << "round " << round << " mode " << mode;
        ASSERT_EQ(h.chromaMap(), ref.chroma) << "round " << round << " mode " << mode;
    }
}

// The maps of `config` in `mode`, in both layouts, entry for entry.
inline void expectMatchesReference(int32_t mode, const Config& config, ReferenceGenerator reference) {
    for (int32_t format : {1, 3}) {
        Handle h;
        ASSERT_EQ(h.init(mode, config.info(format)), WRP_OK);
        const wrp_ref::Maps ref = reference(h.context(), mode, format == 3);
        EXPECT_EQ(h.lumaMap(), ref.luma) << "format " << format;
        EXPECT_EQ(h.chromaMap(), ref.chroma) << "format " << format;
    }
}

}  // namespace wrp_test
