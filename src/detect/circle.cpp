// Image-circle detection (see circle.h for the passes and their order).
#include "detect/circle.h"

#include <algorithm>
#include <cmath>

#include "detect/circle_fit.h"

namespace wrp::detect {
namespace {

constexpr int32_t kCoarseSide = 160;  // longest side of the coarse copy
constexpr int32_t kCoarseRays = 256;
constexpr int32_t kMaxFineRays = 720;  // one ray per 2 px of rim, at most this many
constexpr int32_t kTangentTaps = 5;    // samples across each ray, 1 px apart, averaged
constexpr int32_t kMaxFineHalfWindow = 64;
constexpr int32_t kMaxWindow = 2 * kMaxFineHalfWindow + 1;  // samples along a fine ray, at most
constexpr double kTwoPi = 6.283185307179586;
// Fine rays keep this far from the frame's border, so that every tap across
// them (up to kTangentTaps / 2 pixels aside) samples inside it.
constexpr double kFineMargin = 1.0 + kTangentTaps / 2;

// ---- Sampling ---------------------------------------------------------------

const uint8_t* rowOf(const LumaFrames& frames, int32_t frame, int32_t y) {
    return frames.samples[frame] + static_cast<ptrdiff_t>(y) * frames.stride;
}

// Pixel x of a row, in 8 bits.
inline uint32_t valueAt(const LumaFrames& frames, const uint8_t* row, int32_t x) {
    const uint8_t* at = row + static_cast<ptrdiff_t>(x) * frames.stepBytes;
    if (!frames.wordSamples) return at[0];
    return (uint32_t{at[0]} | uint32_t{at[1]} << 8) >> frames.wordShift;
}

// The brightest frame's bilinear value at (x, y), pixel centres at i + 0.5;
// (x, y) must lie within [0.5, side - 0.5].
double sampleAt(const LumaFrames& frames, double x, double y) {
    const double gx = x - 0.5, gy = y - 0.5;
    const int32_t ix = std::min(static_cast<int32_t>(gx), frames.width - 2);
    const int32_t iy = std::min(static_cast<int32_t>(gy), frames.height - 2);
    const double fx = gx - ix, fy = gy - iy;
    double brightest = 0.0;
    for (int32_t f = 0; f < frames.frameCount; ++f) {
        const uint8_t* top = rowOf(frames, f, iy);
        const uint8_t* bottom = rowOf(frames, f, iy + 1);
        double a, b, c, d;                                   // top left, top right, bottom left, bottom right
        if (frames.stepBytes == 1 && !frames.wordSamples) {  // the common case, without the general load
            a = top[ix], b = top[ix + 1], c = bottom[ix], d = bottom[ix + 1];
        } else {
            a = valueAt(frames, top, ix), b = valueAt(frames, top, ix + 1);
            c = valueAt(frames, bottom, ix), d = valueAt(frames, bottom, ix + 1);
        }
        const double upper = a + fx * (b - a);
        const double lower = c + fx * (d - c);
        brightest = std::max(brightest, upper + fy * (lower - upper));
    }
    return brightest;
}

// Distance along (dx, dy) from (x, y) to the border of [lo, hiX] x [lo, hiY].
double distanceToBorder(double x, double y, double dx, double dy, double lo, double hiX, double hiY) {
    double t = 1e300;
    if (dx > 1e-12) t = std::min(t, (hiX - x) / dx);
    if (dx < -1e-12) t = std::min(t, (lo - x) / dx);
    if (dy > 1e-12) t = std::min(t, (hiY - y) / dy);
    if (dy < -1e-12) t = std::min(t, (lo - y) / dy);
    return t;
}

// ---- The coarse copy -----------------------------------------------------

struct Coarse {
    uint8_t values[kCoarseSide * kCoarseSide];
    int32_t width, height;
    int32_t factor;  // full-resolution pixels per coarse pixel, each way

