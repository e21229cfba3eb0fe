// What the library refuses, and what it keeps: outputs beyond the capacity,
// offsets beyond int32, frames of the other chroma layout, null planes, and
// refusals that leave the handle exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "frames.h"
#include "support.h"

using wrp_test::defaultInfo;
using wrp_test::Frame;
using wrp_test::Handle;

namespace {

// The context and the whole room of both maps, byte for byte.
std::vector<uint8_t> snapshot(const Handle& h) {
    // The bytes are copied out, so a snapshot stays as it was while the handle goes on being used.
    const WRPMemBlock& block = h.get()->blocks[0];
    const auto* bytes = static_cast<const uint8_t*>(block.base);
    return std::vector<uint8_t>(bytes, bytes + block.size);
}

}  // namespace

TEST(Refusals, MapsStartAtZero) {
    Handle h(37, 29);
    const wrp::CorrectionContext& c = h.context();
    // An entry is an int32, hence the division by 4. The same count bounds both loops' maps, and
    // no initialisation has run, so the zeros come from creating the handle.
    const int64_t entries = wrp::mapBytesForCapacity(37, 29) / 4;
    for (int64_t i = 0; i < entries; ++i) {
        ASSERT_EQ(c.lumaMap[i], 0);
        ASSERT_EQ(c.chromaMap[i], 0);
    }
}

TEST(Refusals, OutputBeyondCapacityIsRefused) {
    const struct {
        int32_t dstW, dstH, status;
    } cases[] = {
        {100, 100, WRP_OK},
        {10000, 1, WRP_OK},  // only the number of entries counts
        {101, 100, WRP_ERR_OUTPUT_EXCEEDS_CAPACITY},
        {65536, 65536, WRP_ERR_OUTPUT_EXCEEDS_CAPACITY},  // 2^32 wraps to 0 in int32
    };
    // Capacity is 100 * 100 = 10000 entries, so 10000 x 1 just fits and 101 x 100 = 10100 does
    // not. A new handle per case keeps one result from influencing the next.
    for (const auto& c : cases) {
        Handle h(100, 100);
        EXPECT_EQ(h.init(0, defaultInfo(200, 200, c.dstW, c.dstH)), c.status)
            << c.dstW << " x " << c.dstH;
    }
}

TEST(Refusals, OffsetsMustFitInt32) {
    const int32_t kMax = 2147483647;
    // With 1000 columns and 3 rows the largest luma offset is 999 + 2 * strideY. A stride of (kMax
    // - 999) / 2 = 1073741324 makes that exactly 2147483647, and one more overshoots by 2. With a
    // negative stride the extreme is the start of the last row: 2 * -(2^30) is exactly INT32_MIN.
    const struct {
        const char* name;
        // Five source rows give three chroma rows, so strideUV counts twice. Planar rows end at
        // column 499: 499 + 2 * 1073741325 = 2147483149 fits, while 499 + 2 * 1073741575 =
        // 2147483649 does not. Semi-planar rows are about twice as long, so a smaller stride
        // already fails. That case adds 2 rather than 1 to keep the stride even, since an odd one
        // is a format error for format 3.
        int32_t format, srcW, srcH, strideY, strideUV, status;
    } cases[] = {
        {"largest luma offset fits", 1, 1000, 3, (kMax - 999) / 2, 500, WRP_OK},
        {"luma offset one past", 1, 1000, 3, (kMax - 999) / 2 + 1, 500, WRP_ERR_OFFSET_RANGE},
        {"negative stride reaching INT32_MIN", 1, 1000, 3, -(1 << 30), 500, WRP_OK},
        {"negative stride below INT32_MIN", 1, 1000, 3, -(1 << 30) - 1, 500, WRP_ERR_OFFSET_RANGE},
        {"planar chroma fits", 1, 1000, 5, 1000, (kMax - 999) / 2 + 1, WRP_OK},
        {"semi-planar chroma does not", 3, 1000, 5, 1000, (kMax - 999) / 2 + 2, WRP_ERR_OFFSET_RANGE},
        {"planar chroma one past", 2, 1000, 5, 1000, (kMax - 499) / 2 + 1, WRP_ERR_OFFSET_RANGE},
        {"empty source stores only offset 0", 1, 0, 3, kMax, kMax, WRP_OK},
    };
    for (const auto& c : cases) {
        Handle h(8, 8);
        WRPCorrectionInfo info = defaultInfo(c.srcW, c.srcH, 8, 8, c.format);
        info.src.strideY = c.strideY;
        info.src.strideUV = c.strideUV;
        EXPECT_EQ(h.init(0, info), c.status) << c.name;
    }
}

