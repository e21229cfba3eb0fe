// Named refusals: each leaves a configured handle exactly as it was (the
// same maps, the same corrected frame).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "camera_support.h"

namespace {

using camera_test::Request;

// The label is more than text for failure messages: the test searches it to skip one case for
// NV12. The change is applied to a fresh, valid request, and the status is expected from both
// configure and prepare.
struct Refusal {
    const char* what;
    std::function<void(Request&)> change;
    int32_t status;
};

// NaN compares false with everything, so a range test of the form "too small or too large" would
// let it pass. It has to be caught by a check of its own, with its own status.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each entry breaks a valid request of 320 x 240 to 400 x 300. Where an entry changes several
// fields, the extra changes keep other checks satisfied or set up the case, so the expected status
// points at one cause. Limits are mostly probed one step past the edge, such as width 401 against
// a capacity of 400 or a stride of 319 for 320 pixels.
const Refusal kRefusals[] = {
    {"format 0", [](Request& r) { r.src.image().format = r.dst.image().format = 0; }, WRPC_ERR_FORMAT},
    {"format past the last", [](Request& r) { r.src.image().format = r.dst.image().format = WRPC_FORMAT_COUNT; },
     WRPC_ERR_FORMAT},
    {"formats differ", [](Request& r) { r.dst.image().format = WRPC_FORMAT_YV12; }, WRPC_ERR_FORMAT},
    {"source width 0", [](Request& r) { r.src.image().width = 0; }, WRPC_ERR_SIZE},
    {"output height -2", [](Request& r) { r.dst.image().height = -2; }, WRPC_ERR_SIZE},
    {"source wider than the largest side",
     [](Request& r) {
         // The strides grow with the width so that a short stride cannot be the reason for the
         // refusal. A chroma row holds half the width rounded up, which for WRPC_MAX_SIDE + 1 is
         // WRPC_MAX_SIDE / 2 + 1.
         WRPCImage& src = r.src.image();
         src.width = src.strideY = WRPC_MAX_SIDE + 1;
         src.strideU = src.strideV = WRPC_MAX_SIDE / 2 + 1;
     },
     WRPC_ERR_SIZE},
    {"source higher than the largest side", [](Request& r) { r.src.image().height = WRPC_MAX_SIDE + 1; },
     WRPC_ERR_SIZE},
    {"source width INT32_MAX",  // its chroma width is no overflow either
     [](Request& r) {
         // Rounding the chroma width up as (width + 1) / 2 would overflow int32 at this width. The
         // true result is 2^31 / 2 = 2^30, which is the chroma stride set here.
         WRPCImage& src = r.src.image();
         src.width = src.strideY = INT32_MAX;
         src.strideU = src.strideV = 1 << 30;
     },
     WRPC_ERR_SIZE},
    {"output wider than the largest side", [](Request& r) { r.dst.image().width = WRPC_MAX_SIDE + 1; },
     WRPC_ERR_SIZE},
    {"output wider than capacity", [](Request& r) { r.dst.image().width = 401; },
     WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY},
    {"output higher than capacity", [](Request& r) { r.dst.image().height = 301; },
     WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY},
    {"luma stride shorter than a row", [](Request& r) { r.src.image().strideY = 319; }, WRPC_ERR_STRIDE},
    {"chroma stride shorter than a row", [](Request& r) { r.src.image().strideU = -159; }, WRPC_ERR_STRIDE},
    {"source U and V strides differ", [](Request& r) { r.src.image().strideV += 2; }, WRPC_ERR_STRIDE},
    {"offsets beyond int32", [](Request& r) { r.src.image().strideY = 1 << 24; }, WRPC_ERR_OFFSET_RANGE},
    {"an offset equal to the fill entry",
     [](Request& r) {
         // The product is -2^31, which still fits int32, so a plain range check would accept it,
         // but a map entry of that value means fill. In the case before this one, 239 * 2^24 is
         // truly beyond int32.
         r.src.image().height = 3;  // the last row starts at 2 * -2^30
         r.src.image().strideY = -(1 << 30);
     },
     WRPC_ERR_OFFSET_RANGE},
    {"unknown lens", [](Request& r) { r.lens.projection = 10; }, WRPC_ERR_LENS},
    {"NaN yaw", [](Request& r) { r.view.yawDegrees = kNaN; }, WRPC_ERR_NOT_FINITE},
    {"infinite roll", [](Request& r) { r.view.rollDegrees = -kInf; }, WRPC_ERR_NOT_FINITE},
    {"NaN vertical field", [](Request& r) { r.view.vfovDegrees = kNaN; }, WRPC_ERR_NOT_FINITE},
    {"NaN circle centre", [](Request& r) { r.lens.centerX = kNaN; }, WRPC_ERR_NOT_FINITE},
    {"infinite lens field", [](Request& r) { r.lens.fovDegrees = kInf; }, WRPC_ERR_NOT_FINITE},
    {"lens field 0", [](Request& r) { r.lens.fovDegrees = 0; }, WRPC_ERR_LENS_FIELD_OF_VIEW},
    {"lens field 0 and the focal lengths it gives (radius / 0)",
     [](Request& r) {
         // The status must name the cause, the zero field, and not the infinite focal lengths that
         // follow from it. Reporting fx and fy as not finite first would fail this case.
         r.lens.fovDegrees = 0;
         r.lens.fx = r.lens.fy = kInf;
     },
     WRPC_ERR_LENS_FIELD_OF_VIEW},
    {"lens field 360", [](Request& r) { r.lens.fovDegrees = 360; }, WRPC_ERR_LENS_FIELD_OF_VIEW},
    {"orthographic beyond 180",
     [](Request& r) {
         // An orthographic lens maps an angle to its sine, which peaks at 90 degrees from the
         // axis. Beyond a field of 180 two angles would share one radius.
         r.lens.projection = WRPC_LENS_ORTHOGRAPHIC;
         r.lens.fovDegrees = 181;
     },
     WRPC_ERR_LENS_FIELD_OF_VIEW},
    {"radius 0", [](Request& r) { r.lens.radius = 0; }, WRPC_ERR_RADIUS},
    {"radius negative", [](Request& r) { r.lens.radius = -3; }, WRPC_ERR_RADIUS},
    {"Kannala-Brandt fy 0",
     [](Request& r) {
         // The projection is switched because Kannala-Brandt scales by fx and fy, while the
         // default lens is given by its circle.
         r.lens.projection = WRPC_LENS_KANNALA_BRANDT;
         r.lens.fy = 0;
     },
     WRPC_ERR_FOCAL_LENGTH},
    {"Kannala-Brandt turning back within the field",
     [](Request& r) {
         // The slope reaches zero at sqrt(2 / 3) radians, about 47 degrees, well inside the 90
         // degrees the default field needs. Past that angle the radius shrinks again, so a radius
         // no longer belongs to one angle.
         r.lens.projection = WRPC_LENS_KANNALA_BRANDT;
         r.lens.k[0] = -0.5;  // d theta_d / d theta = 1 - 1.5 theta^2 < 0 at 60 degrees
     },
     WRPC_ERR_DISTORTION},
    {"unknown view kind", [](Request& r) { r.view.kind = 4; }, WRPC_ERR_VIEW},
    {"view kind after the last lens view", [](Request& r) { r.view.kind = WRPC_VIEW_CYLINDRICAL + 1; },
     WRPC_ERR_VIEW},
    {"view kind next to the mode view", [](Request& r) { r.view.kind = WRPC_VIEW_MODE + 1; }, WRPC_ERR_VIEW},
    {"negative view kind", [](Request& r) { r.view.kind = -1; }, WRPC_ERR_VIEW},
    {"unknown mount", [](Request& r) { r.view.mount = -1; }, WRPC_ERR_VIEW},
    {"mount after floor", [](Request& r) { r.view.mount = WRPC_MOUNT_FLOOR + 1; }, WRPC_ERR_VIEW},
    {"flat view 180 wide", [](Request& r) { r.view.hfovDegrees = 180; }, WRPC_ERR_VIEW_FIELD_OF_VIEW},
    {"view field 0", [](Request& r) { r.view.hfovDegrees = 0; }, WRPC_ERR_VIEW_FIELD_OF_VIEW},
    {"vertical field negative", [](Request& r) { r.view.vfovDegrees = -10; }, WRPC_ERR_VIEW_FIELD_OF_VIEW},
    {"equirect 361 wide",
     [](Request& r) {
         // The kind has to change first: a flat view is already refused at 180, so 361 would say
         // nothing about the equirect limit.
         r.view.kind = WRPC_VIEW_EQUIRECT;
         r.view.hfovDegrees = 361;
     },
     WRPC_ERR_VIEW_FIELD_OF_VIEW},
    {"NaN elevation", [](Request& r) { r.view.elevationDegrees = kNaN; }, WRPC_ERR_NOT_FINITE},
    {"equirect band reaching past the pole",
     [](Request& r) {
         // Half of the 80-degree band lies below its centre, so the lower edge is at -50.5 - 40 =
         // -90.5, half a degree past the pole.
         r.view.kind = WRPC_VIEW_EQUIRECT;
         r.view.hfovDegrees = 360;
         r.view.vfovDegrees = 80;
         r.view.elevationDegrees = -50.5;
     },
     WRPC_ERR_ELEVATION},
    {"flat view shifted to the nadir", [](Request& r) { r.view.elevationDegrees = -90; },
     WRPC_ERR_ELEVATION},
    {"unknown interpolation", [](Request& r) { r.sampling.interpolation = 4; }, WRPC_ERR_SAMPLING},
    {"negative interpolation", [](Request& r) { r.sampling.interpolation = -1; }, WRPC_ERR_SAMPLING},
    {"fill Y 256", [](Request& r) { r.sampling.fillY = 256; }, WRPC_ERR_SAMPLING},
    {"fill V -1", [](Request& r) { r.sampling.fillV = -1; }, WRPC_ERR_SAMPLING},
    {"bilinear from a 2-pixel source",
     [](Request& r) {
         // Two luma pixels leave a single chroma sample per row, while a bilinear neighbourhood
         // spans two columns.
         r.sampling.interpolation = WRPC_INTERP_BILINEAR;
         r.src.image().width = 2;
     },
     WRPC_ERR_SIZE},
    {"mode 18",
     [](Request& r) {
         // Starting from the valid defaults of mode 0 leaves the mode number as the only thing
         // wrong.
         WRPC_DefaultModeView(&r.view, 0, 320, 240);
         r.view.mode = 18;
     },
     WRPC_ERR_VIEW},
    {"mode view point far outside",
     [](Request& r) {
         // The rest of the record keeps the defaults of mode 12, so the view point alone causes
         // the refusal.
         WRPC_DefaultModeView(&r.view, 12, 320, 240);
         r.view.viewXPercent = 1000;
     },
     WRPC_ERR_VIEW},
};

}  // namespace

