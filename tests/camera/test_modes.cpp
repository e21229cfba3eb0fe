// The eighteen modes as views: maps entry for entry and frames byte for byte
// those of the wrp library, over random parameters, sizes and strides.
#include <gtest/gtest.h>

#include <random>

#include "camera_support.h"
#include "interface/handle.h"
#include "wrp.h"

namespace {

using camera_test::Frame;
using camera_test::half;

// Runs random views through both libraries and demands the same verdict, the same map entries and
// the same output bytes. randomModeView draws the parameters, infoOf and wrpImageOf restate them
// and the frames in the wrp library's records, and both libraries then read the same source planes
// but write to separate outputs. Chroma is compared sample by sample, because the two differ by
// design at the edge of odd outputs. Two smaller tests rebuild mode views band by band and check
// what a mode view refuses.
struct FormatPair {
    int32_t camera, wrp;
};
constexpr FormatPair kFormats[] = {{WRPC_FORMAT_I420, WRP_FORMAT_PLANAR_A},
                                   {WRPC_FORMAT_YV12, WRP_FORMAT_PLANAR_B},
                                   {WRPC_FORMAT_NV12, WRP_FORMAT_SEMI_PLANAR}};

// Copies plane pointers, not pixels, so the wrp library reads and writes the Frame's own vectors.
// The format comes from the caller because each library has its own constants; FormatPair holds
// the matching two.
WRPImage wrpImageOf(const WRPCImage& c, int32_t format) {
    WRPImage w{};
    w.format = format;
    w.width = c.width;
    w.height = c.height;
    w.strideY = c.strideY;
    w.strideUV = c.strideU;
    w.strideV = c.strideV;
    w.planeY = c.planeY;
    w.planeU = c.planeU;
    w.planeV = c.planeV;
    return w;
}

// A random value other than -1, which the wrp library reads as "default".
template <typename T, typename Dist>
T notMinusOne(std::mt19937& rng, Dist dist) {
    // Draws again until the value differs from -1, so the distribution must be able to give
    // something else. For floats only exactly -1.0 is rejected; -1.5 passes.
    for (;;) {
        const T v = static_cast<T>(dist(rng));
        if (v != T(-1)) return v;
    }
}

WRPCView randomModeView(std::mt19937& rng, int32_t mode, int32_t srcW, int32_t srcH) {
    using I = std::uniform_int_distribution<int32_t>;
    using F = std::uniform_real_distribution<float>;
    WRPCView v;
    // Sets kind, mode and the fields not drawn below, which the plain declaration leaves
    // indeterminate. Each later draw advances rng, so adding or reordering one changes all cases
    // that follow.
    WRPC_DefaultModeView(&v, mode, srcW, srcH);
    v.centerX = notMinusOne<int32_t>(rng, I(-20, srcW + 20));
    v.centerY = notMinusOne<int32_t>(rng, I(-20, srcH + 20));
    v.radius = notMinusOne<int32_t>(rng, I(1, std::max(srcW, srcH)));
    v.radialScalePercent = notMinusOne<int32_t>(rng, I(0, 80));
    v.zoomPercent = notMinusOne<int32_t>(rng, I(5, 200));
    v.rotation = notMinusOne<int32_t>(rng, I(-40, 40));
    // The range reaches past the image on purpose, to provoke refusals: 100 and 50 percent lie 0.5
    // from the centre, beyond the 0.48 that orientationOfViewPoint accepts.
    v.viewXPercent = notMinusOne<float>(rng, F(-10.0f, 110.0f));
    v.viewYPercent = notMinusOne<float>(rng, F(-10.0f, 110.0f));
    v.tiltDegrees = notMinusOne<float>(rng, F(-85.0f, 85.0f));
    v.panDegrees = notMinusOne<float>(rng, F(-180.0f, 180.0f));
    return v;
}

// The mode is not part of this record; the caller passes it to WRP_InitialCorrectionInfo
// separately.
WRPCorrectionInfo infoOf(const WRPCView& v, const WRPImage& src, const WRPImage& dst) {
    WRPCorrectionInfo info{};
    info.src = src;
    info.dst = dst;
    info.centerX = v.centerX;
    info.centerY = v.centerY;
    info.radius = v.radius;
    info.radialScalePercent = v.radialScalePercent;
    info.zoomPercent = v.zoomPercent;
    info.rotation = v.rotation;
    info.viewXPercent = v.viewXPercent;
    info.viewYPercent = v.viewYPercent;
    info.tiltDegrees = v.tiltDegrees;
    info.panDegrees = v.panDegrees;
    return info;
}

// Chroma sample (i, j) of a frame's U (or, for pairs, the pair's first) byte.
uint8_t* chromaAt(WRPCImage& image, uint8_t* plane, int32_t i, int32_t j) {
    // strideU serves both planes, which holds because Frame gives U and V equal strides in planar
    // formats. In a pair format sample i = 3 starts at byte 6 of its row.
    const int32_t bytes = camera_test::semiPlanar(image.format) ? 2 : 1;
    return plane + static_cast<std::ptrdiff_t>(j) * image.strideU + i * bytes;
}

}  // namespace

