// Normalisation of a WRPCorrectionInfo into the context.
#include <gtest/gtest.h>

#include "interface/context.h"
#include "support.h"

namespace {

// Runs the normalisation alone, on a zeroed context and without a handle, so the tests using it
// see exactly which values it derives from a record. They cover three things: what a default
// request turns into, that sizes and strides arrive unchanged, and how percentages, degrees and
// the rotation value are scaled.
wrp::CorrectionContext normalised(int32_t mode, const WRPCorrectionInfo& info) {
    wrp::CorrectionContext ctx{};
    wrp::normaliseCorrectionInfo(ctx, mode, info);
    return ctx;
}

}  // namespace

TEST(Normalise, DefaultsOfAFullHdSource) {
    const WRPCorrectionInfo info = wrp_test::defaultInfo(1920, 1080, 1024, 256);
    // 8, 9, 11 and 12 sit on both sides of the radial range. 18 and -1 are refused at
    // initialisation, but normalisation itself takes them and gives the non-radial zoom.
    for (int32_t mode : {0, 5, 8, 9, 10, 11, 12, 17, 18, -1}) {
        const wrp::CorrectionContext c = normalised(mode, info);
        const bool radial = mode >= 9 && mode <= 11;
        EXPECT_EQ(c.centerX, 960);
        EXPECT_EQ(c.centerY, 540);
        EXPECT_EQ(c.radius, 540);
        EXPECT_EQ(c.radialScale, 0.2f);
        EXPECT_EQ(c.zoom, radial ? 0.5f : 0.95f) << "mode " << mode;
        EXPECT_EQ(c.rotation, 0.0f);
        EXPECT_EQ(c.viewX, 0.4f);
        EXPECT_EQ(c.viewY, 0.5f);
        EXPECT_EQ(c.tilt, 0.0f);
        EXPECT_EQ(c.pan, 0.0f);
    }
}

TEST(Normalise, GeometryIsCopied) {
    WRPCorrectionInfo info = wrp_test::defaultInfo(1279, 719, 640, 360);
    // All six strides differ from each other and from the widths, so two swapped fields cannot go
    // unnoticed.
    info.src.strideY = 1300;
    info.src.strideUV = 700;
    info.src.strideV = 701;
    info.dst.strideY = 642;
    info.dst.strideUV = 330;
    info.dst.strideV = 331;
    const wrp::CorrectionContext c = normalised(0, info);
    EXPECT_EQ(c.srcWidth, 1279);
    EXPECT_EQ(c.srcHeight, 719);
    EXPECT_EQ(c.srcStrideY, 1300);
    EXPECT_EQ(c.srcStrideUV, 700);
    EXPECT_EQ(c.srcStrideV, 701);
    EXPECT_EQ(c.dstWidth, 640);
    EXPECT_EQ(c.dstHeight, 360);
    EXPECT_EQ(c.dstStrideY, 642);
    EXPECT_EQ(c.dstStrideU, 330);
    EXPECT_EQ(c.dstStrideV, 331);
    EXPECT_EQ(c.centerX, 639);  // odd width truncates
    EXPECT_EQ(c.centerY, 359);
    EXPECT_EQ(c.radius, 359);
}

TEST(Normalise, ExplicitValues) {
    WRPCorrectionInfo info = wrp_test::defaultInfo(1920, 1080, 1024, 256);
    // Zero is a real value here, not a request for the default: centre column 0 and radius 0 must
    // survive.
    info.centerX = 0;
    info.centerY = 7;
    info.radius = 0;
    info.radialScalePercent = 33;
    info.zoomPercent = 100;
    info.rotation = 628;
    info.viewXPercent = 20.0f;
    info.viewYPercent = 75.0f;
    info.tiltDegrees = -1.5f;
    info.panDegrees = 90.0f;
    // One non-radial and one radial mode: an explicit zoom overrides both defaults, 0.95 and 0.5.
    for (int32_t mode : {0, 9}) {
        const wrp::CorrectionContext c = normalised(mode, info);
        EXPECT_EQ(c.centerX, 0);
        EXPECT_EQ(c.centerY, 7);
        EXPECT_EQ(c.radius, 0);
        EXPECT_EQ(c.radialScale, 33.0f / 100.0f);
        EXPECT_EQ(c.zoom, 1.0f) << "only -1 asks for the default zoom";
        EXPECT_EQ(c.rotation, 628.0f / 6.28f);  // about 100 radians: the divisor is 6.28
        EXPECT_NEAR(c.rotation, 100.0f, 1e-4f);
        EXPECT_EQ(c.viewX, 0.2f);
        EXPECT_EQ(c.viewY, 0.75f);
        // The product is formed in double and rounded to float once; multiplying in float could
        // differ in the last bit and fail this exact comparison.
        EXPECT_EQ(c.tilt, static_cast<float>(-1.5 * 0.017453292519943295));
        EXPECT_NEAR(c.tilt, -0.02618f, 1e-5f);
        EXPECT_EQ(c.pan, static_cast<float>(90.0 * 0.017453292519943295));
    }
}

TEST(Normalise, OnlyExactMinusOneAsksForTheDefault) {
    WRPCorrectionInfo info = wrp_test::defaultInfo(100, 100, 10, 10);
    info.viewXPercent = -1.0001f;
    // A tilt of exactly one degree down the negative side cannot be requested: -1 selects the
    // default of 0. The neighbouring -0.999 is converted, to about -0.01744 radians.
    info.tiltDegrees = -1.0f;
    info.panDegrees = -0.999f;
    const wrp::CorrectionContext c = normalised(12, info);
    EXPECT_EQ(c.viewX, -1.0001f / 100.0f);
    EXPECT_EQ(c.tilt, 0.0f);
    EXPECT_NE(c.pan, 0.0f);
}

TEST(Normalise, SourceFormatIsIgnored) {
    wrp_test::Handle h(64, 64);
    WRPCorrectionInfo info = wrp_test::defaultInfo(64, 64, 64, 16, WRP_FORMAT_SEMI_PLANAR);
    // The layout must still come out semi-planar, so it cannot be read from this field.
    info.src.format = 77;
    EXPECT_EQ(h.init(0, info), WRP_OK);
    EXPECT_EQ(h.context().layout, wrp::ChromaLayout::SemiPlanar);
}
