// Kannala-Brandt, as cv::fisheye takes it (a cv::fisheye::calibrate result
// plugs in unchanged):
//   theta_d = theta (1 + k1 theta^2 + k2 theta^4 + k3 theta^6 + k4 theta^8)
//   u = fx (x_d + skew y_d) + cx,  v = fy y_d + cy
// with theta_d required to rise over the field, so that it has an inverse there.
#pragma once

#include "lens/lens_trait.h"

namespace wrp::lens {
namespace {

struct KannalaBrandt : IntrinsicLens<KannalaBrandt> {
    static constexpr LensRow kRow{LensProjection::KannalaBrandt, "kannala-brandt", LensParameters::Intrinsics,
                                  360.0, false};
    static constexpr bool kNarrowForm = true;

    static Radial radial(const LensModel& lens, double, double theta) {
        const double* k = lens.k;
        const double t2 = theta * theta;
        return {theta * (1.0 + t2 * (k[0] + t2 * (k[1] + t2 * (k[2] + t2 * k[3])))),
                1.0 + t2 * (3.0 * k[0] + t2 * (5.0 * k[1] + t2 * (7.0 * k[2] + t2 * 9.0 * k[3]))),
                theta * (6.0 * k[0] + t2 * (20.0 * k[1] + t2 * (42.0 * k[2] + t2 * 72.0 * k[3])))};
    }

    // Newton's method from theta = theta_d, kept within the field by bisection
    // (theta_d rises over the field, so the root there is the only one). A
    // step may land on the bracket's end it just moved: that is the root
    // found, not a reason to bisect (which would walk away from it).
    static double theta(const LensModel& lens, double radius) {
        double low = 0.0, high = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
        double theta = std::min(radius, high);
        for (int i = 0; i < 60; ++i) {
            const Radial q = radial(lens, 1.0, theta);
            if (q.r == radius) return theta;
            if (q.r < radius)
                low = theta;
            else
                high = theta;
            double next = theta - (q.r - radius) / q.d1;
            if (!(next >= low && next <= high)) next = (low + high) / 2.0;
            // Newton's error after a step is of the order of the step's square
            // (theta_d'' / theta_d' is small over a field): after one under 1e-9
            // it is below a double's resolution, and no further step is taken.
            if (std::fabs(next - theta) < 1e-9) return next;
            theta = next;
        }
        return theta;
    }

    template <bool Narrow>
    WRP_LENS_INLINE static float radiusPerH(const LensConstants& c, float h2, float, float d) {
        const float s = Narrow ? thetaOverHNarrow(h2, d) : thetaOverH(h2, d);
        const float t2 = s * s * h2;  // theta^2
        return s * (1.0f + t2 * (c.k[0] + t2 * (c.k[1] + t2 * (c.k[2] + t2 * c.k[3]))));
    }
};

}  // namespace
}  // namespace wrp::lens
