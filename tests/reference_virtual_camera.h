// Straightforward reference for the perspective views (modes 12-17): every
// working value formed per pixel, in the order and precision the library
// documents, with explicit casts at every widening and rounding.
#pragma once

#include <cmath>
#include <cstdint>

#include "maps/virtual_camera.h"
#include "reference.h"

namespace wrp_ref {

using wrp::VirtualCameraGeometry;

// Computes the expected maps of the perspective views. An Orientation holds the sines and cosines
// of pan and tilt, made either from a view point or from two angles. virtualCamera() uses it to
// turn a ray through each output pixel, normalises the ray, and scales its sideways parts to a
// position for Writer::store(). The field order matters, because Orientation is also filled by
// position.
struct Orientation {
    float cosPan, sinPan, cosTilt, sinTilt;
};

inline float f32(double v) { return static_cast<float>(v); }
inline double f64(float v) { return static_cast<double>(v); }

// Aimed at a view point (modes 12-14); false for an invalid view.
inline bool viewOrientation(float viewX, float viewY, VirtualCameraGeometry geometry, Orientation& o) {
    if (geometry == VirtualCameraGeometry::PanTilt) {
        const float cx = viewX - 0.5f;
        const float cy = viewY - 0.5f;
        const float d = f32(std::sqrt(f64(cx * cx + cy * cy)));
        // The limit keeps both asin arguments below 1 in size and cosTilt away from 0, which the
        // division for q needs.
        if (d > 0.48f) return false;
        const float alpha = f32(std::asin(f64(2.0f * cy)));
        o.cosTilt = f32(std::cos(f64(alpha)));
        o.sinTilt = f32(std::sin(f64(alpha)));
        const float q = (2.0f * cx) / o.cosTilt;
        const float beta = f32(std::asin(f64(q)));
        o.cosPan = f32(std::cos(f64(beta)));
        o.sinPan = f32(std::sin(f64(beta)));
        return true;
    }
    // Widened before subtracting, unlike the PanTilt branch, which subtracts in float. The last
    // bits can differ, so the two forms are not interchangeable.
    const double dx = f64(viewX) - 0.5, dy = f64(viewY) - 0.5;
    const float d = f32(std::sqrt(dx * dx + dy * dy));
    if (d > 0.48f) return false;
    // Close to the centre the direction is ill-defined and d may be 0, so the view looks straight
    // ahead without dividing by d.
    if (d < 0.001f) {
        o = {1.0f, 0.0f, 1.0f, 0.0f};
        return true;
    }
    // The sign is paired with the flipped rows in virtualCamera(): for view (0.5, 0.8), cosPan is
    // -1 for Outward and 1 for Inward.
    if (geometry == VirtualCameraGeometry::Outward)
        o.cosPan = f32((0.5 - f64(viewY)) / f64(d));
    else
        o.cosPan = f32((f64(viewY) - 0.5) / f64(d));
    o.sinPan = f32((0.5 - f64(viewX)) / f64(d));
    const float dd = d * d;
    // Equals sqrt(1 - sinTilt^2) without going through an angle: d = 0.3 gives sinTilt 0.6 and
    // cosTilt 0.8.
    o.cosTilt = 2.0f * f32(std::sqrt(0.25 - f64(dd)));
    o.sinTilt = 2.0f * d;
    return true;
}

// Aimed by tilt and pan (modes 15-17).
inline Orientation angleOrientation(float tilt, float pan) {
    // The angles go straight to cos and sin, so they are in radians. No range is checked here.
    return {f32(std::cos(f64(pan))), f32(std::sin(f64(pan))), f32(std::cos(f64(tilt))),
            f32(std::sin(f64(tilt)))};
}

// The maps of a geometry.
inline Maps virtualCamera(const CorrectionContext& c, VirtualCameraGeometry geometry, const Orientation& o,
                        bool semi) {
    Writer w(c, semi);
    const float z = c.zoom;
    const double W = c.dstWidth, H = c.dstHeight;
    for (int32_t y = 0; y < c.dstHeight; ++y) {
        for (int32_t x = 0; x < c.dstWidth; ++x) {
            const float f = static_cast<float>(y) / static_cast<float>(c.dstHeight);
            const float v = geometry == VirtualCameraGeometry::Outward ? 0.5f - f : f - 0.5f;
            const float u = static_cast<float>(x) / static_cast<float>(c.dstWidth) - 0.5f;
            const float ry = v * o.cosTilt + z * o.sinTilt;
            const float rz = z * o.cosTilt - v * o.sinTilt;
            float X, Y;
            if (geometry == VirtualCameraGeometry::PanTilt) {
                const float rx = rz * o.sinPan + u * o.cosPan;
                const float rf = rz * o.cosPan - u * o.sinPan;
                // With zoom 0, a pixel at u = v = 0 has length 0, and 0 / 0 gives NaN, which
                // store() turns into offset 0.
                const float L = f32(std::sqrt(f64((ry * ry + rx * rx) + rf * rf)));
                X = f32((0.5 * f64(rx) / f64(L) + 0.5) * W);
                Y = f32((0.5 * f64(ry) / f64(L) + 0.5) * H);
            } else {
                const float L = f32(std::sqrt(f64((ry * ry + u * u) + rz * rz)));
                // These quotients are formed in float, whereas the PanTilt branch divides in
                // double. Both are at most about 0.5 in size.
                const float a = (0.5f * u) / L;
                const float b = (0.5f * ry) / L;
                const float n = a * o.cosPan - b * o.sinPan;
                const float m = a * o.sinPan + b * o.cosPan;
                X = f32((f64(n) + 0.5) * W);
                // For the middle pixel and view (0.5, 0.8), b is 0.3. Inward has m = 0.3 and
                // Outward m = -0.3, so both reach 0.8 * H.
                Y = geometry == VirtualCameraGeometry::Outward ? f32((0.5 - f64(m)) * H) : f32((f64(m) + 0.5) * H);
            }
            w.store(x, y, X, Y);
        }
    }
    return w.take();
}

}  // namespace wrp_ref
