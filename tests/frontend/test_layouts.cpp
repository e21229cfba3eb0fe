// Named layouts, explicit lists of views and tours (src/frontend/layouts.c).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "wrp_frontend.h"

namespace {

// Tests of three ways to obtain views: a named layout expanded over an output size, a text list
// parsed into views, and a tour sampled at a time. The first two share the base view built here,
// whose mount, yaw and pitch are set away from zero so that inherited values show up in the
// results. Layout results also go through a real handle, while parsed lists and tour views are
// compared with literal expectations. Each test ends with input that must be refused with a
// particular status.
WRPCView firstView() {
    WRPCView v;
    WRPC_DefaultView(&v);
    v.mount = WRPC_MOUNT_CEILING;
    v.yawDegrees = 150;
    v.pitchDegrees = -40;
    return v;
}

}  // namespace

TEST(Layouts, NamedLayoutsTileTheOutputAndConfigure) {
    struct Case {
        int32_t layout, views;
        // Steps past a layout's view count stay zero and are never read. In 1+3 the first two
        // views share the first view's yaw, and the rest turn by 120 degrees.
        double yawSteps[4];  // from the first view's yaw
    };
    const Case cases[] = {{WRPF_LAYOUT_2X2, 4, {0, 90, 180, 270}},
                          {WRPF_LAYOUT_1X2, 2, {0, 180}},
                          {WRPF_LAYOUT_2X1, 2, {0, 180}},
                          {WRPF_LAYOUT_1_PLUS_3, 4, {0, 0, 120, 240}},
                          {WRPF_LAYOUT_DOUBLE_PANORAMA, 2, {0, 180}}};
    WRPCHandle* handle = nullptr;
    ASSERT_EQ(WRPC_Create(1280, 720, &handle), WRPC_OK);
    // The odd size catches lost remainders: four tiles of 320 x 181 would cover 231680 of the
    // 232683 pixels of 641 x 363, so some tiles must be larger.
    for (const Case& c : cases)
        for (const auto& size : {std::pair<int32_t, int32_t>{1280, 720}, {641, 363}}) {
            SCOPED_TRACE(testing::Message() << WRPF_NameOf(WRPF_NAMES_LAYOUT, c.layout) << " " << size.first);
            const WRPCView first = firstView();
            WRPCLayoutView views[WRPC_MAX_VIEWS];
            int32_t count = 0;
            ASSERT_EQ(WRPF_MakeLayout(c.layout, &first, WRPC_INTERP_BILINEAR, size.first, size.second, views, &count),
                      WRPC_OK);
            ASSERT_EQ(count, c.views);
            int64_t area = 0;
            for (int32_t k = 0; k < count; ++k) {
                // Widened before multiplying, so the product and the sum are computed in 64 bits.
                area += int64_t{views[k].width} * views[k].height;
                // Compares modulo a full turn: 150 + 270 may come back as 420 or as 60, and both
                // leave a remainder of 0. Whole degrees make the exact comparison possible.
                EXPECT_EQ(std::remainder(views[k].view.yawDegrees - first.yawDegrees - c.yawSteps[k], 360.0), 0.0)
                    << "view " << k;
                EXPECT_EQ(views[k].interpolation, WRPC_INTERP_BILINEAR);
            }
            EXPECT_EQ(area, int64_t{size.first} * size.second);  // with no overlap (configure), every pixel
            WRPCImage src, dst;
            WRPC_DefaultImage(&src, WRPC_FORMAT_I420, 1000, 1000);
            WRPC_DefaultImage(&dst, WRPC_FORMAT_I420, size.first, size.second);
            WRPCLens lens;
            WRPC_DefaultLens(&lens, 1000, 1000);
            WRPCSampling sampling;
            WRPC_DefaultSampling(&sampling);
            EXPECT_EQ(WRPC_PrepareLayout(handle, &src, &dst, &lens, views, count, &sampling), WRPC_OK);
        }
    WRPC_Destroy(handle);
    const WRPCView first = firstView();
    WRPCLayoutView views[WRPC_MAX_VIEWS];
    int32_t count = 0;
    EXPECT_EQ(WRPF_MakeLayout(WRPF_LAYOUT_NONE, &first, 0, 64, 64, views, &count), WRPC_ERR_LAYOUT);
    EXPECT_EQ(WRPF_MakeLayout(99, &first, 0, 64, 64, views, &count), WRPC_ERR_LAYOUT);
    // Three pixels across are too few for two columns, which is a size error and not an unknown
    // layout.
    EXPECT_EQ(WRPF_MakeLayout(WRPF_LAYOUT_2X2, &first, 0, 3, 64, views, &count), WRPC_ERR_SIZE);
    int32_t value = -1;
    EXPECT_TRUE(WRPF_ValueOf(WRPF_NAMES_LAYOUT, "1+3", &value));
    EXPECT_EQ(value, WRPF_LAYOUT_1_PLUS_3);
}

