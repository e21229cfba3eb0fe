// Equirectangular views: longitude and latitude linear in x and y; the
// elevation shifts the latitude, so the window must stay within +-90.
#pragma once

#include <cmath>

#include "lens/views/longitude.h"

namespace wrp::lens {
namespace {

struct Equirectangular : LongitudeView<Equirectangular> {
    static constexpr ViewRow kRow{
        ViewProjection::Equirectangular, "equirectangular", 360.0, true, 180.0, true};

    static double verticalFieldDeg(double h, double aspect) { return h * aspect; }
    static bool elevationFits(double elevationDeg, double verticalDeg) {
        return elevationDeg + verticalDeg / 2.0 <= 90.0;
    }

    static void prepare(double halfH, double halfV, double elevation, Geometry& g) {
        g.rangeU = halfH;
        g.rangeV = halfV;
        g.shiftV = -elevation;  // rows run downwards, elevation upwards
    }

    static double latitude(const Geometry& g, double v) { return v * g.rangeV + g.shiftV; }
    static double coordinateOfLatitude(const Geometry& g, double sinLat, double cosLat) {
        return (std::atan2(sinLat, cosLat) - g.shiftV) / g.rangeV;
    }
};

}  // namespace
}  // namespace wrp::lens
