// The records' defaults, the default output size, the status texts, the version
// and the band split.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "camera_support.h"
#include "wrp.h"  // the mode numbers the camera library shares

// The default circle sits at half the width and half the height, and its radius is half the
// shorter side: 1920 x 1080 gives centre (960, 540) and radius 540. The expected halves are exact
// in binary, so plain equality is enough for them.
TEST(CameraRecords, DefaultLensIsACentredEquidistantCircleTouchingTheShorterSides) {
    WRPCLens lens;
    ASSERT_EQ(WRPC_DefaultLens(&lens, 1920, 1080), WRPC_OK);
    EXPECT_EQ(lens.projection, WRPC_LENS_EQUIDISTANT);
    EXPECT_EQ(lens.centerX, 960.0);
    EXPECT_EQ(lens.centerY, 540.0);
    EXPECT_EQ(lens.radius, 540.0);
    EXPECT_EQ(lens.fovDegrees, 180.0);
    // The Kannala-Brandt fields describe the same lens: theta_d = theta
    // reaches the radius at 90 degrees, in OpenCV's pixel centres.
    EXPECT_DOUBLE_EQ(lens.fx * 1.57079632679489661923, 540.0);
    // One focal length serves both axes because the default circle is round: 540 / (pi / 2), about
    // 343.77 pixels per radian.
    EXPECT_EQ(lens.fx, lens.fy);
    // centerX counts from the frame's edge while cx counts from the centre of the first pixel, so
    // cx is half a pixel less: 960 - 0.5 = 959.5.
    EXPECT_EQ(lens.cx, 959.5);
    EXPECT_EQ(lens.cy, 539.5);
    EXPECT_EQ(lens.skew, 0.0);
    for (double k : lens.k) EXPECT_EQ(k, 0.0);

    ASSERT_EQ(WRPC_DefaultLens(&lens, 1001, 1335), WRPC_OK);  // portrait, odd
    // Odd sides must keep their half pixel, so an integer division (1001 / 2 = 500) would fail
    // here. In portrait the width is the shorter side, which makes the radius equal to centerX.
    EXPECT_EQ(lens.centerX, 500.5);
    EXPECT_EQ(lens.radius, 500.5);
    EXPECT_EQ(WRPC_DefaultLens(nullptr, 10, 10), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DefaultLens(&lens, 0, 10), WRPC_ERR_SIZE);
}

TEST(CameraRecords, DefaultViewAndSampling) {
    WRPCView view;
    // Filling the record with a non-zero pattern first makes the zero checks below meaningful: a
    // field that WRPC_DefaultView forgot to write would show the pattern and not a lucky zero.
    std::memset(&view, 0xA5, sizeof view);
    ASSERT_EQ(WRPC_DefaultView(&view), WRPC_OK);
    EXPECT_EQ(view.kind, WRPC_VIEW_FLAT);
    EXPECT_EQ(view.mount, WRPC_MOUNT_FORWARD);
    EXPECT_EQ(view.yawDegrees, 0.0);
    EXPECT_EQ(view.pitchDegrees, 0.0);
    EXPECT_EQ(view.rollDegrees, 0.0);
    EXPECT_EQ(view.hfovDegrees, 90.0);
    // Zero is an accepted vertical field, not an error: the last test of the file configures the
    // lens views with it.
    EXPECT_EQ(view.vfovDegrees, 0.0);
    EXPECT_EQ(view.mode, 0);
    EXPECT_EQ(view.reserved, 0);

    WRPCSampling sampling;
    ASSERT_EQ(WRPC_DefaultSampling(&sampling), WRPC_OK);
    EXPECT_EQ(sampling.interpolation, WRPC_INTERP_NEAREST);
    EXPECT_EQ(sampling.fillY, 16);  // video-range black
    // 128 is neutral chroma, so together with fillY 16 the fill carries no tint.
    EXPECT_EQ(sampling.fillU, 128);
    EXPECT_EQ(sampling.fillV, 128);
    EXPECT_EQ(WRPC_DefaultView(nullptr), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DefaultSampling(nullptr), WRPC_ERR_NULL);
}

