// Flat (rectilinear) views: what a pinhole camera sees. View coordinate
// (u, v) is the ray (u tan(H/2), v tan(V/2) + shift, 1), the shift sliding
// the window on the upright picture plane by -tan(elevation).
#pragma once

#include <cmath>

#include "lens/knots.h"
#include "lens/lens_trait.h"
#include "lens/view_trait.h"

namespace wrp::lens {
namespace {

struct Flat {
    static constexpr ViewRow kRow{ViewProjection::Flat, "flat", 180.0, false, 180.0, false};
    using Rays = LinearRays;

    static double verticalFieldDeg(double h, double aspect) {
        return 2.0 * std::atan(std::tan(h / 2.0 * kRadPerDeg) * aspect) / kRadPerDeg;
    }
    static bool elevationFits(double elevationDeg, double) { return elevationDeg < 90.0; }

    static void prepare(double halfH, double halfV, double elevation, Geometry& g) {
        g.rangeU = std::tan(halfH);
        g.rangeV = std::tan(halfV);
        g.shiftV = -std::tan(elevation);  // rows run downwards, elevation upwards
    }

    static void viewRay(const Geometry& g, double u, double v, double ray[3]) {
        ray[0] = u * g.rangeU;
        ray[1] = v * g.rangeV + g.shiftV;
        ray[2] = 1.0;
    }

    static bool viewCoordinates(const Geometry& g, const double ray[3], double& u, double& v) {
        if (!(ray[2] > 0.0)) return false;
        u = ray[0] / ray[2] / g.rangeU;
        v = (ray[1] / ray[2] - g.shiftV) / g.rangeV;
        return true;
    }

    // What every block of a row shares (see planKnots()).
    struct RowPlan {
        double rowY;  // the row's height on the image plane
        double B[3], S[3];
        double stepX;
        double stationaryX, cosAbsCosAtStationary;  // NaN where z / |ray| has no stationary point
        double inverseD, sigma;
        // cos(theta) |cos(theta)| of the ray at output luma x: needs no square root.
        double cosAbsCos(double x) const {
            const double p[3] = {B[0] + x * S[0], B[1] + x * S[1], B[2] + x * S[2]};
            return p[2] * std::fabs(p[2]) / (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        }
    };

    // The row's rays are B + x S over output luma x (lens frame); in the
    // view's image plane it is the line (t, y, 1), y = v rangeV + shiftV,
    // t = (x toU - 1) rangeU, at distance D = sqrt(1 + y^2) from the eye.
    // With sample spacing sigma along it and w = t / D, its rays sweep a
    // great circle at angle psi with psi' = (sigma / D) / (1 + w^2) and
    // |psi''| = (sigma / D)^2 2|w| / (1 + w^2)^2 per sample.
    static RowPlan rowPlan(const Geometry& g, double v, double stepX) {
        const float(*R)[3] = g.rotation;
        RowPlan row;
        row.rowY = v * g.rangeV + g.shiftV;
        for (int i = 0; i < 3; ++i) {
            row.B[i] = -R[i][0] * g.rangeU + R[i][1] * row.rowY + R[i][2];
            row.S[i] = R[i][0] * g.toU * g.rangeU;
        }
        row.stepX = stepX;
        // z / |ray| has one stationary point along a line.
        const double* B = row.B;
        const double* S = row.S;
        const double bs = B[0] * S[0] + B[1] * S[1] + B[2] * S[2];
        const double bb = B[0] * B[0] + B[1] * B[1] + B[2] * B[2];
        const double ss = S[0] * S[0] + S[1] * S[1] + S[2] * S[2];
        const double denominator = S[2] * bs - B[2] * ss;
        row.stationaryX = row.cosAbsCosAtStationary = NAN;
        if (denominator != 0.0) {
            row.stationaryX = (B[2] * bs - S[2] * bb) / denominator;
            row.cosAbsCosAtStationary = row.cosAbsCos(row.stationaryX);
        }
        row.inverseD = 1.0 / std::sqrt(1.0 + row.rowY * row.rowY);
        row.sigma = stepX * g.toU * g.rangeU * row.inverseD;
        return row;
    }

    static void rowSetup(const Geometry& g, const RowPlan& row, double u0, double du, RowSetup& r) {
        const float(*R)[3] = g.rotation;
        const double ray[3] = {u0 * g.rangeU, row.rowY, 1.0};
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(R[i][0] * ray[0] + R[i][1] * ray[1] + R[i][2] * ray[2]);
            r.step[i] = static_cast<float>(R[i][0] * du * g.rangeU);
        }
    }

    // The source position P = Q(psi) along the row has
    // |P''| <= |Q''| psi'^2 + |Q'| |psi''| <= (sigma / D)^2 (bend + 2|w| slope) / (1 + w^2)^2,
    // slope and bend taken over the block's largest theta (the knots past its
    // ends included). Linear interpolation between knots K apart strays at
    // most K^2 / 8 max |P''|.
    static void planKnots(const Geometry& g, const RowPlan& row, long long index, RowSetup& r) {
        double xa, xb;
        blockReach(row.stepX, index, xa, xb);
        // Smallest cos(theta) over the block: at an end or at the stationary
        // point; compared as cos |cos|.
        double least = std::min(row.cosAbsCos(xa), row.cosAbsCos(xb));
        const bool stationaryWithin = (row.stationaryX > xa) & (row.stationaryX < xb);
        least = std::min(least, stationaryWithin ? row.cosAbsCosAtStationary : least);
        least = std::copysign(std::sqrt(std::fabs(least)), least);
        // The float rays differ from these by far less than 1e-5 in cos(theta).
        r.reachesFieldEdge = least - 1e-5 <= g.cosHalfField;
        r.raysInFront = least > 1e-5;

        const int entry = boundEntry(least);
        const double slope = g.slopeBound[entry], bend = g.bendBound[entry];
        const double ta = (xa * g.toU - 1.0) * g.rangeU * row.inverseD;
        const double tb = (xb * g.toU - 1.0) * g.rangeU * row.inverseD;
        // 0 where the block straddles t = 0; a product, not a branch (points
        // on either side of the view's centre would mispredict it).
        const double wLeast = std::min(std::fabs(ta), std::fabs(tb)) * !((ta <= 0.0) & (tb >= 0.0));
        const double wMost = std::max(std::fabs(ta), std::fabs(tb));
        // (bend + 2 w slope) / (1 + w^2)^2 rises to its peak, then falls.
        const double w = std::min(std::max(g.bendPeakAt[entry], wLeast), wMost);
        const double spread = (1.0 + w * w) * (1.0 + w * w);
        setKnotStep(row.sigma * row.sigma * (bend + 2.0 * w * slope) / spread, index, r);
    }
};

}  // namespace
}  // namespace wrp::lens
