// Frame correction: the checks and their order, the copy through the maps in
// all three formats, and the line on standard output.
#include <gtest/gtest.h>

#include "frames.h"
#include "support.h"

using wrp_test::Frame;
using wrp_test::Handle;

namespace {

// Initialises a handle for src -> dst in `mode` with the frames' geometry.
int32_t initFor(Handle& h, int32_t mode, const Frame& src, const Frame& dst) {
    // infoForFrames copies both image descriptions whole, so the maps are built with the frames'
    // own strides. The source strides must match again at correction time, or the call ends in
    // WRP_ERR_GEOMETRY_MISMATCH.
    return h.init(mode, wrp_test::infoForFrames(src, dst));
}

// Every output byte equals the source byte that its map entry names, and
// the stride padding of the output is untouched (the last row of a plane
// has none: it ends against an inaccessible page).
void expectCopiedThroughMaps(const Handle& h, const Frame& src, const Frame& dst,
                             const Frame& before) {
    const auto& s = src.image;
    const auto& d = dst.image;
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < (y + 1 < d.height ? d.strideY : d.width); ++x) {
            const uint8_t got = d.planeY[y * d.strideY + x];
            if (x < d.width) {
                // A luma entry is a byte offset that already includes the source stride, so it
                // indexes planeY directly, without any row arithmetic here.
                ASSERT_EQ(got, s.planeY[h.luma(x, y)]) << "luma " << x << "," << y;
            } else {
                // `before` has the same layout as the output, so one index finds the same padding
                // byte in both.
                ASSERT_EQ(got, before.y[y * d.strideY + x]) << "padding " << x << "," << y;
            }
        }
    // In the semi-planar layout U and V bytes alternate in planeU, so that branch leaves planeV
    // alone.
    const bool semi = d.format == WRP_FORMAT_SEMI_PLANAR;
    for (int32_t j = 0; j < d.height / 2; ++j)
        for (int32_t i = 0; i < d.width / 2; ++i) {
            // The chroma map has dstWidth / 2 entries per row and dstHeight / 2 rows. A 641 x 33
            // output has 320 x 16 of them, so its last column and last row have no chroma entry of
            // their own.
            const int32_t e = h.chroma(i, j);
            if (semi) {
                // A semi-planar entry may be odd, because it keeps the luma column. Clearing the
                // low bit gives the start of the pair: entry 7 reads bytes 6 and 7.
                const int32_t even = e & ~1;
                ASSERT_EQ(d.planeU[j * d.strideUV + 2 * i], s.planeU[even]);
                ASSERT_EQ(d.planeU[j * d.strideUV + 2 * i + 1], s.planeU[even + 1]);
            } else {
                ASSERT_EQ(d.planeU[j * d.strideUV + i], s.planeU[e]);
                ASSERT_EQ(d.planeV[j * d.strideUV + i], s.planeV[e]);
            }
        }
    // The bytes after each row's chroma samples, and the row after the last
    // one written, are left alone.
    const int32_t chromaBytes = semi ? 2 * (d.width / 2) : d.width / 2;
    // Rounding the height up adds one row for odd heights only. With height 33, j reaches 16 while
    // rows 0 to 15 are written, so row 16 is compared from its first byte on.
    for (int32_t j = 0; j < (d.height + 1) / 2; ++j)
        for (int32_t i = j < d.height / 2 ? chromaBytes : 0; i < d.strideUV; ++i) {
            const size_t at = static_cast<size_t>(j) * d.strideUV + i;
            // The buffer can end before the full stride of its last row, so positions past its end
            // are skipped rather than read.
            if (at < before.u.size()) {
                ASSERT_EQ(dst.u[at], before.u[at]) << "chroma padding " << i << "," << j;
            }
        }
}

}  // namespace

TEST(Correct, CopiesThroughTheMapsInEveryFormatAndSize) {
    const struct {
        int32_t mode, srcW, srcH, dstW, dstH;
    } cases[] = {
        {0, 320, 240, 256, 64},
        {2, 320, 240, 641, 33},  // odd width and height
        {3, 301, 211, 99, 51},
        {5, 640, 480, 1, 1},
        // Every entry reads the last byte of each source plane.
        {6, 1, 1, 64, 16},
    };
    for (int32_t format : {1, 2, 3}) {
        for (const auto& c : cases) {
            // The capacity counts entries, and 1024 x 1024 has room for the largest output here,
            // 641 x 33. A new handle per case keeps maps of an earlier case from being mistaken
            // for fresh ones.
            Handle h(1024, 1024);
            Frame src(format, c.srcW, c.srcH, 7, 3, 11);
            Frame dst(format, c.dstW, c.dstH, 5, 9, 12);
            // This copy must be taken before the correction runs, as it is the reference for the
            // bytes that must stay untouched.
            const Frame before = dst;
            ASSERT_EQ(initFor(h, c.mode, src, dst), WRP_OK);
            // The capture starts after the initialisation, so only what the correction itself
            // prints is counted.
            wrp_test::StdoutCapture capture;
            ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst.image), WRP_OK);
            EXPECT_EQ(wrp_test::countFrameLines(capture.take()), 1);
            expectCopiedThroughMaps(h, src, dst, before);
        }
    }
}

