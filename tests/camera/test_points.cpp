// Points without maps: every output pixel's source point is the position its
// bilinear map entry samples (at the weights' 1/1024 pixel), source points
// and rays go both ways, a source point goes to the output point that shows
// it, the aim centres a clicked source pixel, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "camera_support.h"
#include "core/kernels_bilinear.h"

namespace {

using camera_test::Handle;
using camera_test::Request;

struct LensCase {
    const char* what;
    std::function<void(WRPCLens&)> set;
};

const LensCase kLenses[] = {
    {"equidistant 180", [](WRPCLens&) {}},
    {"Kannala-Brandt 200",
     [](WRPCLens& l) {
         l.projection = WRPC_LENS_KANNALA_BRANDT, l.fovDegrees = 200, l.k[0] = 0.02, l.k[1] = -0.004;
     }},
    {"double sphere 195",
     [](WRPCLens& l) {
         l.projection = WRPC_LENS_DOUBLE_SPHERE, l.xi = -0.2, l.alpha = 0.59, l.fovDegrees = 195;
         l.fx = l.fy = 120;
     }},
    {"unified with radial-tangential 190",
     [](WRPCLens& l) {
         l.projection = WRPC_LENS_UNIFIED, l.xi = 1.6, l.fovDegrees = 190, l.k[0] = -0.2, l.k[1] = 0.03;
         l.tangential[0] = 0.001, l.tangential[1] = -0.0005, l.fx = l.fy = 240;
     }},
};

struct ViewCase {
    const char* what;
    std::function<void(WRPCView&)> set;
};

const ViewCase kViews[] = {
    {"flat 100 turned", [](WRPCView& v) { v.hfovDegrees = 100, v.yawDegrees = 25, v.pitchDegrees = -10; }},
    {"equirect 360 ceiling",
     [](WRPCView& v) {
         v.kind = WRPC_VIEW_EQUIRECT, v.mount = WRPC_MOUNT_CEILING, v.hfovDegrees = 360;
         v.vfovDegrees = 80, v.elevationDegrees = -40;
     }},
    {"cylindrical 200 rolled", [](WRPCView& v) { v.kind = WRPC_VIEW_CYLINDRICAL, v.hfovDegrees = 200, v.rollDegrees = 15; }},
};

Request request(const LensCase& lens, const ViewCase& view) {
    Request r(WRPC_FORMAT_I420, 400, 300, 320, 240);
    lens.set(r.lens);
    view.set(r.view);
    r.sampling.interpolation = WRPC_INTERP_BILINEAR;
    return r;
}

// The source position a bilinear luma entry samples: its neighbourhood's
// top-left sample plus the weights, half a pixel on (pixel centres).
bool sampledPosition(const WRPCHandle& h, int32_t index, double& X, double& Y) {
    const int32_t entry = h.maps.luma.entries[index];
    if (entry == wrp::kFillEntry) return false;
    const uint32_t weights = h.maps.luma.weights[index];
    const int32_t stride = h.setup.src.strideY, one = static_cast<int32_t>(wrp::kBilinearWeightOne);
    const int32_t wx = static_cast<int32_t>(weights & 0xffffu), wy = static_cast<int32_t>(weights >> 16);
    // Edge cells carry all the weight on their second sample and positions
    // within half a pixel of the frame's edge clamp: neither says where it was.
    if (wx == one || wy == one || wx == 0 || wy == 0) return false;
    X = (entry % stride) + (wx + one / 2.0) / one;
    Y = (entry / stride) + (wy + one / 2.0) / one;
    return true;
}

TEST(CameraPoints, OutputPixelsGoWhereTheirMapEntriesSample) {
    for (const LensCase& lens : kLenses)
        for (const ViewCase& view : kViews) {
            const Request r = request(lens, view);
            Handle h;
            ASSERT_EQ(r.configure(h.get()), WRPC_OK) << lens.what << ", " << view.what;
            const int32_t w = r.dst.image().width, ht = r.dst.image().height;
            std::vector<double> points, source(2 * static_cast<size_t>(w) * ht);
            for (int32_t y = 0; y < ht; ++y)
                for (int32_t x = 0; x < w; ++x) points.insert(points.end(), {x + 0.5, y + 0.5});
            ASSERT_EQ(WRPC_OutputToSource(h.get(), points.data(), w * ht, source.data()), WRPC_OK);
            long compared = 0, misses = 0;
            for (int32_t i = 0; i < w * ht; ++i) {
                double X, Y;
                const bool sampled = sampledPosition(*h, i, X, Y);
                if ((*h).maps.luma.entries[i] == wrp::kFillEntry) {
                    ASSERT_TRUE(std::isnan(source[2 * i])) << lens.what << ", " << view.what << " pixel " << i;
                    ++misses;
                    continue;
                }
                ASSERT_FALSE(std::isnan(source[2 * i]));
                if (!sampled) continue;
                // The entry rounds the position to 1/1024; the call's float
                // rounding may fall on the other side of that step.
                ASSERT_LE(std::fabs(source[2 * i] - X), 1.0 / 1024 + 1e-6) << lens.what << ", " << view.what;
                ASSERT_LE(std::fabs(source[2 * i + 1] - Y), 1.0 / 1024 + 1e-6) << lens.what << ", " << view.what;
                ++compared;
            }
            EXPECT_GT(compared, w * ht / 4) << lens.what << ", " << view.what;
        }
}

TEST(CameraPoints, SourcePointsRaysAndOutputPointsGoBothWays) {
    for (const LensCase& lens : kLenses)
        for (const ViewCase& view : kViews) {
            const Request r = request(lens, view);
            Handle h;
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            std::mt19937 rng(5);
            std::vector<double> src;
            for (int i = 0; i < 2000; ++i)
                src.insert(src.end(), {std::uniform_real_distribution<double>(0, 400)(rng),
                                       std::uniform_real_distribution<double>(0, 300)(rng)});
            const int32_t n = 2000;
            std::vector<double> rays(3 * n), back(2 * n), out(2 * n), again(2 * n);
            ASSERT_EQ(WRPC_SourceToRays(h.get(), src.data(), n, rays.data()), WRPC_OK);
            ASSERT_EQ(WRPC_RaysToSource(h.get(), rays.data(), n, back.data()), WRPC_OK);
            ASSERT_EQ(WRPC_SourceToOutput(h.get(), src.data(), n, out.data()), WRPC_OK);
            ASSERT_EQ(WRPC_OutputToSource(h.get(), out.data(), n, again.data()), WRPC_OK);
            long shown = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (std::isnan(rays[3 * i])) {  // beyond the lens's field
                    EXPECT_TRUE(std::isnan(out[2 * i]));
                    continue;
                }
                EXPECT_NEAR(std::hypot(rays[3 * i], std::hypot(rays[3 * i + 1], rays[3 * i + 2])), 1.0, 1e-12);
                ASSERT_LT(std::hypot(back[2 * i] - src[2 * i], back[2 * i + 1] - src[2 * i + 1]), 1e-3)
                    << lens.what << ", " << view.what << " point " << i;
                if (std::isnan(out[2 * i])) continue;  // not in the view
                ++shown;
                ASSERT_LT(std::hypot(again[2 * i] - src[2 * i], again[2 * i + 1] - src[2 * i + 1]), 0.01)
                    << lens.what << ", " << view.what << " point " << i;
            }
            EXPECT_GT(shown, 50) << lens.what << ", " << view.what;
        }
}