TEST(CameraModeViews, MapsAndFramesAreThoseOfTheWrpLibrary) {
    // A fixed seed repeats the same cases on each run with one standard library; another may turn
    // the same generator output into different sizes, as the distributions are
    // implementation-defined.
    std::mt19937 rng(20261223);
    WRPManager* wrpHandle = nullptr;
    // 320x240 is the largest output drawn below, so one handle per library serves all cases and is
    // configured anew for each.
    const WRPCreateParam capacity{320, 240};
    ASSERT_EQ(WRP_CreateHandle(&capacity, &wrpHandle), WRP_OK);
    camera_test::Handle handle(320, 240);
    int compared = 0, refused = 0;
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode)
        for (const FormatPair& format : kFormats)
            for (int round = 0; round < 4; ++round) {
                std::uniform_int_distribution<int32_t> size(8, 320);
                const int32_t srcW = size(rng), srcH = size(rng) * 3 / 4 + 2;
                const int32_t dstW = size(rng), dstH = std::uniform_int_distribution<int32_t>(2, 240)(rng);
                const int32_t pad = 2 * std::uniform_int_distribution<int32_t>(0, 5)(rng);
                // Source rows carry 0 to 10 spare bytes and output rows one, so code that took the
                // width for the stride would give shifted pictures.
                Frame src(format.camera, srcW, srcH, pad), dst(format.camera, dstW, dstH, 1);
                src.randomise(static_cast<uint32_t>(rng()));
                // Copied before either library writes, so both outputs start from the same zeros.
                // The whole-plane luma comparison below therefore covers the padding bytes too.
                Frame wrpDst(dst);
                const WRPCView view = randomModeView(rng, mode, srcW, srcH);
                WRPCSampling sampling;
                WRPC_DefaultSampling(&sampling);
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", format " << format.camera
                                                << ", " << srcW << "x" << srcH << " -> " << dstW
                                                << "x" << dstH << ", round " << round);

                const WRPImage wrpSrc = wrpImageOf(src.image(), format.wrp);
                const WRPImage wrpOut = wrpImageOf(wrpDst.image(), format.wrp);
                const WRPCorrectionInfo info = infoOf(view, wrpSrc, wrpOut);
                const int32_t wrpStatus = WRP_InitialCorrectionInfo(wrpHandle, mode, &info);
                // The lens is null: a mode view carries its own centre and radius, and must
                // configure without one.
                const int32_t status = WRPC_Configure(handle.get(), &src.image(), &dst.image(),
                                                      nullptr, &view, &sampling);
                // A refusal has to be mutual and has to be about the view; any other error from
                // the wrp library fails the test. Nothing is configured then, so the pixel
                // comparison is skipped.
                if (wrpStatus != WRP_OK) {
                    ASSERT_EQ(wrpStatus, WRP_ERR_INVALID_VIEW);
                    EXPECT_EQ(status, WRPC_ERR_VIEW);
                    ++refused;
                    continue;
                }
                ASSERT_EQ(status, WRPC_OK);
                const wrp::CorrectionContext& ctx = *wrpHandle->context;
                const auto& maps = (*handle).maps;
                const size_t lumaCount = static_cast<size_t>(dstW) * dstH;
                const size_t chromaCount = static_cast<size_t>(dstW / 2) * (dstH / 2);
                ASSERT_TRUE(std::equal(ctx.lumaMap, ctx.lumaMap + lumaCount, maps.luma.entries));
                ASSERT_TRUE(std::equal(ctx.chromaMap, ctx.chromaMap + chromaCount, maps.chroma.entries));

                ASSERT_EQ(WRP_ProcessCorrection(wrpHandle, nullptr, &wrpSrc, &wrpOut), WRP_OK);
                ASSERT_EQ(WRPC_Correct(handle.get(), &src.image(), &dst.image()), WRPC_OK);
                ASSERT_EQ(dst.y(), wrpDst.y());
                // The wrp library writes dstW/2 x dstH/2 chroma samples; the
                // last column and row of an odd output show the fill.
                WRPCImage& out = dst.image();
                for (int32_t j = 0; j < half(dstH); ++j)
                    for (int32_t i = 0; i < half(dstW); ++i) {
                        // With dstW = 33 the wrp library covers columns 0 to 15, and column 16
                        // must hold the fill.
                        const bool covered = i < dstW / 2 && j < dstH / 2;
                        const int32_t bytes = camera_test::semiPlanar(format.camera) ? 2 : 1;
                        for (int32_t b = 0; b < bytes; ++b) {
                            const uint8_t got = chromaAt(out, out.planeU, i, j)[b];
                            // Fill U first and V second is the byte order of NV12, the one pair
                            // format in kFormats. Adding NV21, which stores V first, would need
                            // the two swapped here.
                            const uint8_t want = covered ? chromaAt(wrpDst.image(), wrpDst.image().planeU, i, j)[b]
                                                         : uint8_t(b == 0 ? sampling.fillU : sampling.fillV);
                            ASSERT_EQ(got, want) << "U/pair " << i << "," << j;
                        }
                        if (bytes == 1) {
                            const uint8_t got = chromaAt(out, out.planeV, i, j)[0];
                            const uint8_t want = covered ? chromaAt(wrpDst.image(), wrpDst.image().planeV, i, j)[0]
                                                         : uint8_t(sampling.fillV);
                            ASSERT_EQ(got, want) << "V " << i << "," << j;
                        }
                    }
                ++compared;
            }
    WRP_DestroyHandle(wrpHandle);
    // 18 modes, 3 formats and 4 rounds make 216 cases. Without this bound the test would also pass
    // if both libraries refused everything.
    EXPECT_GT(compared, 150);  // the view-point modes refuse some points
    std::printf("mode views: %d compared, %d refused by both\n", compared, refused);
}

