// Preparation: the lens and the view checked once, through their traits
// (lenses.h, views.h), and every per-view constant worked out in double.
#include <algorithm>
#include <cmath>

#include "lens/geometry.h"
#include "lens/lenses.h"
#include "lens/views.h"

namespace wrp::lens {

namespace {

// Validates a lens and a view description, turns the pair into the constants held in a Geometry,
// and maps single points between lens rays, source pixels and output pixels. Work specific to a
// projection goes through Lenses::with and Views::with, which hand a lambda an object used only
// for its type, so that the static functions of that type are called. prepareGeometry runs the
// checks before any constant is computed, because the models' prepare functions rely on them.
// outputOfLensRay works from the Geometry that results, while the two source mappings work from
// the LensModel directly.
bool finite(double v) { return std::isfinite(v); }

// Zero is refused, and so is NaN, which fails every comparison. The orthographic row (180,
// included) accepts a field of exactly 180, whereas the fov row (360, not included) refuses 360.
bool inRange(double value, double most, bool mostIncluded) {
    return value > 0.0 && (mostIncluded ? value <= most : value < most);
}

}  // namespace

bool hasImageCircle(const LensModel& lens) {
    const LensRow* row = Lenses::rowOf(lens.projection);
    return row != nullptr && row->parameters == LensParameters::ImageCircle;
}

// The order matters: a model's own check runs last and may assume a finite field above zero.
// Polynomial::check, for one, divides by half the field when it evaluates its series.
GeometryError checkLens(const LensModel& lens) {
    const LensRow* row = Lenses::rowOf(lens.projection);
    if (row == nullptr) return GeometryError::UnknownProjection;
    // The field of view is judged before the Kannala-Brandt fields, which a
    // caller may have derived from it (fx = radius / field): a field of 0
    // is a wrong field, not an infinite focal length.
    const double circle[] = {lens.fieldOfViewDeg, lens.circleCentreX, lens.circleCentreY, lens.circleRadius};
    for (double v : circle)
        if (!finite(v)) return GeometryError::NotFinite;
    const double field = lens.fieldOfViewDeg;
    if (!inRange(field, row->mostFieldDeg, row->mostFieldIncluded)) return GeometryError::LensFieldOfView;
    const double model[] = {lens.fx,   lens.fy,   lens.cx,   lens.cy,  lens.skew,
                            lens.k[0], lens.k[1], lens.k[2], lens.k[3]};
    for (double v : model)
        if (!finite(v)) return GeometryError::NotFinite;
    GeometryError error = GeometryError::None;
    // The name is looked up in the model itself first, so a model's own check hides its base's.
    // Fov::check tests omega and then calls the base check explicitly.
    Lenses::with(lens.projection, [&](auto model) { error = decltype(model)::check(lens); });
    return error;
}

// The lens is not checked here, so it should have passed checkLens. X and Y mean something only
// when the result is true: Unified and Polynomial, for example, return false beyond the field
// without writing them.
bool lensRayToSource(const LensModel& lens, const double ray[3], double& X, double& Y) {
    bool hit = false;
    Lenses::with(lens.projection, [&](auto model) { hit = decltype(model)::project(lens, ray, X, Y); });
    return hit;
}

bool sourceToLensRay(const LensModel& lens, double X, double Y, double ray[3]) {
    bool hit = false;
    Lenses::with(lens.projection, [&](auto model) { hit = decltype(model)::unproject(lens, X, Y, ray); });
    return hit;
}

namespace {

// The widest field a model's parameters allow in closed form, or its row's.
template <typename Model>
auto mostField(const LensModel& lens, int) -> decltype(Model::mostFieldDeg(lens)) {
    return Model::mostFieldDeg(lens);
}
// The caller passes 0, an int, so the overload above wins whenever Model::mostFieldDeg exists.
// Where it does not, that overload drops out of the candidates and the 0 converts to long, which
// selects this one.
template <typename Model>
double mostField(const LensModel&, long) {
    return Model::kRow.mostFieldDeg;
}

}  // namespace

// Ignores the field already set in the lens and returns degrees, or -1 when the projection is
// unknown or no field tried is accepted, as with a parameter that is not finite.
double widestLensField(const LensModel& lens) {
    const LensRow* row = Lenses::rowOf(lens.projection);
    if (row == nullptr) return -1.0;
    double most = 0.0;
    Lenses::with(lens.projection, [&](auto model) { most = mostField<decltype(model)>(lens, 0); });
    const auto accepts = [&](double field) {
        LensModel trial = lens;
        trial.fieldOfViewDeg = field;
        return checkLens(trial) == GeometryError::None;
    };
    // An open limit is approached from below; the rest (a distortion that
    // turns back) by bisection: each check accepts every narrower field.
    const double edge = row->mostFieldIncluded && most == row->mostFieldDeg ? most : most - 1e-6;
    // An included limit of 180 is tried as 180 itself, an open one of 360 as 359.999999. Bisection
    // is needed only when this first try fails.
    if (accepts(edge)) return edge;
    double low = 0.0, high = edge;
    // Forty halvings narrow even a 360-degree bracket to about 3e-10 degrees. low moves only to
    // accepted fields, so it ends on the valid side of the limit.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2.0;
        if (accepts(mid))
            low = mid;
        else
            high = mid;
    }
    return accepts(low) && low > 0.0 ? low : -1.0;
}