TEST(CameraRefusals, EachIsNamedAndLeavesTheHandleAsItWas) {
    for (int32_t format : {WRPC_FORMAT_I420, WRPC_FORMAT_NV12}) {
        // The capacity equals the good output size, which is what makes 401 columns or 301 rows in
        // the table one too many.
        camera_test::Handle h(400, 300);
        Request good(format, 320, 240, 400, 300);
        // The refused requests keep the default yaw. Turning the good view makes its maps differ
        // from theirs, so a refused request that still rebuilt the maps would be noticed.
        good.view.yawDegrees = 30;
        ASSERT_EQ(good.configure(h.get()), WRPC_OK);
        ASSERT_EQ(good.correct(h.get()), WRPC_OK);
        const camera_test::MapCopy maps = camera_test::copyMaps(*h);
        // This snapshot has to be taken after the correction and before the loop, which clears
        // good.dst again and again.
        const camera_test::Frame frame(good.dst);
        for (const Refusal& refusal : kRefusals) {
            // The case is found by its label, so rewording "V strides" in the table would bring it
            // back for NV12.
            if (format == WRPC_FORMAT_NV12 && std::string(refusal.what).find("V strides") != std::string::npos)
                continue;  // NV12 has no V plane
            // Each case gets a new request, because the changes edit it in place and would
            // otherwise pile up.
            Request r(format, 320, 240, 400, 300);
            refusal.change(r);
            EXPECT_EQ(r.configure(h.get()), refusal.status) << refusal.what;
            // Both calls must refuse with the same status, and the map comparison that follows
            // covers the two of them together.
            EXPECT_EQ(r.prepare(h.get()), refusal.status) << refusal.what;
            EXPECT_TRUE(camera_test::copyMaps(*h) == maps) << refusal.what;
            // Clearing the luma keeps the comparison below from passing on samples left by the
            // previous correction.
            std::fill(good.dst.y().begin(), good.dst.y().end(), 0);
            // The handle is used without configuring it again, so this works only if the refused
            // calls left its configuration in force.
            ASSERT_EQ(good.correct(h.get()), WRPC_OK) << refusal.what;
            EXPECT_TRUE(good.dst == frame) << refusal.what;
        }
    }
}