// Bands of a mode view give the whole frame.
TEST(CameraModeViews, BandsGiveTheWholeFrame) {
    for (int32_t mode : {0, 3, 6, 9, 12, 15, 17}) {
        // Both output sides are odd, so the bands also cover a chroma column and row that have
        // only one luma column or row.
        camera_test::Request r(WRPC_FORMAT_NV21, 200, 150, 97, 61);
        WRPC_DefaultModeView(&r.view, mode, 200, 150);
        camera_test::Handle h;
        ASSERT_EQ(r.configure(h.get()), WRPC_OK);
        ASSERT_EQ(r.correct(h.get()), WRPC_OK);
        Frame whole(r.dst);
        // Spoils one byte of the finished frame, so the final comparison cannot succeed merely
        // because the old picture is still there: band 0 has to write it again.
        r.dst.image().planeY[0] ^= 0xFF;
        for (int32_t band = 0; band < 5; ++band) {
            int32_t first, count;
            WRPC_BandRows(61, 5, band, &first, &count);
            // No prepare comes first: the handle is still configured, and each band is rebuilt in
            // place before it is used.
            ASSERT_EQ(WRPC_BuildRows(h.get(), first, count), WRPC_OK);
            ASSERT_EQ(WRPC_CorrectRows(h.get(), &r.src.image(), &r.dst.image(), first, count), WRPC_OK);
        }
        EXPECT_TRUE(r.dst == whole) << "mode " << mode;
    }
}

// Each step mends the previous fault before adding the next, so every status has a single cause.
TEST(CameraModeViews, RefuseBilinearAndNonFiniteParameters) {
    camera_test::Request r(WRPC_FORMAT_I420, 200, 150, 100, 80);
    WRPC_DefaultModeView(&r.view, 15, 200, 150);
    camera_test::Handle h;
    r.sampling.interpolation = WRPC_INTERP_BILINEAR;
    EXPECT_EQ(r.configure(h.get()), WRPC_ERR_SAMPLING);
    r.sampling.interpolation = WRPC_INTERP_NEAREST;
    r.view.panDegrees = NAN;
    EXPECT_EQ(r.configure(h.get()), WRPC_ERR_NOT_FINITE);
    r.view.panDegrees = 0.0f;
    r.view.mode = 18;
    EXPECT_EQ(r.configure(h.get()), WRPC_ERR_VIEW);
    // No configure on this handle has succeeded, so there is no map to correct with.
    EXPECT_EQ(r.correct(h.get()), WRPC_ERR_NOT_CONFIGURED);
}