TEST(Layouts, ViewListsParseOrSayWhatTheyRefuse) {
    const WRPCView base = firstView();
    WRPCLayoutView views[WRPC_MAX_VIEWS];
    int32_t count = 0;
    char error[200];
    // Newlines and semicolons both end a view, # runs to the end of its line, and blank or
    // comment-only entries add no view, hence three.
    const char* text =
        "# two views\n"
        "x=0 y=0 width=320 height=240 yaw=10 kind=equirect hfov=120  # the left one\n"
        "x=320 width=320 height=240 interpolation=bilinear mount=floor; x=0 y=240 width=64 height=2\n\n";
    ASSERT_EQ(WRPF_ParseViews(text, &base, WRPC_INTERP_NEAREST, views, &count, error, sizeof error), WRPC_OK)
        << error;
    ASSERT_EQ(count, 3);
    EXPECT_EQ(views[0].view.kind, WRPC_VIEW_EQUIRECT);
    EXPECT_EQ(views[0].view.yawDegrees, 10);
    EXPECT_EQ(views[0].view.hfovDegrees, 120);
    // Keys left out fall back to the base view, here pitch -40; the interpolation falls back to
    // the argument, and x and y to 0.
    EXPECT_EQ(views[0].view.pitchDegrees, base.pitchDegrees);
    EXPECT_EQ(views[0].interpolation, WRPC_INTERP_NEAREST);
    EXPECT_EQ(views[1].x, 320);
    EXPECT_EQ(views[1].y, 0);
    EXPECT_EQ(views[1].interpolation, WRPC_INTERP_BILINEAR);
    EXPECT_EQ(views[1].view.mount, WRPC_MOUNT_FLOOR);
    EXPECT_EQ(views[1].view.yawDegrees, base.yawDegrees);
    EXPECT_EQ(views[2].y, 240);
    EXPECT_EQ(views[2].height, 2);

    struct Refusal {
        std::string text, says;
    };
    std::string many;
    // The <= writes one view more than the array holds, so the parser must stop before storing it.
    for (int i = 0; i <= WRPC_MAX_VIEWS; ++i) many += "width=2 height=2\n";
    // Messages number views from 1 across semicolons as well as lines. 3000000000 is refused
    // because it exceeds the int32_t maximum of 2147483647.
    const Refusal refusals[] = {
        {"width=2", "view 1: width and height are required"},
        {"width=2 height=2; width=2 height=2 depth=3", "view 2: \"depth=3\": unknown key"},
        {"width=2.5 height=2", "view 1: \"width=2.5\": not a whole number"},
        {"width=2 height=2 yaw=left", "view 1: \"yaw=left\": not a number"},
        {"width=2 height=2 kind=fisheye", "view 1: \"kind=fisheye\": not a name of its kind"},
        {"width=2 height=2 yaw", "view 1: \"yaw\": not key=value"},
        {"# nothing\n;\n", "no view given"},
        {"width=2 height=2 x=3000000000", "view 1: \"x=3000000000\": not a whole number"},
        {many, "view 17: too many views"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(WRPF_ParseViews(r.text.c_str(), &base, 0, views, &count, error, sizeof error), WRPC_ERR_LAYOUT);
        EXPECT_NE(std::string(error).find(r.says), std::string::npos) << error;
    }
}

TEST(Layouts, ToursDwellThenMoveTheShorterWayRound) {
    // Door to desk crosses the 180 degree seam: 20 degrees forward, not 340 back. Desk to window
    // is 260 forward, so the tour goes 100 back.
    const WRPFPreset presets[] = {{"door", 170, -30, 60}, {"desk", -170, -50, 80}, {"window", 90, -30, 60}};
    struct At {
        double seconds, yaw, pitch, hfov;
    };
    // Dwell 2 s, move 1 s: a leg of 3 s, a tour of 9 s.
    const At ats[] = {
        {0.0, 170, -30, 60},   {1.99, 170, -30, 60},  {2.5, 180, -40, 70},  // half-way: eased to the middle
        {3.0, -170, -50, 80},  {5.25, 174.375, -46.875, 76.875},  // a quarter in: smoothstep 0.15625 of -100
        {8.5, 130, -30, 60},   {9.0, 170, -30, 60},   {21.0, -170, -50, 80},
    };
    // At 5.25 s the second leg, begun at 3 s, is 0.25 into its move: 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625, so yaw is -170 - 15.625 = -185.625, the same as 174.375. At 21 s two whole tours
    // drop out, leaving 3 s, the desk.
    for (const At& at : ats) {
        SCOPED_TRACE(at.seconds);
        WRPCView view;
        WRPC_DefaultView(&view);
        // Presets are given only yaw, pitch and field, so the caller's roll must survive the call.
        view.rollDegrees = 7;
        ASSERT_EQ(WRPF_TourView(presets, 3, 2.0, 1.0, at.seconds, &view), WRPC_OK);
        EXPECT_NEAR(std::remainder(view.yawDegrees - at.yaw, 360.0), 0.0, 1e-9);
        EXPECT_NEAR(view.pitchDegrees, at.pitch, 1e-9);
        EXPECT_NEAR(view.hfovDegrees, at.hfov, 1e-9);
        EXPECT_EQ(view.rollDegrees, 7);
    }
    WRPCView view;
    // With a single preset there is nowhere to move, so any time gives that preset.
    EXPECT_EQ(WRPF_TourView(presets, 1, 2.0, 1.0, 100.0, &view), WRPC_OK);
    EXPECT_EQ(view.yawDegrees, 170);
    EXPECT_EQ(WRPF_TourView(presets, 0, 2.0, 1.0, 0.0, &view), WRPC_ERR_SIZE);
    EXPECT_EQ(WRPF_TourView(presets, 3, 2.0, 1.0, -1.0, &view), WRPC_ERR_SIZE);
    // NaN fails every ordered comparison, so it is tested apart from the negative time.
    EXPECT_EQ(WRPF_TourView(presets, 3, 2.0, 1.0, NAN, &view), WRPC_ERR_SIZE);
}