bool outputOfLensRay(const Geometry& g, const double ray[3], double& px, double& py) {
    // The rotation is orthonormal: its transpose turns lens rays back into
    // view rays (the float one the rows use).
    const float(*R)[3] = g.rotation;
    double v[3];
    // The first index of R runs over the sum, which is what makes this the transposed product.
    for (int i = 0; i < 3; ++i) v[i] = R[0][i] * ray[0] + R[1][i] * ray[1] + R[2][i] * ray[2];
    double u = 0.0, w = 0.0;
    bool shown = false;
    Views::with(g.view, [&](auto kind) { shown = decltype(kind)::viewCoordinates(g, v, u, w); });
    // Undoes u = px toU - 1: with an output 1920 wide, u = 0 gives px = 960 and u = 1 gives 1920,
    // which is already outside. px and py are written even when the result is false.
    px = (u + 1.0) / g.toU;
    py = (w + 1.0) / g.toV;
    return shown && px >= 0.0 && px < g.dstWidth && py >= 0.0 && py < g.dstHeight;
}

namespace {

// The view's fields in degrees, the vertical one derived when asked.
struct ViewFields {
    double horizontalDeg;
    double verticalDeg;
};

GeometryError checkView(const ViewModel& view, int32_t dstWidth, int32_t dstHeight, ViewFields& fields) {
    const ViewRow* row = Views::rowOf(view.projection);
    if (row == nullptr || view.mount < Mount::Forward || view.mount > Mount::Floor)
        return GeometryError::UnknownProjection;
    // The vertical field must be finite even when it is about to be replaced by one derived from
    // the aspect.
    const double values[] = {view.yawDeg,           view.pitchDeg,       view.rollDeg,
                             view.horizontalFovDeg, view.verticalFovDeg, view.elevationDeg};
    for (double v : values)
        if (!finite(v)) return GeometryError::NotFinite;

    const double aspect = static_cast<double>(dstHeight) / dstWidth;
    const double h = view.horizontalFovDeg;
    double v = view.verticalFovDeg;
    bool elevationFits = false;
    Views::with(view.projection, [&](auto kind) {
        using Kind = decltype(kind);
        if (view.verticalFovFromAspect) v = Kind::verticalFieldDeg(h, aspect);
        elevationFits = Kind::elevationFits(std::fabs(view.elevationDeg), v);
    });
    // Tested after the derivation, so a derived vertical field obeys the same limits as a given
    // one, and a NaN from it is refused too.
    if (!inRange(h, row->mostHorizontalDeg, row->horizontalIncluded) ||
        !inRange(v, row->mostVerticalDeg, row->verticalIncluded))
        return GeometryError::ViewFieldOfView;
    if (!elevationFits) return GeometryError::ElevationOutOfRange;
    fields = {h, v};
    return GeometryError::None;
}

using Matrix = double[3][3];

// out must be a different array from a and b, since its entries are written while theirs are still
// being read.
void multiply(const Matrix a, const Matrix b, Matrix out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Right-handed rotation by `angle` radians about axis 0 (x), 1 (y) or 2 (z).
void axisRotation(int axis, double angle, Matrix out) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The two axes that turn, in cyclic order: for axis 1 they are 2 and 0, so a positive yaw
    // takes (0, 0, 1) to (sin, 0, cos).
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
    // Floor, at -90 degrees, takes world up (0, -1, 0) to the lens axis (0, 0, 1) and world
    // forward to (0, 1, 0), the bottom of the picture.
    axisRotation(0, mountAngle * kRadPerDeg, mount);
    multiply(yaw, pitch, yawPitch);
    multiply(yawPitch, roll, rotation);
    multiply(mount, rotation, out);
}

}  // namespace

