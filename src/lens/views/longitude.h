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

    // What every block of a row shares (see planKnots()).
    struct RowPlan {
        double cosLat, sinLat;  // of the row's latitude
        double stepX, lonStep;
        double lowest, cosAtLowest;  // the longitude where cos(theta) is least along the circle
        double cosAt(const Geometry& g, double lon) const {
            const float(*R)[3] = g.rotation;
            return sinLat * R[2][1] + cosLat * (std::sin(lon) * R[2][0] + std::cos(lon) * R[2][2]);
        }
    };

    // The row's rays lie on the circle of latitude lat, at longitude
    // lon(x) = (x toU - 1) rangeU: speed cos(lat) per radian of longitude and,
    // within the sphere, an acceleration of cos(lat) |sin(lat)|. Along it
    // cos(theta) = z = sin(lat) R21 + cos(lat) (sin(lon) R20 + cos(lon) R22),
    // least at lon = atan2(R20, R22) + pi (its one minimum) or at an end.
    static RowPlan rowPlan(const Geometry& g, double v, double stepX) {
        const float(*R)[3] = g.rotation;
        const double lat = Model::latitude(g, v);
        RowPlan row;
        row.cosLat = std::cos(lat);
        row.sinLat = std::sin(lat);
        row.stepX = stepX;
        row.lonStep = stepX * g.toU * g.rangeU;
        row.lowest = std::atan2(static_cast<double>(R[2][0]), static_cast<double>(R[2][2])) + kPiD;
        if (row.lowest > kPiD) row.lowest -= 2.0 * kPiD;
        row.cosAtLowest = row.cosAt(g, row.lowest);
        return row;
    }

    static void rowSetup(const Geometry& g, const RowPlan& row, double u0, double du, RowSetup& r) {
        const float(*R)[3] = g.rotation;
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(row.sinLat * R[i][1]);
            r.alongSin[i] = static_cast<float>(row.cosLat * R[i][0]);
            r.alongCos[i] = static_cast<float>(row.cosLat * R[i][2]);
        }
        r.lon0 = static_cast<float>(u0 * g.rangeU);
        r.lonStep = static_cast<float>(du * g.rangeU);
    }

    // P = Q(ray(lon)) has
    // |P''| <= lonStep^2 (cos^2(lat) bend + |cos(lat) sin(lat)| slope) per sample.
    // Blocks reaching the field's edge, or longitudes beyond [-pi, pi], are
    // evaluated on every sample.
    static void planKnots(const Geometry& g, const RowPlan& row, long long index, RowSetup& r) {
        r.knotStep = 1;
        r.knotOffset = 0;
        double xa, xb;
        blockReach(row.stepX, index, xa, xb);
        const double lonA = (xa * g.toU - 1.0) * g.rangeU, lonB = (xb * g.toU - 1.0) * g.rangeU;
        if (!(lonA > -kPiD + 1e-6 && lonB < kPiD - 1e-6)) return;
        double least = std::min(row.cosAt(g, lonA), row.cosAt(g, lonB));
        if (row.lowest > lonA && row.lowest < lonB) least = std::min(least, row.cosAtLowest);
        r.reachesFieldEdge = least - 1e-5 <= g.cosHalfField;
        if (r.reachesFieldEdge) return;
        r.raysInFront = least > 1e-5;
        const int entry = boundEntry(least);
        const double cosLat = row.cosLat, sinLat = row.sinLat;
        setKnotStep(row.lonStep * row.lonStep *
                        (cosLat * cosLat * g.bendBound[entry] + std::fabs(cosLat * sinLat) * g.slopeBound[entry]),
                    index, r);
    }
};

}  // namespace
}  // namespace wrp::lens
