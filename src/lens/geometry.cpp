// Validation of the lens and the view, the per-view and per-row constants
// (in double), and the row function. The per-sample work is in rows.h.
#include "lens/geometry.h"

#include <cmath>

#include "lens/row_levels.h"
#include "lens/rows.h"

namespace wrp::lens {

// Built once per instruction set (rows_*.cpp).
void rowsBaseline(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#if WRP_LENS_AVX2
void rowsAvx2(const Geometry& g, const RowSetup& r, int32_t count, float* X, float* Y);
#endif

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kRadPerDeg = kPiD / 180.0;

bool finite(double v) { return std::isfinite(v); }

bool isClassic(LensProjection p) { return p != LensProjection::KannalaBrandt; }

// r(theta) / f of the classic projections.
double radiusPerFocal(LensProjection p, double theta) {
    switch (p) {
        case LensProjection::Equisolid: return 2.0 * std::sin(theta / 2.0);
        case LensProjection::Orthographic: return std::sin(theta);
        case LensProjection::Stereographic: return 2.0 * std::tan(theta / 2.0);
        default: return theta;
    }
}

// d theta_d / d theta > 0 over [0, halfField], checked on a grid fine enough
// for a degree-9 polynomial over at most pi radians.
bool distortionIsMonotonic(const double k[4], double halfField) {
    constexpr int kSteps = 4096;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = halfField * i / kSteps;
        const double t2 = t * t;
        const double slope =
            1.0 + t2 * (3.0 * k[0] + t2 * (5.0 * k[1] + t2 * (7.0 * k[2] + t2 * 9.0 * k[3])));
        if (!(slope > 0.0)) return false;
    }
    return true;
}

GeometryError checkLens(const LensModel& lens) {
    if (lens.projection < LensProjection::Equidistant ||
        lens.projection > LensProjection::KannalaBrandt)
        return GeometryError::UnknownProjection;
    const double values[] = {lens.fieldOfViewDeg, lens.circleCentreX, lens.circleCentreY,
                             lens.circleRadius,   lens.fx,            lens.fy,
                             lens.cx,             lens.cy,            lens.skew,
                             lens.k[0],           lens.k[1],          lens.k[2],
                             lens.k[3]};
    for (double v : values)
        if (!finite(v)) return GeometryError::NotFinite;
    const double field = lens.fieldOfViewDeg;
    const bool fieldOk = field > 0.0 && (lens.projection == LensProjection::Orthographic
                                             ? field <= 180.0  // sin turns back beyond
                                             : field < 360.0);
    if (!fieldOk) return GeometryError::LensFieldOfView;
    if (isClassic(lens.projection)) {
        if (!(lens.circleRadius > 0.0)) return GeometryError::RadiusNotPositive;
    } else {
        if (!(lens.fx > 0.0 && lens.fy > 0.0)) return GeometryError::FocalLengthNotPositive;
        if (!distortionIsMonotonic(lens.k, lens.fieldOfViewDeg / 2.0 * kRadPerDeg))
            return GeometryError::DistortionNotMonotonic;
    }
    return GeometryError::None;
}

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

RowSetup rowSetup(const Geometry& g, double centreY, double firstCentreX, double stepX) {
    const float(*R)[3] = g.rotation;
    const double u0 = firstCentreX * g.toU - 1.0;
    const double du = stepX * g.toU;
    const double v = centreY * g.toV - 1.0;
    RowSetup r{};
    if (g.view == ViewProjection::Flat) {
        const double ray[3] = {u0 * g.rangeU, v * g.rangeV + g.shiftV, 1.0};
        for (int i = 0; i < 3; ++i) {
            r.base[i] = static_cast<float>(R[i][0] * ray[0] + R[i][1] * ray[1] + R[i][2] * ray[2]);
            r.step[i] = static_cast<float>(R[i][0] * du * g.rangeU);
        }
    } else {
        const double lat = g.view == ViewProjection::Equirectangular
                               ? v * g.rangeV + g.shiftV
                               : std::atan(v * g.rangeV + g.shiftV);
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
    if (isClassic(lens.projection)) {
        const double focal = lens.circleRadius / radiusPerFocal(lens.projection, halfField);
        g.centreX = static_cast<float>(lens.circleCentreX);
        g.centreY = static_cast<float>(lens.circleCentreY);
        g.focalX = g.focalY = static_cast<float>(focal);
    } else {
        // OpenCV puts pixel centres on integers, this library at i + 0.5.
        g.centreX = static_cast<float>(lens.cx + 0.5);
        g.centreY = static_cast<float>(lens.cy + 0.5);
        g.focalX = static_cast<float>(lens.fx);
        g.focalY = static_cast<float>(lens.fy);
        g.skew = static_cast<float>(lens.skew);
        for (int i = 0; i < 4; ++i) g.k[i] = static_cast<float>(lens.k[i]);
    }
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

void sourcePositionsOfRowAt(RowLevel level, const Geometry& geometry, double centreY,
                            double firstCentreX, double stepX, int32_t count, float* X, float* Y) {
    if (count <= 0) return;
    const RowSetup setup = rowSetup(geometry, centreY, firstCentreX, stepX);
#if WRP_LENS_AVX2
    if (level == RowLevel::Avx2) return rowsAvx2(geometry, setup, count, X, Y);
#endif
    (void)level;
    rowsBaseline(geometry, setup, count, X, Y);
}

void sourcePositionsOfRow(const Geometry& geometry, double centreY, double firstCentreX,
                          double stepX, int32_t count, float* X, float* Y) {
    const RowLevel best = rowLevelAvailable(RowLevel::Avx2) ? RowLevel::Avx2 : RowLevel::Baseline;
    sourcePositionsOfRowAt(best, geometry, centreY, firstCentreX, stepX, count, X, Y);
}

}  // namespace wrp::lens