// Sources at the ends of int32, in every mode and format, with default
// parameters and with each at INT32_MAX: initialisation either refuses with
// a documented status or builds maps whose entries lie in the source, with
// no overflow on the way (the sanitizer leg runs this too).
TEST(Refusals, ExtremeSizesAreRefusedOrMappedWithinTheSource) {
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // Each size pairs a huge side with strides that keep the last luma offset within int32. For
    // kMax x 2 with stride 1 it is 2147483646 + 1, exactly INT32_MAX.
    const struct {
        int32_t srcW, srcH, strideY, strideUV;
    } sizes[] = {{kMax, 1, kMax, kMax}, {1, kMax, 1, 0}, {kMax, 2, 1, 2}, {2, kMax, 0, 0},
                 {kMax, kMax, 0, 0}};
    for (const auto& size : sizes) {
        for (int32_t format = 1; format <= 3; ++format) {
            for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
                for (const bool extremeParameters : {false, true}) {
                    Handle h(16, 16);
                    WRPCorrectionInfo info = defaultInfo(size.srcW, size.srcH, 16, 16, format);
                    info.src.strideY = size.strideY;
                    info.src.strideUV = info.src.strideV = size.strideUV;
                    if (extremeParameters) {
                        // Adding any two of these in int32 would overflow, which is what the
                        // sanitizer run would report.
                        info.centerX = info.centerY = info.radius = kMax;
                        info.radialScalePercent = info.zoomPercent = info.rotation = kMax;
                    }
                    const int32_t status = h.init(mode, info);
                    const std::string what = std::to_string(size.srcW) + " x " + std::to_string(size.srcH) +
                                             ", format " + std::to_string(format) + ", mode " +
                                             std::to_string(mode);
                    // Which status comes back is left open, but a mode or capacity error would
                    // fail: the modes are in range and 16 x 16 fills the handle exactly.
                    // WRP_ERR_FORMAT is allowed because kMax is odd, which format 3 does not
                    // accept as a chroma stride.
                    ASSERT_TRUE(status == WRP_OK || status == WRP_ERR_OFFSET_RANGE ||
                                status == WRP_ERR_INVALID_VIEW || status == WRP_ERR_FORMAT)
                        << what << ": " << status;
                    if (status != WRP_OK) continue;
                    // The strides are not negative: the plane's offsets run from 0 to its last byte's.
                    const int64_t last = int64_t{size.srcW} - 1 + (int64_t{size.srcH} - 1) * size.strideY;
                    for (const int32_t entry : h.lumaMap())
                        ASSERT_TRUE(entry >= 0 && entry <= last) << what << ": entry " << entry;
                }
            }
        }
    }
}

// Format 3 reads each pair from its entry rounded down to an even offset,
// which is the pair's start only when the source's chroma rows start at
// even offsets too.
TEST(Refusals, SemiPlanarSourceNeedsAnEvenChromaStride) {
    // The negative odd stride is a case of its own because in C++ -1001 % 2 is -1, not 1, so a
    // parity test comparing with 1 would miss it. Formats 1 and 2 take odd strides.
    const struct {
        int32_t format, strideUV, status;
    } cases[] = {
        {3, 1000, WRP_OK},         {3, -1000, WRP_OK},         {3, 1001, WRP_ERR_FORMAT},
        {3, -1001, WRP_ERR_FORMAT}, {1, 501, WRP_OK},          {2, -501, WRP_OK},
    };
    for (const auto& c : cases) {
        Handle h(8, 8);
        WRPCorrectionInfo info = defaultInfo(1000, 9, 8, 8, c.format);
        info.src.strideUV = c.strideUV;
        EXPECT_EQ(h.init(0, info), c.status) << "format " << c.format << " stride " << c.strideUV;
    }
}

TEST(Refusals, FramesMustMatchTheMapsLayout) {
    // Only the chroma layout has to agree: formats 1 and 2 are both planar and can be exchanged,
    // while 3 fits only itself.
    const struct {
        int32_t initFormat, frameFormat, status;
    } cases[] = {
        {1, 1, WRP_OK}, {1, 2, WRP_OK}, {2, 1, WRP_OK},
        {1, 3, WRP_ERR_FORMAT}, {2, 3, WRP_ERR_FORMAT}, {3, 1, WRP_ERR_FORMAT}, {3, 2, WRP_ERR_FORMAT},
        {3, 3, WRP_OK},
    };
    for (const auto& c : cases) {
        Handle h(64, 64);
        Frame src(c.frameFormat, 80, 60, 3, 6), dst(c.frameFormat, 64, 16);
        WRPCorrectionInfo info = defaultInfo(80, 60, 64, 16, c.initFormat);
        // Map entries are byte offsets that already include the source strides, so the record must
        // carry those of the frame that will be read. The layout is then the only thing that can
        // mismatch.
        info.src.strideY = src.image.strideY;
        info.src.strideUV = src.image.strideUV;
        ASSERT_EQ(h.init(0, info), WRP_OK);
        wrp_test::StdoutCapture capture;
        EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst.image), c.status)
            << "maps for format " << c.initFormat << ", frame format " << c.frameFormat;
        // A processed frame prints one line and a refused one prints none, so the output also
        // shows whether the call got as far as finishing a frame.
        EXPECT_EQ(wrp_test::countFrameLines(capture.take()), c.status == WRP_OK ? 1 : 0);
    }
}