// The values the wrp library's -1 stand for, as plain values.
TEST(CameraRecords, DefaultModeViewHoldsTheModesDefaults) {
    WRPCView view;
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
        ASSERT_EQ(WRPC_DefaultModeView(&view, mode, 1279, 719), WRPC_OK);
        const bool radial = mode >= 9 && mode <= 11;
        EXPECT_EQ(view.kind, WRPC_VIEW_MODE);
        EXPECT_EQ(view.mode, mode);
        // The mode records use whole pixels: 1279 / 2 and 719 / 2 are rounded down to 639 and 359,
        // where the default lens would keep the halves. The radius is likewise half the shorter
        // side, rounded down.
        EXPECT_EQ(view.centerX, 639);
        EXPECT_EQ(view.centerY, 359);
        EXPECT_EQ(view.radius, 359);
        EXPECT_EQ(view.radialScalePercent, 20);
        // The zoom is the one default here that depends on the mode: 50 for modes 9 to 11 and 95
        // for the others.
        EXPECT_EQ(view.zoomPercent, radial ? 50 : 95);
        EXPECT_EQ(view.rotation, 0);
        EXPECT_EQ(view.viewXPercent, 40.0f);
        EXPECT_EQ(view.viewYPercent, 50.0f);
        EXPECT_EQ(view.tiltDegrees, 0.0f);
        EXPECT_EQ(view.panDegrees, 0.0f);
        EXPECT_EQ(view.hfovDegrees, 90.0);
    }
    // The literal 18 must stay outside the modes the loop above accepts. If WRP_MODE_COUNT grew
    // past 18, the loop would expect success for the same call that is refused here.
    EXPECT_EQ(WRPC_DefaultModeView(&view, 18, 64, 64), WRPC_ERR_VIEW);
    EXPECT_EQ(WRPC_DefaultModeView(&view, -1, 64, 64), WRPC_ERR_VIEW);
    EXPECT_EQ(WRPC_DefaultModeView(&view, 0, 64, -1), WRPC_ERR_SIZE);
    EXPECT_EQ(WRPC_DefaultModeView(nullptr, 0, 64, 64), WRPC_ERR_NULL);
}

TEST(CameraRecords, EveryStatusHasItsOwnNameAndASentence) {
    // A set drops duplicates, so the sizes checked after the loop reach the expected count only if
    // no two statuses share a name or a message.
    std::set<std::string> names, messages;
    // The statuses form one run without gaps, from WRPC_ERR_NO_CIRCLE up to WRPC_OK. A status
    // added below WRPC_ERR_NO_CIRCLE needs a new loop start and new counts after the loop.
    for (int32_t status = WRPC_ERR_NO_CIRCLE; status <= WRPC_OK; ++status) {
        const std::string name = WRPC_StatusName(status);
        const std::string message = WRPC_StatusMessage(status);
        // rfind with position 0 can match only at the start, so it returns 0 exactly when the name
        // has the prefix. A gap in the numbering would yield "unknown status" and fail here.
        EXPECT_EQ(name.rfind(status == WRPC_OK ? "WRPC_OK" : "WRPC_ERR_", 0), 0u) << status;
        EXPECT_EQ(message.back(), '.') << name;
        names.insert(name);
        messages.insert(message);
    }
    EXPECT_EQ(names.size(), 23u);
    EXPECT_EQ(messages.size(), 23u);
    EXPECT_STREQ(WRPC_StatusName(WRPC_ERR_VIEW), "WRPC_ERR_VIEW");
    EXPECT_STREQ(WRPC_StatusName(WRPC_ERR_SAMPLING), "WRPC_ERR_SAMPLING");
    EXPECT_STREQ(WRPC_StatusName(-1000), "unknown status");
    EXPECT_STREQ(WRPC_StatusName(1), "unknown status");
}

TEST(CameraRecords, VersionNumberAndStringAgree) {
    const uint32_t v = WRPC_Version();
    // The number packs three parts, the last two in 8 bits each: 0x010203 would read "1.2.3". A
    // part above 255 would spill into its neighbour.
    const std::string text = std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
                             std::to_string(v & 0xFF);
    EXPECT_EQ(text, WRPC_VersionString());
}

