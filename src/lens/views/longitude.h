// What the views whose rows run along circles of latitude share
// (equirectangular, cylindrical): longitude linear in x, the row's latitude
// from the model's latitude(g, v) and back from its coordinateOfLatitude(g,
// sin(lat), cos(lat)).
#pragma once

#include <cmath>

#include "lens/knots.h"
#include "lens/lens_trait.h"
#include "lens/view_trait.h"

namespace wrp::lens {
namespace {

template <typename Model>
struct LongitudeView {
    using Rays = LongitudeRays;

    static void viewRay(const Geometry& g, double u, double v, double ray[3]) {
        const double lon = u * g.rangeU, lat = Model::latitude(g, v);
        ray[0] = std::cos(lat) * std::sin(lon);
        ray[1] = std::sin(lat);
        ray[2] = std::cos(lat) * std::cos(lon);
    }

    static bool viewCoordinates(const Geometry& g, const double ray[3], double& u, double& v) {
        const double across = std::hypot(ray[0], ray[2]);
        u = std::atan2(ray[0], ray[2]) / g.rangeU;
        v = Model::coordinateOfLatitude(g, ray[1], across);
        return true;
    }

    static void rowSetup(const Geometry& g, double u0, double du, double v, RowSetup& r) {
        const float(*R)[3] = g.rotation;
        const double lat = Model::latitude(g, v);
        const double cosLat = std::cos(lat), sinLat = std::sin(lat);
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(sinLat * R[i][1]);
            r.alongSin[i] = static_cast<float>(cosLat * R[i][0]);
            r.alongCos[i] = static_cast<float>(cosLat * R[i][2]);
        }
        r.lon0 = static_cast<float>(u0 * g.rangeU);
        r.lonStep = static_cast<float>(du * g.rangeU);
    }

    // The row's rays lie on the circle of latitude lat, at longitude
    // lon(x) = (x toU - 1) rangeU: speed cos(lat) per radian of longitude and,
    // within the sphere, an acceleration of cos(lat) |sin(lat)|, so
    // P = Q(ray(lon)) has
    // |P''| <= lonStep^2 (cos^2(lat) bend + |cos(lat) sin(lat)| slope) per sample.
    // Blocks reaching the field's edge, or longitudes beyond [-pi, pi], are
    // evaluated on every sample.
    static void planKnots(const Geometry& g, double v, double stepX, long long index, RowSetup& r) {
        const double lat = Model::latitude(g, v);
        r.knotStep = 1;
        r.knotOffset = 0;
        double xa, xb;
        blockReach(stepX, index, xa, xb);
        const double lonA = (xa * g.toU - 1.0) * g.rangeU, lonB = (xb * g.toU - 1.0) * g.rangeU;
        if (!(lonA > -kPiD + 1e-6 && lonB < kPiD - 1e-6)) return;
        // cos(theta) = z = sin(lat) R21 + cos(lat) (sin(lon) R20 + cos(lon) R22),
        // least at an end or at lon = atan2(R20, R22) + pi (its one minimum).
        const float(*R)[3] = g.rotation;
        const double cosLat = std::cos(lat), sinLat = std::sin(lat);
        const auto cosAt = [&](double lon) {
            return sinLat * R[2][1] + cosLat * (std::sin(lon) * R[2][0] + std::cos(lon) * R[2][2]);
        };
        double least = std::min(cosAt(lonA), cosAt(lonB));
        double lowest = std::atan2(static_cast<double>(R[2][0]), static_cast<double>(R[2][2])) + kPiD;
        if (lowest > kPiD) lowest -= 2.0 * kPiD;
        if (lowest > lonA && lowest < lonB) least = std::min(least, cosAt(lowest));
        r.reachesFieldEdge = least - 1e-5 <= g.cosHalfField;
        if (r.reachesFieldEdge) return;
        r.raysInFront = least > 1e-5;
        const int entry = boundEntry(least);
        const double lonStep = stepX * g.toU * g.rangeU;
        setKnotStep(
            lonStep * lonStep *
                (cosLat * cosLat * g.bendBound[entry] + std::fabs(cosLat * sinLat) * g.slopeBound[entry]),
            index, r);
    }
};

}  // namespace
}  // namespace wrp::lens