TEST(Refusals, RefusedInitialisationChangesNothing) {
    Handle h(300, 100);
    Frame src(1, 400, 300);
    WRPCorrectionInfo good = defaultInfo(400, 300, 256, 64, 1);
    good.src.strideY = src.image.strideY;
    good.src.strideUV = src.image.strideUV;
    ASSERT_EQ(h.init(0, good), WRP_OK);
    // Taken after a successful initialisation, so there is a real geometry and filled maps for a
    // refusal to damage.
    const std::vector<uint8_t> before = snapshot(h);

    WRPCorrectionInfo badFormat = defaultInfo(500, 500, 128, 32, 4);
    WRPCorrectionInfo noFormat = defaultInfo(500, 500, 128, 32, 0);
    // 301 * 100 = 30100 entries against a capacity of 300 * 100 = 30000. The other bad records
    // fit, so capacity cannot be what refuses them.
    WRPCorrectionInfo tooLarge = defaultInfo(500, 500, 301, 100, 3);
    WRPCorrectionInfo offsets = defaultInfo(1000, 3, 64, 16, 1);
    // The last of the three rows starts at 2 * 2^30 = 2^31, already one past INT32_MAX.
    offsets.src.strideY = 1 << 30;
    WRPCorrectionInfo chromaOffsets = defaultInfo(1000, 5, 64, 16, 3);
    // The third chroma row starts at -2^31 - 4, below INT32_MIN. The stride is even, so the record
    // is not refused for its format instead.
    chromaOffsets.src.strideUV = -(1 << 30) - 2;
    WRPCorrectionInfo farView = defaultInfo(500, 500, 128, 32, 1);
    farView.viewXPercent = 98.0f;  // 0.48000002 from the centre
    // Every ordered comparison with NaN is false, so a limit check of the form "distance > limit"
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // These copies inherit the view x of 98, which is refused by itself. The ones testing another
    // field therefore set viewXPercent back to -1, the default, so that only the NaN or infinity
    // can cause the refusal.
    WRPCorrectionInfo nanViewX = farView, nanViewY = farView, infTilt = farView, nanPan = farView;
    nanViewX.viewXPercent = nan;
    nanViewY.viewXPercent = -1.0f;
    nanViewY.viewYPercent = nan;
    infTilt.viewXPercent = -1.0f;
    infTilt.tiltDegrees = -inf;
    nanPan.viewXPercent = -1.0f;
    nanPan.panDegrees = nan;
    const struct {
        const char* name;
        int32_t mode;
        // A pointer, so that the last case can pass no record at all.
        const WRPCorrectionInfo* info;
        int32_t status;
    } refusals[] = {
        {"mode", 18, &good, WRP_ERR_MODE},
        {"negative mode", -1, &good, WRP_ERR_MODE},
        {"format", 5, &badFormat, WRP_ERR_FORMAT},
        {"format 0", 0, &noFormat, WRP_ERR_FORMAT},
        {"capacity", 3, &tooLarge, WRP_ERR_OUTPUT_EXCEEDS_CAPACITY},
        {"offsets", 2, &offsets, WRP_ERR_OFFSET_RANGE},
        {"chroma offsets", 4, &chromaOffsets, WRP_ERR_OFFSET_RANGE},
        {"view", 13, &farView, WRP_ERR_INVALID_VIEW},
        {"NaN view x, mode 12", 12, &nanViewX, WRP_ERR_INVALID_VIEW},
        {"NaN view x, mode 13", 13, &nanViewX, WRP_ERR_INVALID_VIEW},
        {"NaN view y, mode 14", 14, &nanViewY, WRP_ERR_INVALID_VIEW},
        {"NaN view y, mode 12", 12, &nanViewY, WRP_ERR_INVALID_VIEW},
        {"infinite tilt", 15, &infTilt, WRP_ERR_INVALID_VIEW},
        {"NaN pan", 17, &nanPan, WRP_ERR_INVALID_VIEW},
        {"no record", 0, nullptr, WRP_ERR_NULL},
    };

    // What frames of the previous geometry give: through a fresh handle.
    Handle fresh(300, 100);
    // This handle never sees a refusal, which makes its frame an independent reference for the
    // loop below.
    ASSERT_EQ(fresh.init(0, good), WRP_OK);
    Frame expected(1, 256, 64);
    {
        wrp_test::StdoutCapture quiet;
        ASSERT_EQ(WRP_ProcessCorrection(fresh.get(), nullptr, &src.image, &expected.image), WRP_OK);
    }
    for (const auto& r : refusals) {
        // The same handle goes through all refusals in turn, so their effects would add up. It is
        // compared with the one snapshot each time, which also requires the frames processed in
        // between to leave the block unchanged.
        EXPECT_EQ(WRP_InitialCorrectionInfo(h.get(), r.mode, r.info), r.status) << r.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of both byte
        // vectors.
        EXPECT_TRUE(snapshot(h) == before) << r.name << ": the handle changed";

        // Frames of the previous geometry still come out exactly as before.
        Frame out(1, 256, 64);
        wrp_test::StdoutCapture capture;
        ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &out.image), WRP_OK) << r.name;
        EXPECT_EQ(wrp_test::countFrameLines(capture.take()), 1) << r.name;
        EXPECT_EQ(out.y, expected.y) << r.name;
        EXPECT_EQ(out.u, expected.u) << r.name;
        EXPECT_EQ(out.v, expected.v) << r.name;
    }
}

