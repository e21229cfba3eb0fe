// Circle fits for the image-circle detector: a consensus search over triples
// of points (RANSAC) and a geometric least-squares refinement with Tukey
// weights (IRLS). Points and weights are the caller's arrays; nothing here
// allocates or keeps state.
#pragma once

#include <cstdint>

namespace wrp::detect {

struct Point {
    double x;
    double y;
};

struct CircleEstimate {
    double centreX;
    double centreY;
    double radius;
};

// The circle through three points; false when they are (nearly) collinear.
bool circleThrough(const Point& a, const Point& b, const Point& c, CircleEstimate& circle);

// The circle that most points lie on within `tolerance` pixels, tried on
// `trials` triples drawn from a fixed-seed generator (same input, same
// answer). Returns the number of points within the tolerance of the best
// circle, 0 when no triple gave one.
int32_t consensusCircle(const Point* points, int32_t count, double tolerance, int32_t trials,
                        CircleEstimate& best);

// Refines `circle` by geometric least squares (Gauss-Newton on the distances
// to the circle), reweighting each point by Tukey's biweight of its residual
// with cut-off `tolerance` (points farther off weigh nothing). False when
// the system is singular (too few points left).
bool refineCircle(const Point* points, int32_t count, double tolerance, int32_t iterations,
                  CircleEstimate& circle);

}  // namespace wrp::detect