TEST(Correct, FormatsOneAndTwoGiveIdenticalOutput) {
    Handle h(512, 512);
    Frame src(1, 400, 300);
    // The comparisons at the end take whole buffers, bytes that no map entry writes included, so
    // both outputs are built from the same arguments.
    Frame dst1(1, 333, 101), dst2(1, 333, 101);
    ASSERT_EQ(initFor(h, 0, src, dst1), WRP_OK);
    wrp_test::StdoutCapture capture;
    ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst1.image), WRP_OK);
    // Only the format fields change; the maps made for format 1 are used again, which works
    // because both formats share the planar layout. Source and output must change together, since
    // 1 against 2 is refused as a format difference.
    src.image.format = 2;
    dst2.image.format = 2;
    ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst2.image), WRP_OK);
    EXPECT_EQ(wrp_test::countFrameLines(capture.take()), 2);
    EXPECT_EQ(dst1.y, dst2.y);
    EXPECT_EQ(dst1.u, dst2.u);
    EXPECT_EQ(dst1.v, dst2.v);
}

TEST(Correct, ChecksRunInOrderAndRefusalsWriteNothing) {
    Handle h(128, 128);
    Frame src(1, 100, 80), dst(1, 64, 16);
    ASSERT_EQ(initFor(h, 0, src, dst), WRP_OK);

    // The rows with two faults pin the order of the checks: equal formats first, then geometry,
    // then a known format. Format 3 against 1 with a wrong width gives WRP_ERR_FORMAT, while
    // format 7 on both sides with a wrong width gives WRP_ERR_GEOMETRY_MISMATCH.
    const struct {
        const char* name;
        void (*spoil)(WRPImage& s, WRPImage& d);
        int32_t status;
    } cases[] = {
        {"formats differ (1 and 2)", [](WRPImage& s, WRPImage&) { s.format = 2; }, WRP_ERR_FORMAT},
        {"formats differ before geometry",
         [](WRPImage& s, WRPImage& d) { s.format = 3; d.width = 1; }, WRP_ERR_FORMAT},
        {"src width", [](WRPImage& s, WRPImage&) { s.width = 99; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"src height", [](WRPImage& s, WRPImage&) { s.height = 81; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"dst width", [](WRPImage&, WRPImage& d) { d.width = 63; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"dst height", [](WRPImage&, WRPImage& d) { d.height = 17; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"src strideY", [](WRPImage& s, WRPImage&) { s.strideY += 1; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"src strideUV", [](WRPImage& s, WRPImage&) { s.strideUV += 1; }, WRP_ERR_GEOMETRY_MISMATCH},
        {"geometry before unknown format",
         [](WRPImage& s, WRPImage& d) { s.format = d.format = 7; s.width = 1; },
         WRP_ERR_GEOMETRY_MISMATCH},
        {"unknown format", [](WRPImage& s, WRPImage& d) { s.format = d.format = 0; }, WRP_ERR_FORMAT},
        {"layout differs from the maps'",
         [](WRPImage& s, WRPImage& d) { s.format = d.format = 3; }, WRP_ERR_FORMAT},
    };
    for (const auto& c : cases) {
        // Only the descriptions are copied. Each case starts from good ones, yet the plane
        // pointers still lead to the real buffers, so a write by a refused call would show up in
        // dst.y.
        WRPImage s = src.image, d = dst.image;
        c.spoil(s, d);
        const wrp_test::PageEndBytes before = dst.y;
        wrp_test::StdoutCapture capture;
        EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &s, &d), c.status) << c.name;
        EXPECT_EQ(capture.take(), "") << c.name;
        EXPECT_EQ(dst.y, before) << c.name;
    }

    // What is not compared: output strides, the source's strideV, pointers.
    WRPImage s = src.image, d = dst.image;
    // The V plane is read through the same chroma entries as the U plane, so the source's strideV
    // has no part in the result.
    s.strideV = 12345;
    d.strideY += 8;
    d.strideUV += 8;
    // The wider strides no longer fit the buffers of dst, so the output gets new ones: 16 luma
    // rows and 8 chroma rows for the 64 x 16 picture.
    std::vector<uint8_t> bigY(static_cast<size_t>(d.strideY) * 16), bigU(d.strideUV * 8), bigV(d.strideUV * 8);
    d.planeY = bigY.data();
    d.planeU = bigU.data();
    d.planeV = bigV.data();
    wrp_test::StdoutCapture capture;
    EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &s, &d), WRP_OK);
    EXPECT_EQ(wrp_test::countFrameLines(capture.take()), 1);
}

TEST(Correct, BeforeAnyInitialisation) {
    Handle h(16, 16);
    for (int32_t format : {1, 2, 3}) {
        // A handle that was never initialised holds zero sizes, which a zeroed image matches.
        // There are no entries to copy, so the null planes do no harm, and the frame line is still
        // printed.
        WRPImage empty{};
        empty.format = format;
        wrp_test::StdoutCapture capture;
        EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &empty, &empty), WRP_OK);
        EXPECT_EQ(wrp_test::countFrameLines(capture.take()), 1);
    }
    Frame frame(1, 2, 2);
    // A 2 x 2 frame differs from the stored zero sizes, so it is refused before any map entry is
    // needed.
    EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &frame.image, &frame.image),
              WRP_ERR_GEOMETRY_MISMATCH);
}

