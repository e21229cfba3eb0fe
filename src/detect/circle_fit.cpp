// Circle fits: RANSAC over triples, then IRLS with Tukey's biweight.
#include "detect/circle_fit.h"

#include <cmath>

namespace wrp::detect {
namespace {

// A small fixed-seed generator: the detector keeps no state between calls,
// and the same frame must give the same circle.
struct Lcg {
    // The state starts from the same constant in each Lcg, so a fresh one repeats the same draws.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t below(uint32_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of a generator modulo 2^64 repeat after short periods, so only the upper 31
        // bits are used. `bound` must not be zero.
        return static_cast<uint32_t>((state >> 33) % bound);
    }
};

double distanceToCircle(const Point& p, const CircleEstimate& c) {
    return std::hypot(p.x - c.centreX, p.y - c.centreY) - c.radius;
}

// Solves the symmetric 3x3 system a x = b by Cramer's rule; false if singular.
bool solve3(const double a[3][3], const double b[3], double x[3]) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // The determinant is judged against the diagonal's product, so the test does not depend on the
    // size of the weights. The tiny addend makes an all-zero matrix fail, and the negated
    // comparison also rejects NaN.
    const double scale = std::fabs(a[0][0] * a[1][1] * a[2][2]) + 1e-300;
    if (!(std::fabs(det) > 1e-12 * scale)) return false;
    for (int column = 0; column < 3; ++column) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = j == column ? b[i] : a[i][j];
        x[column] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                    det;
    }
    return true;
}

}  // namespace

bool circleThrough(const Point& a, const Point& b, const Point& c, CircleEstimate& circle) {
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    // Twice the cross product of the two sides from a: zero for collinear or repeated points. For
    // (0,0), (2,0), (0,2) it is 8, and ux = uy = 8 / 8 = 1, so the centre is (1,1) and the radius
    // sqrt(2).
    const double d = 2.0 * (bx * cy - by * cx);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    if (!(std::fabs(d) > 1e-9 * (b2 + c2))) return false;
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    circle = {a.x + ux, a.y + uy, std::hypot(ux, uy)};
    return true;
}

int32_t consensusCircle(const Point* points, int32_t count, double tolerance, int32_t trials,
                        CircleEstimate& best) {
    if (count < 3) return 0;
    Lcg random;
    int32_t bestCount = 0;
    for (int32_t trial = 0; trial < trials; ++trial) {
        const uint32_t i = random.below(static_cast<uint32_t>(count));
        const uint32_t j = random.below(static_cast<uint32_t>(count));
        const uint32_t k = random.below(static_cast<uint32_t>(count));
        // A repeated index uses up its trial and is not redrawn, so fewer than `trials` circles
        // may be tested.
        if (i == j || j == k || i == k) continue;
        CircleEstimate candidate;
        if (!circleThrough(points[i], points[j], points[k], candidate)) continue;
        int32_t agreeing = 0;
        for (int32_t n = 0; n < count; ++n)
            agreeing += std::fabs(distanceToCircle(points[n], candidate)) <= tolerance;
        // Strictly more points are needed to replace the best, so the earliest circle wins a tie.
        // `best` stays unwritten when 0 is returned.
        if (agreeing > bestCount) {
            bestCount = agreeing;
            best = candidate;
        }
    }
    return bestCount;
}

bool refineCircle(const Point* points, int32_t count, double tolerance, int32_t iterations,
                  CircleEstimate& circle) {
    CircleEstimate current = circle;
    for (int32_t iteration = 0; iteration < iterations; ++iteration) {
        // Normal equations of the linearised distances r_i = |p_i - c| - R:
        // dr/dcx = -(x - cx) / |p - c|, dr/dcy likewise, dr/dR = -1.
        double a[3][3] = {}, b[3] = {};
        double weightSum = 0.0;
        for (int32_t n = 0; n < count; ++n) {
            const double dx = points[n].x - current.centreX, dy = points[n].y - current.centreY;
            const double distance = std::hypot(dx, dy);
            const double residual = distance - current.radius;
            const double u = residual / tolerance;
            // Tukey's weight falls smoothly to zero at the cut-off: a point at half the tolerance
            // weighs (1 - 0.25)^2 = 0.5625.
            const double weight = std::fabs(u) < 1.0 ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
            // A point on the centre has no direction to the rim, and its division below would be
            // by zero.
            if (weight == 0.0 || distance == 0.0) continue;
            const double j[3] = {-dx / distance, -dy / distance, -1.0};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) a[r][c] += weight * j[r] * j[c];
                b[r] -= weight * j[r] * residual;
            }
            weightSum += weight;
        }
        double step[3];
        // The sum of weights is compared, not the number of points: three points slightly off the
        // circle already total less than 3. On failure `circle` keeps the caller's values, because
        // only `current` has moved.
        if (weightSum < 3.0 || !solve3(a, b, step)) return false;
        current = {current.centreX + step[0], current.centreY + step[1], current.radius + step[2]};
        // Running out of iterations without reaching this limit still counts as success.
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1e-4) break;
    }
    circle = current;
    return true;
}

}  // namespace wrp::detect
