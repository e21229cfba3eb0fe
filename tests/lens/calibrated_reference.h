// The calibrated lens models written out in double precision for the tests,
// straight from their papers' formulas (vector forms, no theta), with
// Newton's method where the toolbox gives no closed-form inverse. The
// library writes them as functions of theta with float vector forms; this
// is the independent account they are compared with.
//   Double sphere: Usenko, Demmel and Cremers, "The Double Sphere Camera
//     Model", 3DV 2018, eq. (40)-(47).
//   Extended unified: Khomutenko, Garcia and Martinet, "An Enhanced Unified
//     Camera Model", RA-L 2016; as restated in the double sphere paper (24)-(31).
//   Unified with radial-tangential distortion: Mei and Rives, "Single View
//     Point Omnidirectional Camera Calibration from Planar Grids", ICRA 2007.
//   FOV: Devernay and Faugeras, "Straight lines have to be straight", 2001.
//   Polynomial: Scaramuzza, Martinelli and Siegwart, "A Toolbox for Easily
//     Calibrating Omnidirectional Cameras", IROS 2006, in the toolbox's axes
//     (first coordinate along the rows, z out of the lens's back).
// Pixel centres: the models' cx, cy count them on integers; positions here
// are in the library's convention (pixel i covers [i, i+1)), hence + 0.5.
#pragma once

#include <cmath>

#include "lens/geometry.h"

