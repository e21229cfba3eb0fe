// Cylindrical views: longitude linear in x, tan(latitude) linear in y (the
// picture unrolled from an upright cylinder); the elevation slides the window
// up the cylinder by tan(elevation).
#pragma once

#include <cmath>

#include "lens/views/longitude.h"

namespace wrp::lens {
namespace {

struct Cylindrical : LongitudeView<Cylindrical> {
    static constexpr ViewRow kRow{ViewProjection::Cylindrical, "cylindrical", 360.0, true, 180.0, false};

    static double verticalFieldDeg(double h, double aspect) {
        return 2.0 * std::atan(h / 2.0 * kRadPerDeg * aspect) / kRadPerDeg;
    }
    static bool elevationFits(double elevationDeg, double) { return elevationDeg < 90.0; }

    static void prepare(double halfH, double halfV, double elevation, Geometry& g) {
        g.rangeU = halfH;
        g.rangeV = std::tan(halfV);
        g.shiftV = -std::tan(elevation);  // rows run downwards, elevation upwards
    }

    static double latitude(const Geometry& g, double v) { return std::atan(v * g.rangeV + g.shiftV); }
    static double coordinateOfLatitude(const Geometry& g, double sinLat, double cosLat) {
        return (sinLat / cosLat - g.shiftV) / g.rangeV;
    }
};

}  // namespace
}  // namespace wrp::lens