TEST(Correct, NegativeStridesReadBottomUpImages) {
    // A bottom-up source: planes start at the last row and strides are
    // negative. The output equals the one from the top-down copy of rows.
    Handle h(256, 256);
    Frame topDown(1, 120, 90);
    Frame bottomUp = topDown;
    const int32_t sy = topDown.image.strideY, suv = topDown.image.strideUV;
    // Row y moves to row 89 - y, so row 0 of the picture ends up last in memory. Reading from
    // topDown rather than in place keeps rows from being overwritten before they are moved.
    for (int32_t y = 0; y < 90; ++y)
        std::copy_n(&topDown.y[y * sy], 120, &bottomUp.y[(89 - y) * sy]);
    for (int32_t j = 0; j < 45; ++j) {
        std::copy_n(&topDown.u[j * suv], 60, &bottomUp.u[(44 - j) * suv]);
        std::copy_n(&topDown.v[j * suv], 60, &bottomUp.v[(44 - j) * suv]);
    }
    // The plane now starts at the last stored row, which holds picture row 0. With stride -sy,
    // picture row 89 lies 89 * sy bytes earlier, exactly at the start of the buffer.
    bottomUp.image.planeY = bottomUp.y.data() + 89 * sy;
    bottomUp.image.planeU = bottomUp.u.data() + 44 * suv;
    bottomUp.image.planeV = bottomUp.v.data() + 44 * suv;
    bottomUp.image.strideY = -sy;
    bottomUp.image.strideUV = -suv;

    Frame out1(1, 128, 32), out2(1, 128, 32);
    // Entries contain the source stride, so maps for a positive stride cannot serve a negative
    // one. Each direction therefore gets its own handle.
    Handle h2(256, 256);
    ASSERT_EQ(initFor(h, 0, topDown, out1), WRP_OK);
    ASSERT_EQ(initFor(h2, 0, bottomUp, out2), WRP_OK);
    wrp_test::StdoutCapture capture;
    ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &topDown.image, &out1.image), WRP_OK);
    ASSERT_EQ(WRP_ProcessCorrection(h2.get(), nullptr, &bottomUp.image, &out2.image), WRP_OK);
    capture.take();
    EXPECT_EQ(out1.y, out2.y);
    EXPECT_EQ(out1.u, out2.u);
    EXPECT_EQ(out1.v, out2.v);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// The frames above end against an inaccessible page: one byte past a plane
// faults, so an over-reading or over-writing copy fails this suite.
TEST(CorrectDeathTest, OneBytePastAPlaneFaults) {
    Frame frame(1, 33, 17);
    volatile const uint8_t* lastLuma = frame.image.planeY + frame.y.size() - 1;
    // Reading the last byte first shows that it is accessible, so the death on the next line comes
    // from the one byte beyond it. The volatile pointer keeps the compiler from dropping that
    // otherwise unused read.
    EXPECT_EQ(*lastLuma, frame.y[frame.y.size() - 1]);
    // The death test runs the statement in a child process, so the fault does not end the suite.
    EXPECT_DEATH((void)lastLuma[1], "");
    volatile uint8_t* afterU = frame.image.planeU + frame.u.size();
    EXPECT_DEATH(*afterU = 0, "");
}
#endif