// Assumes the largest circle that fits the frame, centred: 1920 x 1080 gives centre (960, 540) and
// radius 540.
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
        case GeometryError::LensParameters: return "lens parameters out of range";
    }
    // Reached only by a value outside the cases above, such as an integer cast to the enum.
    return "unknown error";
}

GeometryError prepareGeometry(const LensModel& lens, const ViewModel& view, int32_t srcWidth,
                              int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, Geometry& geometry) {
    // Comes first because checkView divides by dstWidth. When both descriptions are wrong, the
    // lens error is the one reported.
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
    const double elevation = view.elevationDeg * kRadPerDeg;
    Views::with(view.projection, [&](auto kind) { decltype(kind)::prepare(halfH, halfV, elevation, g); });
    Matrix rotation;
    viewToLens(view, rotation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.rotation[i][j] = static_cast<float>(rotation[i][j]);

    const double halfField = lens.fieldOfViewDeg / 2.0 * kRadPerDeg;
    Lenses::with(lens.projection, [&](auto model) { decltype(model)::prepare(lens, g); });
    g.cosHalfField = static_cast<float>(std::cos(halfField));
    // Inclusive, since a 180-degree field reaches the plane z = 0 but nothing behind it.
    g.narrowField = lens.fieldOfViewDeg <= 180.0;
    g.srcWidthF = static_cast<float>(srcWidth);
    g.srcHeightF = static_cast<float>(srcHeight);
    // The caller's geometry is assigned only here, so every error return leaves it as it was.
    geometry = g;
    return GeometryError::None;
}

void aimAtLensRay(Mount mount, const double ray[3], double& yawDeg, double& pitchDeg) {
    // The view's centre (0, 0, 1) turned by Ryaw Rpitch is
    // (sin yaw cos pitch, -sin pitch, cos yaw cos pitch), then the mount.
    ViewModel level;
    level.mount = mount;
    Matrix m;
    // The view's angles must be zero by default, so that the matrix is the mount alone; its
    // transpose below takes the ray back to world axes.
    viewToLens(level, m);
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = m[0][i] * ray[0] + m[1][i] * ray[1] + m[2][i] * ray[2];
    yawDeg = std::atan2(w[0], w[2]) / kRadPerDeg;
    // Only ratios enter, so the ray need not have unit length. With the Forward mount, (0, -1, 0)
    // gives a pitch of 90. Roll is not returned because it leaves the view's centre in place.
    pitchDeg = std::atan2(-w[1], std::hypot(w[0], w[2])) / kRadPerDeg;
}

}  // namespace wrp::lens