    double at(double x, double y) const {  // bilinear, clamped, pixel centres at i + 0.5
        const double gx = std::clamp(x - 0.5, 0.0, width - 1.0001);
        const double gy = std::clamp(y - 0.5, 0.0, height - 1.0001);
        const int32_t ix = static_cast<int32_t>(gx), iy = static_cast<int32_t>(gy);
        const double fx = gx - ix, fy = gy - iy;
        const uint8_t* top = values + iy * width + ix;
        const uint8_t* bottom = top + width;
        const double upper = top[0] + fx * (top[1] - top[0]);
        const double lower = bottom[0] + fx * (bottom[1] - bottom[0]);
        return upper + fy * (lower - upper);
    }
};

// Box averages of factor x factor blocks, the brightest frame's per block.
void buildCoarse(const LumaFrames& frames, Coarse& coarse) {
    const int32_t longest = std::max(frames.width, frames.height);
    coarse.factor = (longest + kCoarseSide - 1) / kCoarseSide;
    coarse.width = frames.width / coarse.factor;
    coarse.height = frames.height / coarse.factor;
    const int32_t f = coarse.factor;
    const uint32_t area = static_cast<uint32_t>(f * f);
    uint32_t sums[kCoarseSide];
    for (int32_t cy = 0; cy < coarse.height; ++cy) {
        uint8_t* out = coarse.values + cy * coarse.width;
        std::fill(out, out + coarse.width, uint8_t{0});
        for (int32_t frame = 0; frame < frames.frameCount; ++frame) {
            std::fill(sums, sums + coarse.width, 0u);
            for (int32_t y = cy * f; y < (cy + 1) * f; ++y) {
                const uint8_t* row = rowOf(frames, frame, y);
                const bool bytes = !frames.wordSamples && frames.stepBytes == 1;  // the common case, unrolled
                for (int32_t cx = 0; cx < coarse.width; ++cx) {
                    uint32_t sum = 0;
                    if (bytes)
                        for (int32_t x = cx * f; x < (cx + 1) * f; ++x) sum += row[x];
                    else
                        for (int32_t x = cx * f; x < (cx + 1) * f; ++x) sum += valueAt(frames, row, x);
                    sums[cx] += sum;
                }
            }
            for (int32_t cx = 0; cx < coarse.width; ++cx)
                out[cx] = std::max(out[cx], static_cast<uint8_t>((sums[cx] + area / 2) / area));
        }
    }
}

// ---- The surround ----------------------------------------------------------

struct Surround {
    double level;        // luma of the dark surround
    double noise;        // spread of the full-resolution samples there
    double coarseNoise;  // and of the coarse copy's
};

double medianOf(double* values, int32_t count) {
    std::nth_element(values, values + count / 2, values + count);
    return values[count / 2];
}

// The darkest corner of the frame is the surround (a circular fisheye leaves
// all four dark; one may carry a caption). Its noise from the median distance
// of full-resolution samples there from their median.
Surround estimateSurround(const LumaFrames& frames, const Coarse& coarse) {
    const int32_t patch = std::max(2, std::min(coarse.width, coarse.height) / 10);
    double values[32 * 32];
    double darkest = 1e9, coarseNoise = 0.0;
    int32_t darkestCorner = 0;
    for (int32_t corner = 0; corner < 4; ++corner) {
        const int32_t x0 = corner & 1 ? coarse.width - patch : 0;
        const int32_t y0 = corner & 2 ? coarse.height - patch : 0;
        int32_t count = 0;
        for (int32_t y = y0; y < y0 + patch; ++y)
            for (int32_t x = x0; x < x0 + patch; ++x) values[count++] = coarse.values[y * coarse.width + x];
        const double median = medianOf(values, count);
        if (median < darkest) {
            darkest = median;
            darkestCorner = corner;
            for (int32_t n = 0; n < count; ++n) values[n] = std::fabs(values[n] - median);
            coarseNoise = 1.4826 * medianOf(values, count);
        }
    }
    // Full-resolution samples on a grid over the darkest corner's patch.
    const double side = patch * coarse.factor;
    const double x0 = darkestCorner & 1 ? coarse.width * coarse.factor - side : 0.0;
    const double y0 = darkestCorner & 2 ? coarse.height * coarse.factor - side : 0.0;
    const int32_t grid = std::min(32, static_cast<int32_t>(side));
    int32_t count = 0;
    for (int32_t j = 0; j < grid; ++j)
        for (int32_t i = 0; i < grid; ++i) {
            const double x = std::floor(x0 + (i + 0.5) * side / grid) + 0.5;
            const double y = std::floor(y0 + (j + 0.5) * side / grid) + 0.5;
            values[count++] = sampleAt(frames, x, y);
        }
    const double level = medianOf(values, count);
    for (int32_t n = 0; n < count; ++n) values[n] = std::fabs(values[n] - level);
    return {level, 1.4826 * medianOf(values, count), coarseNoise};
}

// ---- Coarse rays -------------------------------------------------------------

// Points (full-resolution pixels) where rays from (startX, startY), coarse
// pixels, first rise above `threshold` seen from the frame's edge, moved to
// the strongest drop just behind that rise. Rays that start above it (the
// picture runs into the frame's edge) give none.
int32_t coarseRimPoints(const Coarse& coarse, double startX, double startY, double threshold, Point* points) {
    int32_t count = 0;
    for (int32_t k = 0; k < kCoarseRays; ++k) {
        const double angle = kTwoPi * k / kCoarseRays;
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double exit =
            distanceToBorder(startX, startY, dx, dy, 0.5, coarse.width - 0.5, coarse.height - 0.5);
        double rise = -1.0;
        for (double t = exit; t >= 0.0; t -= 0.5) {
            if (coarse.at(startX + t * dx, startY + t * dy) > threshold) {
                rise = t;
                break;
            }
        }
        if (rise < 0.0 || exit - rise < 1.0) continue;
        double best = -1e9, edge = rise;
        for (double t = std::max(0.5, rise - 3.0); t <= rise + 1.0; t += 0.25) {
            const double drop = coarse.at(startX + (t - 0.5) * dx, startY + (t - 0.5) * dy) -
                                coarse.at(startX + (t + 0.5) * dx, startY + (t + 0.5) * dy);
            if (drop > best) {
                best = drop;
                edge = t;
            }
        }
        points[count++] = {(startX + edge * dx) * coarse.factor, (startY + edge * dy) * coarse.factor};
    }
    return count;
}

bool fitPoints(const Point* points, int32_t count, double tolerance, CircleEstimate& circle) {
    const int32_t agreeing = consensusCircle(points, count, tolerance, 300, circle);
    if (agreeing < std::max(8, count / 5)) return false;
    return refineCircle(points, count, tolerance * 1.5, 20, circle);
}

// ---- Fine rays -----------------------------------------------------------------

struct RimRays {
    Point points[kMaxFineRays];
    int32_t pointCount;
    int32_t inFrameCount;        // rays whose window across the predicted rim lies in the frame
    float angles[kMaxFineRays];  // of each point's ray, radians
};

// Along kMaxFineRays (or fewer for small circles) rays across `circle`'s rim
// within +-halfWindow pixels: on each, the outermost rise above the ray's own
// surround, then the strongest drop within a few pixels behind it, to a
// fraction of a pixel by a parabola through the drops around it.
void fineRimPoints(const LumaFrames& frames, const CircleEstimate& circle, int32_t halfWindow,
                   double riseThreshold, RimRays& rays) {
    const int32_t rayCount = std::clamp(static_cast<int32_t>(kTwoPi * circle.radius / 2.0), 64, kMaxFineRays);
    rays.pointCount = 0;
    rays.inFrameCount = 0;
    double profile[kMaxWindow];
    for (int32_t k = 0; k < rayCount; ++k) {
        const double angle = kTwoPi * (k + 0.5) / rayCount;
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double exit = distanceToBorder(circle.centreX, circle.centreY, dx, dy, kFineMargin,
                                             frames.width - kFineMargin, frames.height - kFineMargin);
        const double inner = std::max(2.0, circle.radius - halfWindow);
        const double outer = std::min(circle.radius + halfWindow, exit);
        // A rim at the frame's edge has no surround to see beyond it.
        if (outer < circle.radius + 3.0 || circle.radius - 2.0 > exit) continue;
        const int32_t count = std::min(kMaxWindow, static_cast<int32_t>(outer - inner) + 1);
        if (count < 6) continue;
        ++rays.inFrameCount;
        for (int32_t j = 0; j < count; ++j) {
            const double r = inner + j;
            double sum = 0.0;
            for (int32_t tap = -kTangentTaps / 2; tap <= kTangentTaps / 2; ++tap)
                sum +=
                    sampleAt(frames, circle.centreX + r * dx - tap * dy, circle.centreY + r * dy + tap * dx);
            profile[j] = sum / kTangentTaps;
        }
        const double surround = (profile[count - 1] + profile[count - 2] + profile[count - 3]) / 3.0;
        int32_t rise = -1;
        for (int32_t j = count - 4; j >= 0; --j)
            if (profile[j] > surround + riseThreshold) {
                rise = j;
                break;
            }
        if (rise < 0) continue;
        double bestDrop = -1e9;
        int32_t peak = -1;
        for (int32_t j = std::max(1, rise - 5); j <= std::min(count - 2, rise + 1); ++j) {
            const double drop = profile[j - 1] - profile[j + 1];
            if (drop > bestDrop) {
                bestDrop = drop;
                peak = j;
            }
        }
        if (peak < 0 || bestDrop < riseThreshold) continue;
        double offset = 0.0;
        if (peak >= 2 && peak <= count - 3) {
            const double before = profile[peak - 2] - profile[peak];
            const double after = profile[peak] - profile[peak + 2];
            const double curvature = before - 2.0 * bestDrop + after;
            if (curvature < 0.0) offset = std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
        }
        const double r = inner + peak + offset;
        rays.angles[rays.pointCount] = static_cast<float>(angle);
        rays.points[rays.pointCount++] = {circle.centreX + r * dx, circle.centreY + r * dy};
    }
}

// ---- Checks on the result --------------------------------------------------------

// Share of the coarse pixels well outside the circle that look like the
// surround; -1 when too few lie outside to tell (the circle fills the frame).
double surroundShareOutside(const Coarse& coarse, const CircleEstimate& circle, double threshold) {
    const double f = coarse.factor;
    const double cx = circle.centreX / f, cy = circle.centreY / f;
    const double limit = circle.radius / f + 2.0;
    int32_t outside = 0, dark = 0;
    for (int32_t y = 0; y < coarse.height; ++y)
        for (int32_t x = 0; x < coarse.width; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= limit) continue;
            ++outside;
            dark += coarse.values[y * coarse.width + x] <= threshold;
        }
    if (outside < coarse.width * coarse.height / 50) return -1.0;
    return static_cast<double>(dark) / outside;
}

}  // namespace

