// The unified model with radial-tangential distortion against OpenCV's
// cv::omnidir (contrib): random calibrations (xi, focal lengths, skew, centre,
// k1, k2, p1, p2). The rows (what the maps hold) through a flat view, the
// double projection over the whole field, past 180 degrees where xi allows,
// against projectPoints; the inverse against undistortPoints.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <opencv2/ccalib/omnidir.hpp>

#include "lens/geometry.h"

namespace {

using namespace wrp::lens;

// Draws random cameras and holds each in two forms that must describe the same one: the library's
// LensModel, and the K and D that OpenCV takes. Both tests go through 30 of them from a fixed
// seed, cast rays in camera coordinates and measure how far the library's answer lies from
// OpenCV's. The two sides count pixels half a pixel apart, so image positions are shifted before
// they are compared. A change to a lens parameter must reach both forms.
struct Calibration {
    LensModel lens;
    cv::Matx33d K;
    cv::Vec4d D;
};

Calibration randomCalibration(std::mt19937& rng) {
    // Every value comes from the one generator in this order, so adding or moving a draw changes
    // all later calibrations of a seed.
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    Calibration c;
    LensModel& l = c.lens;
    l.projection = LensProjection::Unified;
    l.xi = uniform(0.8, 2.2);
    l.fx = uniform(500, 1300);
    l.fy = l.fx * uniform(0.97, 1.03);
    l.cx = uniform(900, 1020);
    l.cy = uniform(480, 600);
    const double s = uniform(-1.5, 1.5);  // omnidir's skew, in pixels
    // LensModel holds the skew relative to fx and K holds it in pixels: s = 1.5 with fx = 500 is
    // 0.003 here and stays 1.5 in K.
    l.skew = s / l.fx;
    l.k[0] = uniform(-0.3, 0.05);
    l.k[1] = uniform(-0.02, 0.06);
    l.tangential[0] = uniform(-0.002, 0.002);
    l.tangential[1] = uniform(-0.002, 0.002);
    // Set last, because widestLensField() is given the lens as filled in above. The cap keeps the
    // test's rays within 100 degrees of the axis.
    l.fieldOfViewDeg = std::min(widestLensField(l), 200.0);
    c.K = cv::Matx33d(l.fx, s, l.cx, 0, l.fy, l.cy, 0, 0, 1);
    c.D = cv::Vec4d(l.k[0], l.k[1], l.tangential[0], l.tangential[1]);
    return c;
}

cv::Point2d omnidirProject(const Calibration& c, const cv::Point3d& ray) {
    std::vector<cv::Point3d> object{ray};
    std::vector<cv::Point2d> image;
    cv::omnidir::projectPoints(object, image, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), c.K, c.lens.xi, c.D);
    return image[0];
}

TEST(Unified, RowsAgreeWithOmnidirProjectPoints) {
    std::mt19937 rng(2007);
    constexpr int kSrcW = 1920, kSrcH = 1080, kDst = 600;
    // Tangent of the half angle, so the view is 2 atan(1.2), about 100.4 degrees, wide.
    constexpr double kHalfView = 1.2;
    double worst = 0;
    int compared = 0;
    for (int calibration = 0; calibration < 30; ++calibration) {
        const Calibration c = randomCalibration(rng);
        ViewModel view;
        view.horizontalFovDeg = 2.0 * std::atan(kHalfView) * 180.0 / M_PI;
        Geometry g;
        ASSERT_EQ(prepareGeometry(c.lens, view, kSrcW, kSrcH, kDst, kDst, g), GeometryError::None);
        std::vector<float> X(kDst), Y(kDst);
        for (int row = 0; row < kDst; row += 37) {
            sourcePositionsOfRow(g, row + 0.5, 0.5, 1.0, kDst, X.data(), Y.data(), wrp::SimdLevel::C);
            for (int i = 0; i < kDst; i += 3) {
                const cv::Point3d ray((2.0 * (i + 0.5) / kDst - 1) * kHalfView,
                                      (2.0 * (row + 0.5) / kDst - 1) * kHalfView, 1.0);
                const cv::Point2d p = omnidirProject(c, ray);
                const double cvX = p.x + 0.5, cvY = p.y + 0.5;  // pixel centres at i + 0.5 here
                // Leaves out positions off the source frame. The margin equals the tolerance
                // below, so a point that the two sides put on opposite sides of the edge is not
                // compared; the negated form also skips a NaN from OpenCV.
                if (!(cvX >= 0.01 && cvX < kSrcW - 0.01 && cvY >= 0.01 && cvY < kSrcH - 0.01)) continue;
                ASSERT_FALSE(std::isnan(X[i])) << calibration << " row " << row << " sample " << i;
                const double error = std::hypot(X[i] - cvX, Y[i] - cvY);
                ASSERT_LT(error, 0.01) << calibration << " row " << row << " sample " << i;
                worst = std::max(worst, error);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 5000);
    std::printf("rows: largest distance to cv::omnidir::projectPoints %.5f px over %d points\n", worst,
                compared);
}

TEST(Unified, DoubleFormsAgreeWithOmnidirBothWays) {
    std::mt19937 rng(2016);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    double worstProject = 0, worstUndistort = 0, widest = 0;
    for (int calibration = 0; calibration < 30; ++calibration) {
        const Calibration c = randomCalibration(rng);
        widest = std::max(widest, c.lens.fieldOfViewDeg);
        std::vector<cv::Point2d> distorted;
        std::vector<cv::Vec3d> ours;
        for (int i = 0; i < 200; ++i) {
            // theta is measured from the optical axis; beyond 90 degrees the ray's z turns
            // negative, which the flat view above cannot reach.
            const double theta = uniform(0, c.lens.fieldOfViewDeg / 2) * M_PI / 180, phi = uniform(-M_PI, M_PI);
            const double ray[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            double X, Y;
            ASSERT_TRUE(lensRayToSource(c.lens, ray, X, Y));
            const cv::Point2d p = omnidirProject(c, cv::Point3d(ray[0], ray[1], ray[2]));
            worstProject = std::max(worstProject, std::hypot(X - 0.5 - p.x, Y - 0.5 - p.y));
            if (theta < 80 * M_PI / 180) {  // undistortPoints gives x/z, y/z
                // Both lists grow together, so index i names the same ray in each. OpenCV inverts
                // its own projection, the library its own X and Y.
                distorted.push_back(p);
                double back[3];
                ASSERT_TRUE(sourceToLensRay(c.lens, X, Y, back));
                ours.emplace_back(back[0], back[1], back[2]);
            }
        }
        std::vector<cv::Point2d> undistorted;
        cv::omnidir::undistortPoints(distorted, undistorted, c.K, c.D, cv::Matx<double, 1, 1>(c.lens.xi),
                                     cv::Matx33d::eye());
        for (size_t i = 0; i < undistorted.size(); ++i)
            worstUndistort = std::max(worstUndistort, std::hypot(ours[i][0] / ours[i][2] - undistorted[i].x,
                                                                 ours[i][1] / ours[i][2] - undistorted[i].y));
    }
    // Makes sure the draws include a field reaching more than 95 degrees off axis, so that rays
    // with negative z are in range.
    EXPECT_GT(widest, 190.0);
    EXPECT_LT(worstProject, 1e-6);
    // undistortPoints stops after 20 fixed-point steps: its own error, not ours.
    EXPECT_LT(worstUndistort, 1e-4);
    std::printf("double: projectPoints %.2e px, undistortPoints %.2e (x/z)\n", worstProject, worstUndistort);
}

}  // namespace
