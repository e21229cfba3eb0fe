// Luma frames of a fisheye camera with a known image circle, for the
// detector's tests and benchmark: a textured scene seen through an
// equidistant lens, the surround outside the circle, and the degradations of
// real cameras (exposure, vignetting, a soft rim, noise, JPEG-like blocks).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace circle_frames {

struct Settings {
    int32_t width = 640, height = 480;
    double centreX = 320.0, centreY = 240.0, radius = 200.0;  // pixel i covers [i, i+1)
    double fieldOfViewDegrees = 190.0;
    double exposure = 1.0;       // scene gain; below 1 darker, above 1 clipping
    double rimBrightness = 1.0;  // vignetting: the scene's brightness at the rim, 1 = none
    double surround = 16.0;      // luma outside the circle
    int32_t blurPasses = 1;      // 3x3 binomial blurs of the whole frame (a soft rim)
    double noiseSigma = 0.0;     // luma, Gaussian-like
    int32_t blockQuality = 0;    // 1..100: each 8x8 block's DCT quantised as a JPEG of that quality
    double darkFrom = 0.0, darkTo = 0.0;  // directions (degrees) where the scene is black
    uint32_t seed = 1;           // texture phases and noise
};

// A small fixed-seed generator, so frames are the same on every platform.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 2862933555777941757ull + 3037000493ull) {}
    double uniform() {  // [0, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double gaussian() {  // sum of four uniforms: mean 0, variance 1
        return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772;
    }
};

// Scene brightness in 0..1 of the ray (theta from the axis, phi around it):
// tiles, stripes and a few large objects, with edges up to the horizon.
inline double sceneAt(double theta, double phi, const double phases[6]) {
    const double lat = theta, lon = phi;
    double v = 0.45 + 0.2 * std::sin(3.0 * lon + phases[0]) * std::cos(2.0 * lat + phases[1]);
    v += (std::sin(12.0 * lon + phases[2]) * std::sin(10.0 * lat + phases[3]) > 0.0) ? 0.18 : -0.18;
    v += 0.12 * std::sin(37.0 * lon + 23.0 * lat + phases[4]);
    if (std::cos(2.0 * lon + phases[5]) > 0.8) v *= 0.35;  // dark objects
    return std::clamp(v, 0.0, 1.0);
}

// out = a * b, either transposed first.
inline void multiply8(const double a[8][8], bool transposeA, const double b[8][8], bool transposeB,
                      double out[8][8]) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            double sum = 0;
            for (int k = 0; k < 8; ++k) sum += (transposeA ? a[k][i] : a[i][k]) * (transposeB ? b[j][k] : b[k][j]);
            out[i][j] = sum;
        }
}

inline void blockQuantise(std::vector<uint8_t>& luma, int32_t width, int32_t height, int32_t quality) {
    static const int kTable[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                   14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                   18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                   49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const double scale = quality < 50 ? 50.0 / quality : 2.0 - quality / 50.0;
    double basis[8][8];
    for (int k = 0; k < 8; ++k)
        for (int n = 0; n < 8; ++n)
            basis[k][n] = (k == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * n + 1) * k * 3.14159265358979 / 16);
    for (int32_t by = 0; by + 8 <= height; by += 8)
        for (int32_t bx = 0; bx + 8 <= width; bx += 8) {
            double block[8][8], tmp[8][8], coeff[8][8];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) block[y][x] = luma[(by + y) * width + bx + x] - 128.0;
            multiply8(basis, false, block, false, tmp);  // coefficients: basis * block * basis^T
            multiply8(tmp, false, basis, true, coeff);
            for (int k = 0; k < 8; ++k)
                for (int l = 0; l < 8; ++l) {
                    const double q = std::max(1.0, std::floor(kTable[k * 8 + l] * scale + 0.5));
                    coeff[k][l] = std::round(coeff[k][l] / q) * q;
                }
            multiply8(basis, true, coeff, false, tmp);  // and back: basis^T * coefficients * basis
            multiply8(tmp, false, basis, false, block);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    luma[(by + y) * width + bx + x] =
                        static_cast<uint8_t>(std::clamp(block[y][x] + 128.0, 0.0, 255.0) + 0.5);
        }
}

// The luma plane, width x height, stride = width.
inline std::vector<uint8_t> render(const Settings& s) {
    Random random(s.seed);
    double phases[6];
    for (double& p : phases) p = random.uniform() * 6.283185307179586;
    const double halfFov = s.fieldOfViewDegrees * 3.14159265358979 / 360.0;
    const double darkFrom = s.darkFrom * 3.14159265358979 / 180.0, darkTo = s.darkTo * 3.14159265358979 / 180.0;
    auto inside = [&](double x, double y) {  // scene luma at a point inside the circle
        const double dx = x - s.centreX, dy = y - s.centreY;
        const double r = std::hypot(dx, dy) / s.radius;
        double phi = std::atan2(dy, dx);
        if (phi < 0) phi += 6.283185307179586;
        if (phi >= darkFrom && phi < darkTo) return 16.0;
        const double vignette = 1.0 - (1.0 - s.rimBrightness) * r * r;
        return 16.0 + 219.0 * std::min(1.0, s.exposure * vignette * sceneAt(r * halfFov, phi, phases));
    };
    std::vector<double> plane(static_cast<size_t>(s.width) * s.height, s.surround);
    const int32_t y0 = std::max(0, static_cast<int32_t>(s.centreY - s.radius) - 2);
    const int32_t y1 = std::min(s.height, static_cast<int32_t>(s.centreY + s.radius) + 2);
    const int32_t x0 = std::max(0, static_cast<int32_t>(s.centreX - s.radius) - 2);
    const int32_t x1 = std::min(s.width, static_cast<int32_t>(s.centreX + s.radius) + 2);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const double r = std::hypot(x + 0.5 - s.centreX, y + 0.5 - s.centreY);
            double& out = plane[static_cast<size_t>(y) * s.width + x];
            if (r < s.radius - 1.0) {
                out = inside(x + 0.5, y + 0.5);
            } else if (r < s.radius + 1.0) {  // 8 x 8 samples across the rim
                double sum = 0.0;
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i) {
                        const double px = x + (i + 0.5) / 8, py = y + (j + 0.5) / 8;
                        sum += std::hypot(px - s.centreX, py - s.centreY) < s.radius ? inside(px, py) : s.surround;
                    }
                out = sum / 64.0;
            }
        }
    std::vector<double> work(plane.size());
    for (int32_t pass = 0; pass < s.blurPasses; ++pass) {
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                const double* row = &plane[static_cast<size_t>(y) * s.width];
                const double l = row[std::max(0, x - 1)], c = row[x], r = row[std::min(s.width - 1, x + 1)];
                work[static_cast<size_t>(y) * s.width + x] = (l + 2 * c + r) / 4;
            }
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                const auto at = [&](int32_t yy) { return work[static_cast<size_t>(yy) * s.width + x]; };
                plane[static_cast<size_t>(y) * s.width + x] =
                    (at(std::max(0, y - 1)) + 2 * at(y) + at(std::min(s.height - 1, y + 1))) / 4;
            }
    }
    std::vector<uint8_t> luma(plane.size());
    for (size_t n = 0; n < plane.size(); ++n) {
        const double noisy = plane[n] + (s.noiseSigma > 0 ? s.noiseSigma * random.gaussian() : 0.0);
        luma[n] = static_cast<uint8_t>(std::clamp(noisy, 0.0, 255.0) + 0.5);
    }
    if (s.blockQuality > 0) blockQuantise(luma, s.width, s.height, s.blockQuality);
    return luma;
}

}  // namespace circle_frames
