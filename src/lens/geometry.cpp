// Validation of the lens and the view, the per-view and per-row constants
// (in double), and the row function. The per-sample work is in rows.h.
#include "lens/geometry.h"

#include <algorithm>
#include <cmath>

#include "lens/lenses.h"
#include "lens/row_levels.h"
#include "lens/rows.h"

namespace wrp::lens {

// Built once per instruction set (rows_*.cpp).
void rowsBaseline(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#if WRP_LENS_AVX2
void rowsAvx2(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#endif

namespace {

bool finite(double v) { return std::isfinite(v); }

}  // namespace

GeometryError checkLens(const LensModel& lens) {
    const LensRow* row = lensRowOf(lens.projection);
    if (row == nullptr) return GeometryError::UnknownProjection;
    const double values[] = {lens.fieldOfViewDeg, lens.circleCentreX, lens.circleCentreY,
                             lens.circleRadius,   lens.fx,            lens.fy,
                             lens.cx,             lens.cy,            lens.skew,
                             lens.k[0],           lens.k[1],          lens.k[2],
                             lens.k[3]};
    for (double v : values)
        if (!finite(v)) return GeometryError::NotFinite;
    const double field = lens.fieldOfViewDeg;
    const bool fieldOk = field > 0.0 && (row->mostFieldIncluded ? field <= row->mostFieldDeg
                                                                : field < row->mostFieldDeg);
    if (!fieldOk) return GeometryError::LensFieldOfView;
    GeometryError error = GeometryError::None;
    Lenses::with(lens.projection, [&](auto model) { error = decltype(model)::check(lens); });
    return error;
}

bool lensRayToSource(const LensModel& lens, const double ray[3], double& X, double& Y) {
    bool hit = false;
    Lenses::with(lens.projection,
                 [&](auto model) { hit = decltype(model)::project(lens, ray, X, Y); });
    return hit;
}

bool sourceToLensRay(const LensModel& lens, double X, double Y, double ray[3]) {
    bool hit = false;
    Lenses::with(lens.projection,
                 [&](auto model) { hit = decltype(model)::unproject(lens, X, Y, ray); });
    return hit;
}

namespace {

// The view's fields in degrees, the vertical one derived when asked.
struct ViewFields {
    double horizontalDeg;
    double verticalDeg;
};

GeometryError checkView(const ViewModel& view, int32_t dstWidth, int32_t dstHeight,
                        ViewFields& fields) {
    if (view.projection < ViewProjection::Flat || view.projection > ViewProjection::Cylindrical ||
        view.mount < Mount::Forward || view.mount > Mount::Floor)
        return GeometryError::UnknownProjection;
    const double values[] = {view.yawDeg,           view.pitchDeg,       view.rollDeg,
                             view.horizontalFovDeg, view.verticalFovDeg, view.elevationDeg};
    for (double v : values)
        if (!finite(v)) return GeometryError::NotFinite;

    const double aspect = static_cast<double>(dstHeight) / dstWidth;
    const double h = view.horizontalFovDeg;
    double v = view.verticalFovDeg;
    bool ok = false;
    switch (view.projection) {
        case ViewProjection::Flat:
            if (view.verticalFovFromAspect)
                v = 2.0 * std::atan(std::tan(h / 2.0 * kRadPerDeg) * aspect) / kRadPerDeg;
            ok = h > 0.0 && h < 180.0 && v > 0.0 && v < 180.0;
            break;
        case ViewProjection::Equirectangular:
            if (view.verticalFovFromAspect) v = h * aspect;
            ok = h > 0.0 && h <= 360.0 && v > 0.0 && v <= 180.0;
            break;
        case ViewProjection::Cylindrical:
            if (view.verticalFovFromAspect)
                v = 2.0 * std::atan(h / 2.0 * kRadPerDeg * aspect) / kRadPerDeg;
            ok = h > 0.0 && h <= 360.0 && v > 0.0 && v < 180.0;
            break;
    }
    if (!ok) return GeometryError::ViewFieldOfView;
    const double elevation = std::fabs(view.elevationDeg);
    const bool elevationOk = view.projection == ViewProjection::Equirectangular
                                 ? elevation + v / 2.0 <= 90.0
                                 : elevation < 90.0;
    if (!elevationOk) return GeometryError::ElevationOutOfRange;
    fields = {h, v};
    return GeometryError::None;
}

using Matrix = double[3][3];

void multiply(const Matrix a, const Matrix b, Matrix out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Right-handed rotation by `angle` radians about axis 0 (x), 1 (y) or 2 (z).
void axisRotation(int axis, double angle, Matrix out) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[r][col] = r == col ? 1.0 : 0.0;
    out[i][i] = c;
    out[i][j] = -s;
    out[j][i] = s;
    out[j][j] = c;
}

// View ray -> lens ray: the mount times Ryaw * Rpitch * Rroll.
void viewToLens(const ViewModel& view, Matrix out) {
    Matrix yaw, pitch, roll, mount, yawPitch, rotation;
    axisRotation(1, view.yawDeg * kRadPerDeg, yaw);
    axisRotation(0, view.pitchDeg * kRadPerDeg, pitch);
    axisRotation(2, view.rollDeg * kRadPerDeg, roll);
    // Ceiling: world down is the lens axis, world forward the top of the picture.
    const double mountAngle = view.mount == Mount::Ceiling ? 90.0 : view.mount == Mount::Floor ? -90.0 : 0.0;
    axisRotation(0, mountAngle * kRadPerDeg, mount);
    multiply(yaw, pitch, yawPitch);
    multiply(yawPitch, roll, rotation);
    multiply(mount, rotation, out);
}

// How far an interpolated sample may stray from the lens formula's position
// (source pixels); float rounding of knots and interpolation adds well under
// 0.002 for sources up to 8192 pixels wide.
constexpr double kInterpolationTolerance = 0.008;

// Flat rows are planned in blocks of kBlock samples counted from the row's
// start (planKnots()), so that every call on a row decides alike, whatever
// its chunks.
constexpr int32_t kMaxKnotStep = 16;

// The entry of Geometry::slopeBound and bendBound for rays with cos(theta) >= least.
int boundEntry(double least) {
    return std::min(
        std::max(static_cast<int>((1.0 - least) * Geometry::kBoundEntries / 2.0 + 1e-9), 0),
        Geometry::kBoundEntries - 1);
}

// The largest knot spacing K whose interpolation error K^2 / 8 * bound
// (bound: on |P''| per sample) stays within the tolerance; 1 if none.
void setKnotStep(double bound, long long index, RowSetup& r) {
    r.knotStep = 1;
    for (int32_t k = kMaxKnotStep; k > 1; k /= 2)
        if (bound * k * k / 8.0 <= kInterpolationTolerance) {
            r.knotStep = k;
            break;
        }
    r.knotOffset = static_cast<int32_t>(index & (r.knotStep - 1));
}

// The output luma span [xa, xb] of the block holding sample `index` of a row,
// with the knots up to kMaxKnotStep samples past either end.
void blockReach(double stepX, long long index, double& xa, double& xb) {
    const double blockStart = static_cast<double>(index & ~static_cast<long long>(kBlock - 1));
    xa = (blockStart + 0.5 - kMaxKnotStep) * stepX;
    xb = (blockStart + 0.5 + kBlock + kMaxKnotStep) * stepX;
}

// Knot spacing and field test for the block of a flat row (at height v)
// holding sample `index` of the row. The row's rays are B + x S over output
// luma x (lens frame); in the view's image plane it is the line (t, y, 1),
// y = v rangeV + shiftV, t = (x toU - 1) rangeU, at distance
// D = sqrt(1 + y^2) from the eye. With sample spacing sigma along it
// and w = t / D, its rays sweep a great circle at angle psi with
// psi' = (sigma / D) / (1 + w^2) and |psi''| = (sigma / D)^2 2|w| / (1 + w^2)^2
// per sample, so the source position P = Q(psi) has
// |P''| <= |Q''| psi'^2 + |Q'| |psi''| <= (sigma / D)^2 (bend + 2|w| slope) / (1 + w^2)^2,
// slope and bend taken over the block's largest theta (the knots past its
// ends included). Linear interpolation between knots K apart strays at most
// K^2 / 8 max |P''|.
void planKnots(const Geometry& g, double v, double stepX, long long index, RowSetup& r) {
    const float(*R)[3] = g.rotation;
    const double rowY = v * g.rangeV + g.shiftV;  // the row's height on the image plane
    double B[3], S[3];
    for (int i = 0; i < 3; ++i) {
        B[i] = -R[i][0] * g.rangeU + R[i][1] * rowY + R[i][2];
        S[i] = R[i][0] * g.toU * g.rangeU;
    }
    double xa, xb;
    blockReach(stepX, index, xa, xb);
    // Smallest cos(theta) over the block: at an end or where its slope
    // vanishes (z / |ray| has one stationary point along a line); compared
    // as cos |cos|, which needs no square root.
    const auto cosAbsCos = [&](double x) {
        const double p[3] = {B[0] + x * S[0], B[1] + x * S[1], B[2] + x * S[2]};
        return p[2] * std::fabs(p[2]) / (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    };
    double least = std::min(cosAbsCos(xa), cosAbsCos(xb));
    const double bs = B[0] * S[0] + B[1] * S[1] + B[2] * S[2];
    const double bb = B[0] * B[0] + B[1] * B[1] + B[2] * B[2];
    const double ss = S[0] * S[0] + S[1] * S[1] + S[2] * S[2];
    const double denominator = S[2] * bs - B[2] * ss;
    if (denominator != 0.0) {
        const double x = (B[2] * bs - S[2] * bb) / denominator;
        if (x > xa && x < xb) least = std::min(least, cosAbsCos(x));
    }
    least = std::copysign(std::sqrt(std::fabs(least)), least);
    // The float rays differ from these by far less than 1e-5 in cos(theta).
    r.reachesFieldEdge = least - 1e-5 <= g.cosHalfField;
    r.raysInFront = least > 1e-5;

    const int entry = boundEntry(least);
    const double slope = g.slopeBound[entry], bend = g.bendBound[entry];
    const double inverseD = 1.0 / std::sqrt(1.0 + rowY * rowY);
    const double ta = (xa * g.toU - 1.0) * g.rangeU * inverseD;
    const double tb = (xb * g.toU - 1.0) * g.rangeU * inverseD;
    const double wLeast = ta <= 0.0 && tb >= 0.0 ? 0.0 : std::min(std::fabs(ta), std::fabs(tb));
    const double wMost = std::max(std::fabs(ta), std::fabs(tb));
    // (bend + 2 w slope) / (1 + w^2)^2 rises to its peak, then falls.
    const double w = std::min(std::max(g.bendPeakAt[entry], wLeast), wMost);
    const double sigma = stepX * g.toU * g.rangeU * inverseD;
    const double spread = (1.0 + w * w) * (1.0 + w * w);
    setKnotStep(sigma * sigma * (bend + 2.0 * w * slope) / spread, index, r);
}

// Knot spacing and misses for the block of an angular row (at latitude lat
// in the view's frame) holding sample `index` of the row. Its rays lie on the
// circle of latitude lat, at longitude lon(x) = (x toU - 1) rangeU: speed
// cos(lat) per radian of longitude and, within the sphere, an acceleration
// of cos(lat) |sin(lat)|, so P = Q(ray(lon)) has
// |P''| <= lonStep^2 (cos^2(lat) bend + |cos(lat) sin(lat)| slope) per sample.
// Blocks reaching the field's edge, or longitudes beyond [-pi, pi], are
// evaluated on every sample.
void planAngularKnots(const Geometry& g, double lat, double stepX, long long index,
                      RowSetup& r) {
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
    setKnotStep(lonStep * lonStep *
                    (cosLat * cosLat * g.bendBound[entry] +
                     std::fabs(cosLat * sinLat) * g.slopeBound[entry]),
                index, r);
}

// The latitude of an angular row at view coordinate v.
double latitudeOfRow(const Geometry& g, double v) {
    return g.view == ViewProjection::Equirectangular ? v * g.rangeV + g.shiftV
                                                     : std::atan(v * g.rangeV + g.shiftV);
}

RowSetup rowSetup(const Geometry& g, double centreY, double firstCentreX, double stepX) {
    const float(*R)[3] = g.rotation;
    const double u0 = firstCentreX * g.toU - 1.0;
    const double du = stepX * g.toU;
    const double v = centreY * g.toV - 1.0;
    RowSetup r{};
    r.knotStep = 1;
    if (g.view == ViewProjection::Flat) {
        const double ray[3] = {u0 * g.rangeU, v * g.rangeV + g.shiftV, 1.0};
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(R[i][0] * ray[0] + R[i][1] * ray[1] + R[i][2] * ray[2]);
            r.step[i] = static_cast<float>(R[i][0] * du * g.rangeU);
        }
    } else {
        const double lat = latitudeOfRow(g, v);
        const double cosLat = std::cos(lat), sinLat = std::sin(lat);
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(sinLat * R[i][1]);
            r.alongSin[i] = static_cast<float>(cosLat * R[i][0]);
            r.alongCos[i] = static_cast<float>(cosLat * R[i][2]);
        }
        r.lon0 = static_cast<float>(u0 * g.rangeU);
        r.lonStep = static_cast<float>(du * g.rangeU);
    }
    return r;
}

}  // namespace

LensModel defaultLensModel(int32_t srcWidth, int32_t srcHeight) {
    LensModel lens;
    lens.circleCentreX = srcWidth / 2.0;
    lens.circleCentreY = srcHeight / 2.0;
    lens.circleRadius = (srcWidth < srcHeight ? srcWidth : srcHeight) / 2.0;
    return lens;
}

const char* geometryErrorName(GeometryError error) {
    switch (error) {
        case GeometryError::None: return "no error";
        case GeometryError::NotFinite: return "value not finite";
        case GeometryError::SizeNotPositive: return "size not positive";
        case GeometryError::UnknownProjection: return "unknown projection or mount";
        case GeometryError::LensFieldOfView: return "lens field of view out of range";
        case GeometryError::ViewFieldOfView: return "view field of view out of range";
        case GeometryError::RadiusNotPositive: return "radius not positive";
        case GeometryError::FocalLengthNotPositive: return "focal length not positive";
        case GeometryError::DistortionNotMonotonic: return "distortion not monotonic";
        case GeometryError::ElevationOutOfRange: return "elevation out of range";
    }
    return "unknown error";
}

GeometryError prepareGeometry(const LensModel& lens, const ViewModel& view, int32_t srcWidth,
                              int32_t srcHeight, int32_t dstWidth, int32_t dstHeight,
                              Geometry& geometry) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return GeometryError::SizeNotPositive;
    ViewFields fields{};
    GeometryError error = checkLens(lens);
    if (error == GeometryError::None) error = checkView(view, dstWidth, dstHeight, fields);
    if (error != GeometryError::None) return error;

    Geometry g;
    g.lens = lens.projection;
    g.view = view.projection;
    g.srcWidth = srcWidth;
    g.srcHeight = srcHeight;
    g.dstWidth = dstWidth;
    g.dstHeight = dstHeight;
    g.toU = 2.0 / dstWidth;
    g.toV = 2.0 / dstHeight;
    const double halfH = fields.horizontalDeg / 2.0 * kRadPerDeg;
    const double halfV = fields.verticalDeg / 2.0 * kRadPerDeg;
    switch (view.projection) {
        case ViewProjection::Flat: g.rangeU = std::tan(halfH), g.rangeV = std::tan(halfV); break;
        case ViewProjection::Equirectangular: g.rangeU = halfH, g.rangeV = halfV; break;
        case ViewProjection::Cylindrical: g.rangeU = halfH, g.rangeV = std::tan(halfV); break;
    }
    // Rows run downwards, elevation upwards.
    const double elevation = view.elevationDeg * kRadPerDeg;
    g.shiftV = view.projection == ViewProjection::Equirectangular ? -elevation : -std::tan(elevation);
    Matrix rotation;
    viewToLens(view, rotation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.rotation[i][j] = static_cast<float>(rotation[i][j]);

    const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
    Lenses::with(lens.projection, [&](auto model) { decltype(model)::prepare(lens, g); });
    g.cosHalfField = static_cast<float>(std::cos(halfField));
    g.narrowField = lens.fieldOfViewDeg <= 180.0;
    g.srcWidthF = static_cast<float>(srcWidth);
    g.srcHeightF = static_cast<float>(srcHeight);
    geometry = g;
    return GeometryError::None;
}

bool rowLevelAvailable(RowLevel level) {
    switch (level) {
        case RowLevel::Baseline: return true;
        case RowLevel::Avx2:
#if WRP_LENS_AVX2
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

namespace {

void rowsAt(RowLevel level, const Geometry& g, const RowSetup& setup, int32_t count, float* X,
            float* Y) {
#if WRP_LENS_AVX2
    if (level == RowLevel::Avx2) return rowsAvx2(g, setup, count, X, Y);
#endif
    (void)level;
    rowsBaseline(g, setup, count, X, Y);
}

}  // namespace

void sourcePositionsOfRowAt(RowLevel level, const Geometry& geometry, double centreY,
                            double firstCentreX, double stepX, int32_t count, float* X, float* Y) {
    if (count <= 0) return;
    // One block at a time, each planned on its own (planKnots()).
    // Sample i of the row is centred at (i + 0.5) stepX.
    const long long firstIndex = static_cast<long long>(std::floor(firstCentreX / stepX));
    const double v = centreY * geometry.toV - 1.0;
    for (int32_t done = 0; done < count;) {
        const long long index = firstIndex + done;
        const int32_t toBlockEnd = kBlock - static_cast<int32_t>(index & (kBlock - 1));
        const int32_t n = count - done < toBlockEnd ? count - done : toBlockEnd;
        RowSetup setup = rowSetup(geometry, centreY, firstCentreX + done * stepX, stepX);
        if (geometry.view == ViewProjection::Flat)
            planKnots(geometry, v, stepX, index, setup);
        else
            planAngularKnots(geometry, latitudeOfRow(geometry, v), stepX, index, setup);
        rowsAt(level, geometry, setup, n, X + done, Y + done);
        done += n;
    }
}

void sourcePositionsOfRow(const Geometry& geometry, double centreY, double firstCentreX,
                          double stepX, int32_t count, float* X, float* Y) {
    const RowLevel best = rowLevelAvailable(RowLevel::Avx2) ? RowLevel::Avx2 : RowLevel::Baseline;
    sourcePositionsOfRowAt(best, geometry, centreY, firstCentreX, stepX, count, X, Y);
}

}  // namespace wrp::lens