bool detectCircle(const LumaFrames& frames, DetectedCircle& result) {
    Coarse coarse;
    buildCoarse(frames, coarse);
    const Surround surround = estimateSurround(frames, coarse);
    const double coarseThreshold = surround.level + 2.0 + 4.0 * surround.coarseNoise;
    const double riseThreshold = std::max(3.0, 4.0 * surround.noise / std::sqrt(double{kTangentTaps}));

    // Coarse: from the frame's centre, then from the first circle's. Their
    // points share the fine passes' storage, to keep the stack small.
    RimRays rays;
    static_assert(kCoarseRays <= kMaxFineRays, "coarse points fit the fine rays' storage");
    Point* coarsePoints = rays.points;
    CircleEstimate circle{};
    double startX = coarse.width / 2.0, startY = coarse.height / 2.0;
    bool found = false;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t count = coarseRimPoints(coarse, startX, startY, coarseThreshold, coarsePoints);
        CircleEstimate candidate;
        if (!fitPoints(coarsePoints, count, 1.5 * coarse.factor, candidate)) break;
        circle = candidate;
        found = true;
        startX = circle.centreX / coarse.factor;
        startY = circle.centreY / coarse.factor;
        if (startX < 0.5 || startY < 0.5 || startX > coarse.width - 0.5 || startY > coarse.height - 0.5)
            break;
    }
    if (!found || !(circle.radius > 4.0)) return false;

    // Fine: a wide window around the coarse circle, then two narrow ones.
    const int32_t windows[3] = {std::min(kMaxFineHalfWindow, 2 * coarse.factor + 4), 6, 6};
    for (int32_t pass = 0; pass < 3; ++pass) {
        // Rays run from the centre to the frame's border: it must lie inside.
        if (!(circle.centreX > kFineMargin && circle.centreY > kFineMargin &&
              circle.centreX < frames.width - kFineMargin && circle.centreY < frames.height - kFineMargin))
            return false;
        fineRimPoints(frames, circle, windows[pass], riseThreshold, rays);
        CircleEstimate candidate = circle;
        if (pass == 0) {
            if (consensusCircle(rays.points, rays.pointCount, 1.5, 200, candidate) < 8) return false;
        }
        if (!refineCircle(rays.points, rays.pointCount, 2.0, 20, candidate)) return false;
        circle = candidate;
    }

    // The last pass's points measure how well the circle is seen.
    int32_t onCircle = 0;
    bool sector[36] = {};
    for (int32_t n = 0; n < rays.pointCount; ++n) {
        const double residual =
            std::hypot(rays.points[n].x - circle.centreX, rays.points[n].y - circle.centreY) - circle.radius;
        if (std::fabs(residual) > 1.5) continue;
        ++onCircle;
        sector[std::min(35, static_cast<int32_t>(rays.angles[n] / kTwoPi * 36.0))] = true;
    }
    const int32_t sectors = static_cast<int32_t>(std::count(sector, sector + 36, true));
    const double confidence = rays.inFrameCount > 0 ? static_cast<double>(onCircle) / rays.inFrameCount : 0.0;
    const double width = frames.width, height = frames.height;
    const bool centreInFrame =
        circle.centreX > 0.0 && circle.centreY > 0.0 && circle.centreX < width && circle.centreY < height;
    // Most edges found must agree, and enough of the rim must be seen.
    const bool agreeing = onCircle >= 0.6 * rays.pointCount;
    if (rays.inFrameCount < 32 || onCircle < 24 || sectors < 9 || !agreeing || confidence < 0.25 ||
        !centreInFrame || !(circle.radius >= 8.0))
        return false;
    if (surroundShareOutside(coarse, circle, coarseThreshold) < 0.95) return false;
    result = {circle.centreX, circle.centreY, circle.radius, confidence};
    return true;
}

}  // namespace wrp::detect
