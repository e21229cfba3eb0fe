// The records' defaults, the status texts, the version and the band split.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "camera_support.h"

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
    EXPECT_EQ(lens.fx, lens.fy);
    EXPECT_EQ(lens.cx, 959.5);
    EXPECT_EQ(lens.cy, 539.5);
    EXPECT_EQ(lens.skew, 0.0);
    for (double k : lens.k) EXPECT_EQ(k, 0.0);

    ASSERT_EQ(WRPC_DefaultLens(&lens, 1001, 1335), WRPC_OK);  // portrait, odd
    EXPECT_EQ(lens.centerX, 500.5);
    EXPECT_EQ(lens.radius, 500.5);
    EXPECT_EQ(WRPC_DefaultLens(nullptr, 10, 10), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DefaultLens(&lens, 0, 10), WRPC_ERR_SIZE);
}

TEST(CameraRecords, DefaultViewAndSampling) {
    WRPCView view;
    std::memset(&view, 0xA5, sizeof view);
    ASSERT_EQ(WRPC_DefaultView(&view), WRPC_OK);
    EXPECT_EQ(view.kind, WRPC_VIEW_FLAT);
    EXPECT_EQ(view.mount, WRPC_MOUNT_FORWARD);
    EXPECT_EQ(view.yawDegrees, 0.0);
    EXPECT_EQ(view.pitchDegrees, 0.0);
    EXPECT_EQ(view.rollDegrees, 0.0);
    EXPECT_EQ(view.hfovDegrees, 90.0);
    EXPECT_EQ(view.vfovDegrees, 0.0);
    EXPECT_EQ(view.mode, 0);
    EXPECT_EQ(view.reserved, 0);

    WRPCSampling sampling;
    ASSERT_EQ(WRPC_DefaultSampling(&sampling), WRPC_OK);
    EXPECT_EQ(sampling.interpolation, WRPC_INTERP_NEAREST);
    EXPECT_EQ(sampling.fillY, 16);  // video-range black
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
        EXPECT_EQ(view.centerX, 639);
        EXPECT_EQ(view.centerY, 359);
        EXPECT_EQ(view.radius, 359);
        EXPECT_EQ(view.radialScalePercent, 20);
        EXPECT_EQ(view.zoomPercent, radial ? 50 : 95);
        EXPECT_EQ(view.rotation, 0);
        EXPECT_EQ(view.viewXPercent, 40.0f);
        EXPECT_EQ(view.viewYPercent, 50.0f);
        EXPECT_EQ(view.tiltDegrees, 0.0f);
        EXPECT_EQ(view.panDegrees, 0.0f);
        EXPECT_EQ(view.hfovDegrees, 90.0);
    }
    EXPECT_EQ(WRPC_DefaultModeView(&view, 18, 64, 64), WRPC_ERR_VIEW);
    EXPECT_EQ(WRPC_DefaultModeView(&view, -1, 64, 64), WRPC_ERR_VIEW);
    EXPECT_EQ(WRPC_DefaultModeView(&view, 0, 64, -1), WRPC_ERR_SIZE);
    EXPECT_EQ(WRPC_DefaultModeView(nullptr, 0, 64, 64), WRPC_ERR_NULL);
}

TEST(CameraRecords, EveryStatusHasItsOwnNameAndASentence) {
    std::set<std::string> names, messages;
    for (int32_t status = WRPC_ERR_ELEVATION; status <= WRPC_OK; ++status) {
        const std::string name = WRPC_StatusName(status);
        const std::string message = WRPC_StatusMessage(status);
        EXPECT_EQ(name.rfind(status == WRPC_OK ? "WRPC_OK" : "WRPC_ERR_", 0), 0u) << status;
        EXPECT_EQ(message.back(), '.') << name;
        names.insert(name);
        messages.insert(message);
    }
    EXPECT_EQ(names.size(), 22u);
    EXPECT_EQ(messages.size(), 22u);
    EXPECT_STREQ(WRPC_StatusName(WRPC_ERR_VIEW), "WRPC_ERR_VIEW");
    EXPECT_STREQ(WRPC_StatusName(WRPC_ERR_SAMPLING), "WRPC_ERR_SAMPLING");
    EXPECT_STREQ(WRPC_StatusName(-1000), "unknown status");
    EXPECT_STREQ(WRPC_StatusName(1), "unknown status");
}

TEST(CameraRecords, VersionNumberAndStringAgree) {
    const uint32_t v = WRPC_Version();
    const std::string text = std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
                             std::to_string(v & 0xFF);
    EXPECT_EQ(text, WRPC_VersionString());
}

// Every split covers the rows once, in order, with even starts, and every
// band but the last has an even height; the sizes differ by one pair at most.
TEST(CameraRecords, BandRowsSplitAFrameIntoEvenBands) {
    for (int32_t height : {0, 1, 2, 5, 6, 7, 1080, 2161})
        for (int32_t bands : {1, 2, 3, 4, 7, 16}) {
            int32_t next = 0, smallest = INT32_MAX, largest = 0;
            for (int32_t band = 0; band < bands; ++band) {
                int32_t first = -1, count = -1;
                ASSERT_EQ(WRPC_BandRows(height, bands, band, &first, &count), WRPC_OK);
                EXPECT_EQ(first, next) << height << " rows, band " << band << "/" << bands;
                EXPECT_EQ(first % 2, 0);
                if (first + count != height) {
                    EXPECT_EQ(count % 2, 0);
                }
                EXPECT_EQ(wrp::camera::checkRows(first, count, height), WRPC_OK);
                next = first + count;
                smallest = std::min(smallest, count);
                largest = std::max(largest, count);
            }
            EXPECT_EQ(next, height);
            EXPECT_LE(largest - smallest, 2);
        }
    int32_t first, count;
    EXPECT_EQ(WRPC_BandRows(10, 0, 0, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(10, 2, 2, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(-1, 2, 0, &first, &count), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BandRows(10, 2, 0, nullptr, &count), WRPC_ERR_NULL);
}