// Every split covers the rows once, in order, with even starts, and every
// band but the last has an even height; the sizes differ by one pair at most.
TEST(CameraRecords, BandRowsSplitAFrameIntoEvenBands) {
    // The heights include an empty frame, odd frames and frames with fewer row pairs than bands,
    // where some bands must come out empty.
    for (int32_t height : {0, 1, 2, 5, 6, 7, 1080, 2161})
        for (int32_t bands : {1, 2, 3, 4, 7, 16}) {
            // Starting next at 0 forces the first band to begin at row 0, and the extreme start
            // values let the first band set both smallest and largest.
            int32_t next = 0, smallest = INT32_MAX, largest = 0;
            for (int32_t band = 0; band < bands; ++band) {
                int32_t first = -1, count = -1;
                ASSERT_EQ(WRPC_BandRows(height, bands, band, &first, &count), WRPC_OK);
                EXPECT_EQ(first, next) << height << " rows, band " << band << "/" << bands;
                EXPECT_EQ(first % 2, 0);
                // Only a band that ends the frame may be odd, since a band after it would start on
                // an odd row. With the size limit below, 5 rows in 2 bands must split as 2 and 3:
                // 4 and 1 would differ by 3.
                if (first + count != height) {
                    EXPECT_EQ(count % 2, 0);
                }
                // Empty bands must pass this check as well, so a caller with more bands than row
                // pairs needs no special case.
                EXPECT_EQ(wrp::camera::checkRows(first, count, height), WRPC_OK);
                next = first + count;
                smallest = std::min(smallest, count);
                largest = std::max(largest, count);
            }
            // Each band started where the one before it ended, so finishing at the height proves
            // that no row is missed or covered twice.
            EXPECT_EQ(next, height);
            EXPECT_LE(largest - smallest, 2);
        }
    int32_t first, count;
    // The band index counts from 0, so index 2 of 2 bands is already outside. A height of 0 is a
    // valid frame above, but a negative one is refused.
    EXPECT_EQ(WRPC_BandRows(10, 0, 0, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(10, 2, 2, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(-1, 2, 0, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(10, 2, 0, nullptr, &count), WRPC_ERR_NULL);
}

namespace {

// The kind is stored unchecked on top of the default view, so the refusal test can also build
// views of unknown kinds.
WRPCView viewOfKind(int32_t kind) {
    WRPCView view;
    WRPC_DefaultView(&view);
    view.kind = kind;
    return view;
}

// Only the kind and the mode are set here, which is enough for asking the default output size. The
// last test, which configures its mode views, fills them with WRPC_DefaultModeView instead.
WRPCView modeView(int32_t mode) {
    WRPCView view = viewOfKind(WRPC_VIEW_MODE);
    view.mode = mode;
    return view;
}

}  // namespace

// Panoramas unroll the circle (side = the shorter source side), every other
// view keeps the source's size; each side even and at least 2.
TEST(CameraRecords, DefaultOutputSizeFollowsTheView) {
    struct Case {
        WRPCView view;
        int32_t srcWidth, srcHeight;
        int32_t width, height;
    };
    // With side the shorter source side, a panorama is 2 x side by side / 2 and a double panorama
    // 1.5 x side by 0.75 x side, each rounded down to even but not below 2. Side 719 gives 1078.5
    // by 539.25, hence 1078 x 538. The huge sides end at 2147483646, the largest even int32: 1.5 x
    // 1431655765 is 2147483647.5, so the steps on the way must not overflow either.
    const Case cases[] = {
        {modeView(WRP_MODE_PANORAMA), 1920, 1080, 2160, 540},
        {modeView(WRP_MODE_PANORAMA_ALT), 1080, 1920, 2160, 540},
        {modeView(WRP_MODE_PANORAMA_REVERSED), 1279, 719, 1438, 358},
        {modeView(WRP_MODE_PANORAMA), 1, 1, 2, 2},
        {modeView(WRP_MODE_PANORAMA), 1073741823, 1073741823, 2147483646, 536870910},
        {modeView(WRP_MODE_DOUBLE_PANORAMA), 1920, 1080, 1620, 810},
        {modeView(WRP_MODE_DOUBLE_PANORAMA_ALT), 3, 3, 4, 2},
        {modeView(WRP_MODE_DOUBLE_PANORAMA_REVERSED), 1279, 719, 1078, 538},
        {modeView(WRP_MODE_DOUBLE_PANORAMA), INT32_MAX, 1431655765, 2147483646, 1073741822},
        {modeView(WRP_MODE_ROW_CHORD), 1279, 719, 1278, 718},
        {modeView(WRP_MODE_RADIAL_ALT2), 640, 480, 640, 480},
        {modeView(WRP_MODE_VIEW_POINT_PAN_TILT), 1920, 1080, 1920, 1080},
        {modeView(WRP_MODE_VIEW_ANGLE_INWARD), 1, 1, 2, 2},
        {viewOfKind(WRPC_VIEW_FLAT), 1279, 719, 1278, 718},
        {viewOfKind(WRPC_VIEW_EQUIRECT), 3840, 2160, 3840, 2160},
        {viewOfKind(WRPC_VIEW_CYLINDRICAL), 1001, 1335, 1000, 1334},
        {viewOfKind(WRPC_VIEW_FLAT), INT32_MAX, 1, 2147483646, 2},
    };
    for (const Case& c : cases) {
        int32_t width = -1, height = -1;
        ASSERT_EQ(WRPC_DefaultOutputSize(&c.view, c.srcWidth, c.srcHeight, &width, &height), WRPC_OK)
            << "kind " << c.view.kind << " mode " << c.view.mode;
        EXPECT_EQ(width, c.width) << "kind " << c.view.kind << " mode " << c.view.mode << ", "
                                  << c.srcWidth << "x" << c.srcHeight;
        EXPECT_EQ(height, c.height) << "kind " << c.view.kind << " mode " << c.view.mode << ", "
                                    << c.srcWidth << "x" << c.srcHeight;
    }
}

// Refusals leave the outputs as they were; a view that is not a mode view
// ignores its mode field.
TEST(CameraRecords, DefaultOutputSizeRefusals) {
    struct Case {
        WRPCView view;
        int32_t srcWidth, srcHeight;
        int32_t status;
    };
    WRPCView flatWithStrayMode = viewOfKind(WRPC_VIEW_FLAT);
    flatWithStrayMode.mode = 99;
    // The kind numbers are not one unbroken run: the values right after WRPC_VIEW_CYLINDRICAL and
    // right after WRPC_VIEW_MODE are both unknown, so a check of the lowest and highest kind alone
    // would let one through.
    const Case cases[] = {
        {modeView(WRP_MODE_COUNT), 64, 64, WRPC_ERR_VIEW},
        {modeView(-1), 64, 64, WRPC_ERR_VIEW},
        {viewOfKind(WRPC_VIEW_MODE + 1), 64, 64, WRPC_ERR_VIEW},
        {viewOfKind(WRPC_VIEW_CYLINDRICAL + 1), 64, 64, WRPC_ERR_VIEW},
        {viewOfKind(-1), 64, 64, WRPC_ERR_VIEW},
        {viewOfKind(WRPC_VIEW_FLAT), 0, 64, WRPC_ERR_SIZE},
        {modeView(WRP_MODE_PANORAMA), 64, -1, WRPC_ERR_SIZE},
        // 2 * 2^30 does not fit int32.
        {modeView(WRP_MODE_PANORAMA), 1073741824, 1073741824, WRPC_ERR_SIZE},
        {flatWithStrayMode, 64, 48, WRPC_OK},
    };
    for (const Case& c : cases) {
        // No size can be -7, so any write during a refusal shows up below.
        int32_t width = -7, height = -7;
        EXPECT_EQ(WRPC_DefaultOutputSize(&c.view, c.srcWidth, c.srcHeight, &width, &height), c.status)
            << "kind " << c.view.kind << " mode " << c.view.mode << ", " << c.srcWidth << "x"
            << c.srcHeight;
        // The accepted case, the flat view with a stray mode, writes real sizes and is therefore
        // left out of this check.
        if (c.status != WRPC_OK) {
            EXPECT_EQ(width, -7);
            EXPECT_EQ(height, -7);
        }
    }
    const WRPCView view = viewOfKind(WRPC_VIEW_FLAT);
    int32_t width, height;
    EXPECT_EQ(WRPC_DefaultOutputSize(nullptr, 64, 64, &width, &height), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DefaultOutputSize(&view, 64, 64, nullptr, &height), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DefaultOutputSize(&view, 64, 64, &width, nullptr), WRPC_ERR_NULL);
}

// The size a view picks is one it can be configured at, in every format.
TEST(CameraRecords, EveryViewConfiguresAtItsDefaultOutputSize) {
    // Both sides are odd, so the sizes picked really are rounded: a flat view gets 160 x 96 and a
    // panorama 194 x 48.
    const int32_t srcWidth = 161, srcHeight = 97;
    std::vector<WRPCView> views;
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
        views.emplace_back();
        WRPC_DefaultModeView(&views.back(), mode, srcWidth, srcHeight);
    }
    for (int32_t kind : {WRPC_VIEW_FLAT, WRPC_VIEW_EQUIRECT, WRPC_VIEW_CYLINDRICAL})
        views.push_back(viewOfKind(kind));
    // I420 has separate U and V planes and NV21 interleaves them, so both chroma layouts are
    // configured at each size.
    for (const WRPCView& view : views)
        for (int32_t format : {WRPC_FORMAT_I420, WRPC_FORMAT_NV21}) {
            int32_t width = 0, height = 0;
            ASSERT_EQ(WRPC_DefaultOutputSize(&view, srcWidth, srcHeight, &width, &height), WRPC_OK);
            camera_test::Request request(format, srcWidth, srcHeight, width, height);
            request.view = view;
            // The handle's capacity is exactly the chosen size, so an output that just fills the
            // capacity must be accepted too.
            const camera_test::Handle handle(width, height);
            EXPECT_EQ(request.configure(handle.get()), WRPC_OK)
                << "kind " << view.kind << " mode " << view.mode << " at " << width << "x" << height;
        }
}