TEST(CameraPoints, AimCentresTheClickedSourcePoint) {
    const int32_t mounts[] = {WRPC_MOUNT_FORWARD, WRPC_MOUNT_CEILING, WRPC_MOUNT_FLOOR};
    for (const LensCase& lens : kLenses)
        for (int32_t mount : mounts) {
            Request r(WRPC_FORMAT_I420, 400, 300, 64, 48);
            lens.set(r.lens);
            r.view.mount = mount;
            r.view.rollDegrees = 30;  // the centre stays where it is
            Handle h;
            ASSERT_EQ(r.configure(h.get()), WRPC_OK);
            const double clicks[][2] = {{250.5, 90.25}, {120, 190}, {200, 150}};
            for (const auto& click : clicks) {
                double yaw = 0, pitch = 0;
                ASSERT_EQ(WRPC_AimAtSource(h.get(), click[0], click[1], &yaw, &pitch), WRPC_OK) << lens.what;
                r.view.yawDegrees = yaw;
                r.view.pitchDegrees = pitch;
                ASSERT_EQ(r.configure(h.get()), WRPC_OK);
                const double centre[2] = {32, 24};
                double seen[2];
                ASSERT_EQ(WRPC_OutputToSource(h.get(), centre, 1, seen), WRPC_OK);
                EXPECT_LT(std::hypot(seen[0] - click[0], seen[1] - click[1]), 0.01)
                    << lens.what << " mount " << mount << " yaw " << yaw << " pitch " << pitch;
            }
        }
}