TEST(CameraRefusals, NullPointersAndCapacity) {
    camera_test::Handle h(64, 64);
    Request r(WRPC_FORMAT_I420, 64, 64, 32, 32);
    // Valid images are kept at hand so that each call below has one null argument and nothing else
    // to blame.
    const WRPCImage* s = &r.src.image();
    const WRPCImage* d = &r.dst.image();
    EXPECT_EQ(WRPC_Configure(nullptr, s, d, &r.lens, &r.view, &r.sampling), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Configure(h.get(), nullptr, d, &r.lens, &r.view, &r.sampling), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Configure(h.get(), s, nullptr, &r.lens, &r.view, &r.sampling), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Configure(h.get(), s, d, nullptr, &r.view, &r.sampling), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Configure(h.get(), s, d, &r.lens, nullptr, &r.sampling), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Configure(h.get(), s, d, &r.lens, &r.view, nullptr), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_BuildRows(nullptr, 0, 2), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_Correct(nullptr, s, d), WRPC_ERR_NULL);
    // The handle is not configured yet either, so this also fixes the order of checks: a null
    // argument is reported first.
    EXPECT_EQ(WRPC_CorrectRows(h.get(), s, nullptr, 0, 2), WRPC_ERR_NULL);
    // Not configured yet.
    EXPECT_EQ(WRPC_BuildRows(h.get(), 0, 2), WRPC_ERR_NOT_CONFIGURED);
    // The configure calls above were all refused, and none of them may count as a configuration.
    EXPECT_EQ(WRPC_Correct(h.get(), s, d), WRPC_ERR_NOT_CONFIGURED);

    // The address only serves as a recognisable non-null value and is never followed. Finding it
    // unchanged after the loop shows that a refused WRPC_Create does not touch its output.
    WRPCHandle* created = reinterpret_cast<WRPCHandle*>(&r);  // must stay untouched
    // Beyond the stated largest side and area, and sizes whose map bytes
    // would wrap around int64 (2147287047 x 859072106) or int32.
    for (auto size : {std::pair<int32_t, int32_t>{0, 10}, {10, -1}, {65536, 65536}, {2147287047, 859072106},
                      {INT32_MAX, 1}, {1, INT32_MAX}, {INT32_MAX, INT32_MAX}, {WRPC_MAX_SIDE + 1, 1},
                      {1, WRPC_MAX_SIDE + 1}, {16384, 8193}, {8193, 16384}})
        EXPECT_EQ(WRPC_Create(size.first, size.second, &created), WRPC_ERR_CAPACITY)
            << size.first << " x " << size.second;
    EXPECT_EQ(created, reinterpret_cast<WRPCHandle*>(&r));
    for (auto size : {std::pair<int32_t, int32_t>{WRPC_MAX_SIDE, 1}, {1, WRPC_MAX_SIDE}}) {
        // The assertion has to stop the test on failure: created would still hold the address of
        // r, which must not reach WRPC_Destroy. Success also shows that the largest side itself is
        // allowed.
        ASSERT_EQ(WRPC_Create(size.first, size.second, &created), WRPC_OK)
            << size.first << " x " << size.second;
        WRPC_Destroy(created);
    }
    EXPECT_EQ(WRPC_Create(10, 10, nullptr), WRPC_ERR_NULL);
    // There is no result to check; the call passes by returning normally.
    WRPC_Destroy(nullptr);
}

