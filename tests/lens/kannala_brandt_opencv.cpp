// The Kannala-Brandt lens against OpenCV's cv::fisheye::distortPoints: random
// calibrations (focal lengths, centre, skew, k1..k4) and random rays in front
// of the lens, aimed at through a flat view.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <opencv2/calib3d.hpp>

#include "lens/geometry.h"

namespace {

using namespace wrp::lens;

TEST(KannalaBrandt, AgreesWithOpenCVDistortPoints) {
    std::mt19937 rng(1223);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    constexpr int kSrcW = 1920, kSrcH = 1080, kDst = 1000;
    constexpr double kHalfView = 1.4;  // tan of the flat view's half field (108 degrees across)
    double worst = 0.0;
    int compared = 0;
    for (int calibration = 0; calibration < 50; ++calibration) {
        LensModel lens;
        lens.projection = LensProjection::KannalaBrandt;
        lens.fieldOfViewDeg = 180;
        lens.fx = uniform(300, 700);
        lens.fy = lens.fx * uniform(0.97, 1.03);
        lens.cx = uniform(900, 1020);
        lens.cy = uniform(480, 600);
        lens.skew = uniform(-0.002, 0.002);
        // Coefficients of the size calibrations give; theta_d stays monotonic
        // over the 180 degree field.
        const double k[4] = {uniform(-0.05, 0.05), uniform(-0.01, 0.01), uniform(-0.002, 0.002),
                             uniform(-0.0005, 0.0005)};
        for (int i = 0; i < 4; ++i) lens.k[i] = k[i];
        ViewModel view;
        view.horizontalFovDeg = 2.0 * std::atan(kHalfView) * 180.0 / M_PI;
        Geometry g;
        ASSERT_EQ(prepareGeometry(lens, view, kSrcW, kSrcH, kDst, kDst, g), GeometryError::None)
            << calibration;

        // Undistorted normalised points x/z, y/z inside the view.
        std::vector<cv::Point2d> points;
        for (int i = 0; i < 200; ++i)
            points.emplace_back(uniform(-kHalfView, kHalfView), uniform(-kHalfView, kHalfView));
        std::vector<cv::Point2d> distorted;
        const cv::Matx33d K(lens.fx, lens.fx * lens.skew, lens.cx, 0, lens.fy, lens.cy, 0, 0, 1);
        cv::fisheye::distortPoints(points, distorted, K, cv::Vec4d(k[0], k[1], k[2], k[3]),
                                   lens.skew);
        for (size_t i = 0; i < points.size(); ++i) {
            // The output centre whose ray is (x, y, 1).
            const double px = (points[i].x / kHalfView + 1.0) * kDst / 2.0;
            const double py = (points[i].y / kHalfView + 1.0) * kDst / 2.0;
            float X, Y;
            sourcePositionsOfRow(g, py, px, 1.0, 1, &X, &Y, wrp::SimdLevel::C);
            // OpenCV's pixel centres lie on integers, this library's at i + 0.5.
            const double cvX = distorted[i].x + 0.5, cvY = distorted[i].y + 0.5;
            const bool inFrame = cvX >= 0 && cvX < kSrcW && cvY >= 0 && cvY < kSrcH;
            if (!inFrame) {
                EXPECT_TRUE(std::isnan(X)) << "outside the frame at " << cvX << ", " << cvY;
                continue;
            }
            ASSERT_FALSE(std::isnan(X)) << calibration << " point " << i;
            const double error = std::hypot(X - cvX, Y - cvY);
            EXPECT_LT(error, 0.01) << calibration << " point " << i << ": " << X << ", " << Y
                                   << " against " << cvX << ", " << cvY;
            worst = std::max(worst, error);
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000);
    std::printf("largest distance to cv::fisheye::distortPoints: %.5f px over %d points\n", worst,
                compared);
}

}  // namespace