namespace calibrated_reference {

using wrp::lens::LensModel;
using wrp::lens::LensProjection;

constexpr double kPi = 3.14159265358979323846;

struct Pixel {
    bool valid;  // the ray lies in the model's domain and the lens's field
    double X, Y;
};

inline double angleFromAxis(const double ray[3]) {
    return std::atan2(std::hypot(ray[0], ray[1]), ray[2]);
}

inline Pixel intrinsic(const LensModel& lens, double mx, double my) {
    return {true, lens.fx * (mx + lens.skew * my) + lens.cx + 0.5, lens.fy * my + lens.cy + 0.5};
}

inline Pixel doubleSphere(const LensModel& lens, const double p[3]) {
    const double x = p[0], y = p[1], z = p[2], xi = lens.xi, a = lens.alpha;
    const double d1 = std::sqrt(x * x + y * y + z * z);
    const double d2 = std::sqrt(x * x + y * y + (xi * d1 + z) * (xi * d1 + z));
    const double w1 = a <= 0.5 ? a / (1 - a) : (1 - a) / a;
    const double w2 = (w1 + xi) / std::sqrt(2 * w1 * xi + xi * xi + 1);
    Pixel px = intrinsic(lens, x / (a * d2 + (1 - a) * (xi * d1 + z)),
                         y / (a * d2 + (1 - a) * (xi * d1 + z)));
    px.valid = z > -w2 * d1;
    return px;
}

inline Pixel extendedUnified(const LensModel& lens, const double p[3]) {
    const double x = p[0], y = p[1], z = p[2], a = lens.alpha, b = lens.beta;
    const double d = std::sqrt(b * (x * x + y * y) + z * z);
    const double w = a <= 0.5 ? a / (1 - a) : (1 - a) / a;
    Pixel px = intrinsic(lens, x / (a * d + (1 - a) * z), y / (a * d + (1 - a) * z));
    px.valid = z > -w * d;
    return px;
}

inline void radialTangential(const LensModel& lens, double mx, double my, double& xd, double& yd) {
    const double r2 = mx * mx + my * my, k1 = lens.k[0], k2 = lens.k[1];
    const double p1 = lens.tangential[0], p2 = lens.tangential[1];
    xd = mx * (1 + k1 * r2 + k2 * r2 * r2) + 2 * p1 * mx * my + p2 * (r2 + 2 * mx * mx);
    yd = my * (1 + k1 * r2 + k2 * r2 * r2) + p1 * (r2 + 2 * my * my) + 2 * p2 * mx * my;
}

inline Pixel unified(const LensModel& lens, const double p[3]) {
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double xs = p[0] / n, ys = p[1] / n, zs = p[2] / n;  // on the unit sphere
    double xd, yd;
    radialTangential(lens, xs / (zs + lens.xi), ys / (zs + lens.xi), xd, yd);
    Pixel px = intrinsic(lens, xd, yd);
    px.valid = zs > -(lens.xi <= 1 ? lens.xi : 1 / lens.xi);
    return px;
}

inline Pixel fov(const LensModel& lens, const double p[3]) {
    const double h = std::hypot(p[0], p[1]), w = lens.omega;
    if (h == 0) return intrinsic(lens, 0, 0);
    // Devernay and Faugeras give r_d = atan(2 r_u tan(w / 2)) / w of r_u = h / z;
    // the same through atan2 holds behind the lens plane too.
    const double rd = p[2] > 0 ? std::atan(2 * (h / p[2]) * std::tan(w / 2)) / w
                               : std::atan2(2 * h * std::tan(w / 2), p[2]) / w;
    return intrinsic(lens, rd * p[0] / h, rd * p[1] / h);
}

// The toolbox's world-to-camera step: theta = atan(z / |(x, y)|) of the point
// in its own axes, rho from the inverse polynomial of theta.
inline Pixel polynomialByInverse(const LensModel& lens, const double p[3]) {
    const double X = p[1], Y = p[0], Z = -p[2];  // the toolbox's axes
    const double norm = std::hypot(X, Y);
    double row = lens.cy + 0.5, col = lens.cx + 0.5;
    if (norm > 0) {
        const double theta = std::atan(Z / norm);
        double rho = 0, power = 1;
        for (double q : lens.inversePolynomial) {
            rho += q * power;
            power *= theta;
        }
        const double x = X / norm * rho, y = Y / norm * rho;
        row += x * lens.affine[0] + y * lens.affine[1];
        col += x * lens.affine[2] + y;
    }
    return {true, col, row};
}

// The camera-to-world step: the sensor point through the affine term's
// inverse, the ray (x, y, f(rho)) in the toolbox's axes.
inline void polynomialRay(const LensModel& lens, double X, double Y, double ray[3]) {
    const double c = lens.affine[0], d = lens.affine[1], e = lens.affine[2];
    const double invdet = 1 / (c - d * e);
    const double row = Y - 0.5 - lens.cy, col = X - 0.5 - lens.cx;
    const double xp = invdet * (row - d * col), yp = invdet * (-e * row + c * col);
    const double rho = std::hypot(xp, yp);
    double zp = 0, power = 1;
    for (double a : lens.polynomial) {
        zp += a * power;
        power *= rho;
    }
    const double n = std::sqrt(xp * xp + yp * yp + zp * zp);
    ray[0] = yp / n;  // back to this library's axes
    ray[1] = xp / n;
    ray[2] = -zp / n;
}

// The pixel whose ray (polynomialRay) is `ray`: Newton's method on the
// pixel, from the centre out, with the ray's angles as the equations. The
// toolbox's own answer when it has no inverse polynomial.
inline Pixel polynomialByIteration(const LensModel& lens, const double ray[3]) {
    const double theta = angleFromAxis(ray), phi = std::atan2(ray[1], ray[0]);
    const auto angles = [&](double X, double Y, double& t, double& f) {
        double r[3];
        polynomialRay(lens, X, Y, r);
        t = angleFromAxis(r);
        f = std::atan2(r[1], r[0]);
    };
    const double cx = lens.cx + 0.5, cy = lens.cy + 0.5;
    if (theta < 1e-12) return {true, cx, cy};
    // Start on the ray's direction at the radius of an equidistant lens of focal -a0.
    double X = cx - lens.polynomial[0] * theta * std::cos(phi);
    double Y = cy - lens.polynomial[0] * theta * std::sin(phi);
    for (int i = 0; i < 100; ++i) {
        double t, f, tx, fx, ty, fy;
        constexpr double e = 1e-6;
        angles(X, Y, t, f);
        angles(X + e, Y, tx, fx);
        angles(X, Y + e, ty, fy);
        const auto wrap = [](double a) { return std::remainder(a, 2 * kPi); };
        const double dt = theta - t, df = wrap(phi - f);
        const double j00 = (tx - t) / e, j01 = (ty - t) / e;
        const double j10 = wrap(fx - f) / e, j11 = wrap(fy - f) / e;
        const double det = j00 * j11 - j01 * j10;
        X += (j11 * dt - j01 * df) / det;
        Y += (j00 * df - j10 * dt) / det;
        if (std::fabs(dt) + std::fabs(df) < 1e-14) break;
    }
    return {true, X, Y};
}

// The reference position of a ray for every calibrated model of this file;
// valid false outside the model's domain or beyond the lens's field.
inline Pixel project(const LensModel& lens, const double ray[3]) {
    Pixel p{};
    switch (lens.projection) {
        case LensProjection::DoubleSphere: p = doubleSphere(lens, ray); break;
        case LensProjection::ExtendedUnified: p = extendedUnified(lens, ray); break;
        case LensProjection::Unified: p = unified(lens, ray); break;
        case LensProjection::Fov: p = fov(lens, ray); break;
        case LensProjection::Polynomial: {
            bool inverse = false;
            for (double q : lens.inversePolynomial) inverse = inverse || q != 0;
            p = inverse ? polynomialByInverse(lens, ray) : polynomialByIteration(lens, ray);
            break;
        }
        default: return {false, 0, 0};
    }
    p.valid = p.valid && angleFromAxis(ray) <= lens.fieldOfViewDeg / 2 * kPi / 180;
    return p;
}

}  // namespace calibrated_reference
