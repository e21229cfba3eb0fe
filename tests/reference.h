// Straightforward reference generators, written step by step in the most
// literal form (every sine and cosine per pixel, no caching), against which
// the library's generators are compared entry for entry.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "interface/context.h"

namespace wrp_ref {

using wrp::CorrectionContext;

// Builds the luma and chroma offset maps one output pixel at a time. A generator turns the pixel
// into an angle and a distance from the source centre, polarSample() turns those into a source
// position, and Writer floors it, checks it against the frame and stores the offsets. Maps are
// compared for equality, so float widths, constants and the order of additions are part of the
// result. A Writer serves one generator call, and take() empties it.
struct Maps {
    std::vector<int32_t> luma, chroma;
};

// The map-entry conversion in its literal form: floor() in double, then the
// range test (NaN and out of range give INT32_MIN).
inline int32_t floorToInt(float v) {
    // floor() sends -0.5 to -1, which store() rejects; a plain cast would give 0 and count as
    // inside the frame.
    const double f = std::floor(static_cast<double>(v));
    if (std::isnan(f) || f < -2147483648.0 || f > 2147483647.0) return INT32_MIN;
    return static_cast<int32_t>(f);
}

class Writer {
public:
    Writer(const CorrectionContext& c, bool semiPlanar) : c_(c), semi_(semiPlanar) {
        const int64_t w = c.dstWidth > 0 ? c.dstWidth : 0, h = c.dstHeight > 0 ? c.dstHeight : 0;
        // Entries that no store() reaches keep this fill, so a skipped pixel shows up in the
        // comparison.
        maps_.luma.assign(static_cast<size_t>(w * h), 0x7eadbeef);
        maps_.chroma.assign(static_cast<size_t>((w / 2) * (h / 2)), 0x7eadbeef);
    }
    void store(int32_t x, int32_t y, float X, float Y) {
        int32_t sx = floorToInt(X), sy = floorToInt(Y);
        if (sy >= c_.srcHeight || sy < 0 || sx >= c_.srcWidth || sx < 0) sx = sy = 0;
        maps_.luma[static_cast<size_t>(y) * c_.dstWidth + x] = sx + sy * c_.srcStrideY;
        // Each 2x2 block takes its chroma from its bottom-right pixel: x = 3, y = 5 fills column 1
        // of row 2. An odd last column or row adds none.
        if (x % 2 == 1 && y % 2 == 1) {
            const int32_t e = semi_ ? sx + (sy / 2) * c_.srcStrideUV
                                    : (sx / 2) + (sy / 2) * c_.srcStrideUV;
            maps_.chroma[static_cast<size_t>(y / 2) * (c_.dstWidth / 2) + x / 2] = e;
        }
    }
    Maps take() { return std::move(maps_); }

private:
    const CorrectionContext& c_;
    bool semi_;
    Maps maps_;
};

inline void polarSample(Writer& w, const CorrectionContext& c, int32_t x, int32_t y, float theta,
                        float r) {
    const float sinT = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float Y = static_cast<float>(c.centerY) - sinT * r;
    const float cosT = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float X = cosT * r + static_cast<float>(c.centerX);
    w.store(x, y, X, Y);
}

// Modes 0-2.
inline Maps panorama(const CorrectionContext& c, int32_t mode, bool semi) {
    Writer w(c, semi);
    const int32_t W = c.dstWidth, H = c.dstHeight;
    if (W <= 0 || H <= 0) return w.take();
    const float s = 6.2831855f / static_cast<float>(W);
    const float D = (static_cast<float>(c.radius) * c.zoom) * c.radialScale;
    const float L = static_cast<float>(H) / D;
    const int32_t q1 = W / 4, q2 = W / 2, q3 = (3 * W) / 4;
    for (int32_t y = 0; y < H; ++y) {
        // Each row moves D / H source pixels. Modes 0 and 1 start one row outside the radius (n =
        // -1) and go inwards; mode 2 starts at n = H and ends at n = 1.
        const int32_t n = mode == 2 ? H - y : y - 1;
        const float r = static_cast<float>(c.radius) - static_cast<float>(n) / L;
        for (int32_t x = 0; x < W; ++x) {
            float theta;
            // Each quarter restarts its column count. The joins are even only when 4 divides W:
            // with W = 10 a column is 36 degrees, yet x = 1 to x = 2 goes from 324 to 270
            // (rotation 0).
            if (x < q1)
                theta = ((1.5707964f - static_cast<float>(x) * s) + c.rotation) + 4.712389f;
            else if (x < q2)
                theta = ((1.5707964f - static_cast<float>(x - q1) * s) + c.rotation) + 3.1415927f;
            else if (x < q3)
                theta = ((1.5707964f - static_cast<float>(x - q2) * s) + c.rotation) + 1.5707964f;
            else
                theta = (1.5707964f - static_cast<float>(x - q3) * s) + c.rotation;
            polarSample(w, c, x, y, theta, r);
        }
    }
    return w.take();
}

// Modes 3-5.
inline Maps doublePanorama(const CorrectionContext& c, int32_t mode, bool semi) {
    Writer w(c, semi);
    const int32_t W = c.dstWidth, H = c.dstHeight;
    if (W <= 0 || H <= 0) return w.take();
    const int32_t h = H / 2, half = W / 2;
    const float s = 3.1415927f / static_cast<float>(W);
    const float D = (static_cast<float>(c.radius) * c.zoom) * c.radialScale;
    const float L = static_cast<float>(h) / D;
    for (int32_t y = 0; y < H; ++y) {
        const bool top = y < h;
        int32_t n;
        // Odd heights give the lower band the extra row: H = 5 makes h = 2, and mode 5 counts 3,
        // 2, 1 there.
        if (mode == 5)
            n = top ? h - y : H - y;
        else
            n = top ? y - 1 : y - h - 1;
        const float r = static_cast<float>(c.radius) - static_cast<float>(n) / L;
        for (int32_t x = 0; x < W; ++x) {
            const bool left = x < half;
            const int32_t k = left ? x : x - half;
            float theta = (1.5707964f - static_cast<float>(k) * s) + c.rotation;
            // Before rotation, the top band runs from 360 degrees down to 180 and the bottom band
            // from 180 towards 0.
            if (top)
                theta = theta + (left ? 4.712389f : 3.1415927f);
            else if (left)
                theta = theta + 1.5707964f;
            polarSample(w, c, x, y, theta, r);
        }
    }
    return w.take();
}

// Modes 0-5.
inline Maps panoramaFamily(const CorrectionContext& c, int32_t mode, bool semi) {
    return mode < 3 ? panorama(c, mode, semi) : doublePanorama(c, mode, semi);
}

}  // namespace wrp_ref
