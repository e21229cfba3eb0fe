// A straightforward double-precision model of the camera geometry for the
// tests: rotations as quaternions (the way FFmpeg's v360 composes them), the
// ray angle from atan2, the projections from their textbook formulas.
#pragma once

#include <cmath>

#include "lens/geometry.h"

namespace lens_reference {

using wrp::lens::LensModel;
using wrp::lens::LensProjection;
using wrp::lens::Mount;
using wrp::lens::ViewModel;
using wrp::lens::ViewProjection;

constexpr double kPi = 3.14159265358979323846;
inline double radians(double deg) { return deg * kPi / 180.0; }

struct Quaternion {
    double w, x, y, z;
};

inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Rotation by `deg` about the unit axis (ax, ay, az).
inline Quaternion aboutAxis(double deg, double ax, double ay, double az) {
    const double h = radians(deg) / 2.0;
    return {std::cos(h), std::sin(h) * ax, std::sin(h) * ay, std::sin(h) * az};
}

struct Vec {
    double x, y, z;
};

inline Vec rotate(const Quaternion& q, const Vec& v) {
    const Quaternion conj{q.w, -q.x, -q.y, -q.z};
    const Quaternion r = q * Quaternion{0.0, v.x, v.y, v.z} * conj;
    return {r.x, r.y, r.z};
}

// The vertical field in degrees, derived from the output aspect when asked.
inline double verticalField(const ViewModel& view, int dstW, int dstH) {
    if (!view.verticalFovFromAspect) return view.verticalFovDeg;
    const double aspect = static_cast<double>(dstH) / dstW, h = view.horizontalFovDeg;
    switch (view.projection) {
        case ViewProjection::Flat:
            return 2.0 * std::atan(std::tan(radians(h) / 2.0) * aspect) * 180.0 / kPi;
        case ViewProjection::Equirectangular: return h * aspect;
        case ViewProjection::Cylindrical:
            return 2.0 * std::atan(radians(h) / 2.0 * aspect) * 180.0 / kPi;
    }
    return 0.0;
}

// The lens ray of the output point (px, py), in output luma units.
inline Vec lensRay(const ViewModel& view, int dstW, int dstH, double px, double py) {
    const double u = 2.0 * px / dstW - 1.0, v = 2.0 * py / dstH - 1.0;
    const double halfH = radians(view.horizontalFovDeg) / 2.0;
    const double halfV = radians(verticalField(view, dstW, dstH)) / 2.0;
    // The elevation slides the window: the latitude (equirect) or its tangent
    // (the flat picture plane, the cylinder) of the centre row. y runs down.
    const double elevation = radians(view.elevationDeg);
    Vec ray{};
    if (view.projection == ViewProjection::Flat) {
        ray = {u * std::tan(halfH), v * std::tan(halfV) - std::tan(elevation), 1.0};
    } else {
        const double lon = u * halfH;
        const double lat = view.projection == ViewProjection::Equirectangular
                               ? v * halfV - elevation
                               : std::atan(v * std::tan(halfV) - std::tan(elevation));
        ray = {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
    }
    const Quaternion q = aboutAxis(view.yawDeg, 0, 1, 0) * aboutAxis(view.pitchDeg, 1, 0, 0) *
                         aboutAxis(view.rollDeg, 0, 0, 1);
    const double mountDeg = view.mount == Mount::Ceiling ? 90.0 : view.mount == Mount::Floor ? -90.0 : 0.0;
    return rotate(aboutAxis(mountDeg, 1, 0, 0) * q, ray);
}

inline double classicRadius(LensProjection p, double theta) {
    switch (p) {
        case LensProjection::Equisolid: return 2.0 * std::sin(theta / 2.0);
        case LensProjection::Orthographic: return std::sin(theta);
        case LensProjection::Stereographic: return 2.0 * std::tan(theta / 2.0);
        default: return theta;
    }
}

struct Position {
    bool hit;
    double X, Y;
    double theta;  // angle of the ray from the lens axis
};

inline Position sourcePosition(const LensModel& lens, int srcW, int srcH, const Vec& ray) {
    const double h = std::hypot(ray.x, ray.y);
    const double theta = std::atan2(h, ray.z);
    const double phi = std::atan2(ray.y, ray.x);
    Position p{};
    p.theta = theta;
    if (lens.projection == LensProjection::KannalaBrandt) {
        const double t2 = theta * theta;
        const double thetaD =
            theta * (1 + t2 * (lens.k[0] + t2 * (lens.k[1] + t2 * (lens.k[2] + t2 * lens.k[3]))));
        const double xd = thetaD * std::cos(phi), yd = thetaD * std::sin(phi);
        p.X = lens.fx * (xd + lens.skew * yd) + lens.cx + 0.5;
        p.Y = lens.fy * yd + lens.cy + 0.5;
    } else {
        const double f = lens.circleRadius /
                         classicRadius(lens.projection, radians(lens.fieldOfViewDeg) / 2.0);
        const double r = f * classicRadius(lens.projection, theta);
        p.X = lens.circleCentreX + r * std::cos(phi);
        p.Y = lens.circleCentreY + r * std::sin(phi);
    }
    p.hit = theta <= radians(lens.fieldOfViewDeg) / 2.0 && p.X >= 0 && p.X < srcW && p.Y >= 0 &&
            p.Y < srcH;
    return p;
}

}  // namespace lens_reference