// Frames are checked against the configuration; nothing is written on a refusal.
TEST(CameraRefusals, FramesThatDoNotMatchTheConfiguration) {
    camera_test::Handle h(64, 64);
    // The odd output size gives 17 chroma columns and 31 rows, so a V stride of -16 is one byte
    // short and an odd band can end the frame.
    Request r(WRPC_FORMAT_I420, 64, 48, 33, 31);
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    // The source must match the configuration exactly, because map entries are offsets that depend
    // on its stride: 66 would hold a 64-pixel row but is still refused. An output stride only has
    // to be long enough, so a short one is reported as a stride error and not as a mismatch.
    const struct {
        const char* what;
        std::function<void(WRPCImage& src, WRPCImage& dst)> change;
        int32_t status;
    } cases[] = {
        {"source format", [](WRPCImage& s, WRPCImage&) { s.format = WRPC_FORMAT_YV12; }, WRPC_ERR_FORMAT},
        {"both formats", [](WRPCImage& s, WRPCImage& d) { s.format = d.format = WRPC_FORMAT_YV12; },
         WRPC_ERR_FORMAT},
        {"source width", [](WRPCImage& s, WRPCImage&) { s.width = 62; }, WRPC_ERR_GEOMETRY_MISMATCH},
        {"source stride", [](WRPCImage& s, WRPCImage&) { s.strideY = 66; }, WRPC_ERR_GEOMETRY_MISMATCH},
        {"source V stride", [](WRPCImage& s, WRPCImage&) { s.strideV = 34; }, WRPC_ERR_GEOMETRY_MISMATCH},
        {"output height", [](WRPCImage&, WRPCImage& d) { d.height = 30; }, WRPC_ERR_GEOMETRY_MISMATCH},
        {"output stride short", [](WRPCImage&, WRPCImage& d) { d.strideY = 32; }, WRPC_ERR_STRIDE},
        {"output V stride short", [](WRPCImage&, WRPCImage& d) { d.strideV = -16; }, WRPC_ERR_STRIDE},
        {"null source V", [](WRPCImage& s, WRPCImage&) { s.planeV = nullptr; }, WRPC_ERR_NULL},
        {"null output Y", [](WRPCImage&, WRPCImage& d) { d.planeY = nullptr; }, WRPC_ERR_NULL},
    };
    for (const auto& c : cases) {
        // The changes go to copies, so r stays valid for the next case and r.dst remains the
        // reference for what the output held before the call.
        camera_test::Frame src(r.src), dst(r.dst);
        c.change(src.image(), dst.image());
        EXPECT_EQ(WRPC_Correct(h.get(), &src.image(), &dst.image()), c.status) << c.what;
        EXPECT_TRUE(dst == r.dst) << c.what;
    }
    // Bands: even first rows; odd heights only at the end.
    const auto rows = [&](int32_t first, int32_t count) {
        // The frames here are the unchanged ones from the configuration, so only the band can
        // decide the result.
        return WRPC_CorrectRows(h.get(), &r.src.image(), &r.dst.image(), first, count);
    };
    EXPECT_EQ(rows(1, 2), WRPC_ERR_ROWS);
    EXPECT_EQ(rows(0, 3), WRPC_ERR_ROWS);
    EXPECT_EQ(rows(-2, 4), WRPC_ERR_ROWS);
    // Rows 30 and 31 are asked for, but the last of the 31 rows is row 30.
    EXPECT_EQ(rows(30, 2), WRPC_ERR_ROWS);
    EXPECT_EQ(rows(0, -1), WRPC_ERR_ROWS);
    // An odd count is fine here because 28 + 3 = 31 ends the frame, whereas 0 + 3 above stops in
    // the middle of it.
    EXPECT_EQ(rows(28, 3), WRPC_OK);
    EXPECT_EQ(rows(30, 1), WRPC_OK);
    EXPECT_EQ(rows(0, 0), WRPC_OK);
    EXPECT_EQ(WRPC_BuildRows(h.get(), 3, 2), WRPC_ERR_ROWS);
    // The limit is the configured height of 31 and not the handle's capacity of 64.
    EXPECT_EQ(WRPC_BuildRows(h.get(), 0, 32), WRPC_ERR_ROWS);
}