// A frame may leave null only the planes its copy never touches; any other
// null plane is refused before a byte is written.
TEST(Refusals, NullPlanesAFrameTouchesAreRefused) {
    // The order must match the planes array below, which is indexed with these values.
    enum Plane { SrcY, SrcU, SrcV, DstY, DstU, DstV };
    const struct {
        int32_t format, dstW, dstH;
        Plane plane;
        int32_t status;
    } cases[] = {
        {1, 64, 16, SrcY, WRP_ERR_NULL}, {1, 64, 16, SrcU, WRP_ERR_NULL}, {2, 64, 16, SrcV, WRP_ERR_NULL},
        {1, 64, 16, DstY, WRP_ERR_NULL}, {2, 64, 16, DstU, WRP_ERR_NULL}, {1, 64, 16, DstV, WRP_ERR_NULL},
        {3, 64, 16, SrcU, WRP_ERR_NULL}, {3, 64, 16, DstU, WRP_ERR_NULL}, {3, 64, 16, DstY, WRP_ERR_NULL},
        {3, 64, 16, SrcV, WRP_OK},       {3, 64, 16, DstV, WRP_OK},        // format 3 has no V plane
        {1, 64, 1, SrcU, WRP_OK},        {1, 1, 16, DstV, WRP_OK},         // no whole 2x2 block
        {1, 64, 1, SrcY, WRP_ERR_NULL},  {1, 0, 16, SrcY, WRP_OK},         // an empty output reads nothing
    };
    for (const auto& c : cases) {
        Handle h(64, 64);
        Frame src(c.format, 80, 60), dst(c.format, c.dstW, c.dstH);
        WRPCorrectionInfo info = defaultInfo(80, 60, c.dstW, c.dstH, c.format);
        info.src.strideY = src.image.strideY;
        info.src.strideUV = src.image.strideUV;
        ASSERT_EQ(h.init(6, info), WRP_OK);
        uint8_t** planes[] = {&src.image.planeY, &src.image.planeU, &src.image.planeV,
                              &dst.image.planeY, &dst.image.planeU, &dst.image.planeV};
        *planes[c.plane] = nullptr;
        // Copies of the destination bytes themselves, independent of the plane pointer just
        // cleared, so a refused frame can be checked even in the plane it lacked.
        const wrp_test::PageEndBytes y = dst.y, u = dst.u, v = dst.v;
        wrp_test::StdoutCapture capture;
        EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst.image), c.status)
            << "format " << c.format << ", " << c.dstW << " x " << c.dstH << ", plane " << c.plane;
        EXPECT_EQ(wrp_test::countFrameLines(capture.take()), c.status == WRP_OK ? 1 : 0);
        // Only refused frames must leave the destination alone; accepted ones are expected to
        // write to it.
        if (c.status != WRP_OK) {
            EXPECT_EQ(dst.y, y);
            EXPECT_EQ(dst.u, u);
            EXPECT_EQ(dst.v, v);
        }
    }
}