TEST(CameraPoints, RefusalsAndPointsWithoutAnAnswer) {
    Request r(WRPC_FORMAT_I420, 400, 300, 320, 240);
    Handle h;
    double in[6] = {200, 150, 0, 0, 0, 0}, out[6];
    EXPECT_EQ(WRPC_SourceToRays(h.get(), in, 1, out), WRPC_ERR_NOT_CONFIGURED);
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    EXPECT_EQ(WRPC_SourceToRays(nullptr, in, 1, out), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_SourceToRays(h.get(), nullptr, 1, out), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_RaysToSource(h.get(), in, 1, nullptr), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_OutputToSource(h.get(), in, -1, out), WRPC_ERR_SIZE);
    EXPECT_EQ(WRPC_SourceToOutput(h.get(), in, 0, out), WRPC_OK);
    double yaw = 7, pitch = 8;
    EXPECT_EQ(WRPC_AimAtSource(h.get(), NAN, 1, &yaw, &pitch), WRPC_ERR_NOT_FINITE);
    // Outside the image circle: the lens does not see it.
    EXPECT_EQ(WRPC_AimAtSource(h.get(), 5, 5, &yaw, &pitch), WRPC_ERR_VIEW_FIELD_OF_VIEW);
    EXPECT_EQ(yaw, 7);
    EXPECT_EQ(pitch, 8);

    // No answer: a source point outside the circle; a ray behind a 180-degree
    // lens and a zero ray; an output point outside the output; a source point
    // the lens sees but a 90-degree flat view does not show.
    const double corner[2] = {2, 2};
    EXPECT_EQ(WRPC_SourceToRays(h.get(), corner, 1, out), WRPC_OK);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]));
    const double rays[6] = {0, 0, -1, 0, 0, 0};
    EXPECT_EQ(WRPC_RaysToSource(h.get(), rays, 2, out), WRPC_OK);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(out[i])) << i;
    const double outside[2] = {320, 10};
    EXPECT_EQ(WRPC_OutputToSource(h.get(), outside, 1, out), WRPC_OK);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
    const double rim[2] = {200, 1};  // at 89 degrees: beside a 90-degree flat view
    EXPECT_EQ(WRPC_SourceToOutput(h.get(), rim, 1, out), WRPC_OK);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));

    Request mode(WRPC_FORMAT_I420, 400, 300, 320, 240);
    ASSERT_EQ(WRPC_DefaultModeView(&mode.view, 3, 400, 300), WRPC_OK);
    ASSERT_EQ(mode.configure(h.get()), WRPC_OK);
    EXPECT_EQ(WRPC_SourceToRays(h.get(), in, 1, out), WRPC_ERR_VIEW);
    EXPECT_EQ(WRPC_AimAtSource(h.get(), 200, 150, &yaw, &pitch), WRPC_ERR_VIEW);
}

}  // namespace
