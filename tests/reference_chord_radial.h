// Straightforward reference generators of the row-chord stretch (modes 6-8)
// and the radial correction (modes 9-11): every value formed per pixel, in
// the order and precision of the steps, nothing cached per row.
#pragma once

#include <cmath>
#include <cstdint>

#include "reference.h"

namespace wrp_ref {

// Computes the expected maps of the row-chord stretch and of the radial correction. Both map an
// output pixel back to a source position in float, widen to double for the square root and
// trigonometric calls, and hand the result to Writer::store(). Neither tests for positions that
// have no solution: those become NaN, which store() turns into offset 0.
inline Maps rowChord(const CorrectionContext& c, int32_t /*mode*/, bool semi) {
    Writer w(c, semi);
    const float widthRatio = static_cast<float>(c.dstWidth) / static_cast<float>(c.srcWidth);
    const float heightRatio = static_cast<float>(c.dstHeight) / static_cast<float>(c.srcHeight);
    const float R = static_cast<float>(c.radius), R2 = R * R;
    const float cx = static_cast<float>(c.centerX), cy = static_cast<float>(c.centerY), z = c.zoom;
    for (int32_t y = 0; y < c.dstHeight; ++y) {
        for (int32_t x = 0; x < c.dstWidth; ++x) {
            const float v = static_cast<float>(y) / heightRatio;
            const float d = v - cy;
            // Negative for rows beyond the circle, where the square root gives NaN and the entries
            // become offset 0.
            const float t = R2 - ((d * d) * z) * z;
            const float h = static_cast<float>(std::sqrt(static_cast<double>(t)));
            const float Y = cy - (cy - v) * z;
            const float u = static_cast<float>(x) / widthRatio;
            // Squeezes the row onto its chord: with R = 500, z = 1 and d = 300, h is 400, so a
            // point 100 left of the centre samples 80 left of it.
            const float X = cx - ((((cx - u) * h) * z) / R);
            w.store(x, y, X, Y);
        }
    }
    return w.take();
}

inline Maps radial(const CorrectionContext& c, int32_t /*mode*/, bool semi) {
    Writer w(c, semi);
    const float halfWidth = static_cast<float>(c.dstWidth) * 0.5f;
    const float halfHeight = static_cast<float>(c.dstHeight) * 0.5f;
    const float R = static_cast<float>(c.radius);
    const float cx = static_cast<float>(c.centerX), cy = static_cast<float>(c.centerY);
    const float tiny = 1.1754944e-38f;
    for (int32_t y = 0; y < c.dstHeight; ++y) {
        for (int32_t x = 0; x < c.dstWidth; ++x) {
            const float dy = static_cast<float>(y) - halfHeight;
            const float dx = static_cast<float>(x) - halfWidth;
            const float rd = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            const float a = (rd * c.zoom) / R;
            const double theta = std::atan(static_cast<double>(a));
            // With R = 400, zoom 1, radialScale 1 and rd = 400, theta is pi/4 and rs about 282.8.
            const float rs = static_cast<float>(
                std::sin(theta * static_cast<double>(c.radialScale)) * static_cast<double>(R));
            // Keeps dx = 0 from dividing by zero, so the centre pixel gets q = 0 and not NaN.
            // Other dx values are at least 0.5 in size and absorb the addend.
            const float q = dy / (dx + tiny);
            const double phi = std::atan(static_cast<double>(q));
            float ox = static_cast<float>(std::cos(phi)) * rs;
            float oy = static_cast<float>(std::sin(phi)) * rs;
            // atan covers half a turn, so the signs are taken from dx and dy. For (-30, 40) and rs
            // = 50 it yields (30, -40), which becomes (-30, 40). This also undoes a negative rs.
            if ((dx < 0 && ox > 0) || (dx > 0 && ox < 0)) ox = 0 - ox;
            if ((dy < 0 && oy > 0) || (dy > 0 && oy < 0)) oy = 0 - oy;
            w.store(x, y, ox + cx, oy + cy);
        }
    }
    return w.take();
}

}  // namespace wrp_ref
