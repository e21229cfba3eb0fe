// Camera geometry: for each output sample, the position in a fisheye source
// frame that it shows.
//
// A LensModel says how the lens turns a ray's angle from its axis into a
// position in the source frame; a ViewModel says which rays the output shows.
// prepareGeometry() checks both once and precomputes every per-view constant
// into a Geometry; sourcePositionsOfRow() then gives the source positions of
// a run of output sample centres on one output row. Nothing here allocates,
// keeps global state or prints; a Geometry is a plain value that any number of
// threads may read at once (e.g. one band of rows each).
//
// Pixel coordinates (every plane, source and output): pixel i covers [i, i+1).
//   - Output luma pixel x has its centre at x + 0.5.
//   - Chroma sample i of a 4:2:0 output has its centre at 2i + 1 in luma units
//     (the centre of its 2x2 luma block): call the row function with
//     centreY = 2j + 1, firstCentreX = 2i0 + 1, stepX = 2.
//   - Source positions come back in source luma pixels: floor(X) is the nearest
//     sample, X - 0.5 the bilinear grid coordinate.
//   - A ray that lies beyond the lens's field of view, outside the image circle
//     or outside the source frame gives NaN in both X and Y. Nothing folds back.
//
// Axes and angles (those of FFmpeg's v360 filter, so results can be checked
// against it): x right, y down, z forward. Positive yaw turns the view right,
// positive pitch up, positive roll turns the view clockwise as seen in the
// source picture; the view's ray is turned by R = Ryaw * Rpitch * Rroll (roll
// first, yaw last), each a right-handed rotation about y, x and z.
// The mount turns the world into the lens's frame: Forward = the lens axis is
// the view origin; Ceiling = the lens looks down, so yaw 0, pitch 0 looks at
// the horizon in the direction of the top of the fisheye picture; Floor = the
// lens looks up, yaw 0, pitch 0 looks at the horizon towards the bottom of the
// picture. See docs/camera-geometry.md.
#pragma once

#include <cstdint>

#include "core/cpu.h"

namespace wrp::lens {

// One value per lens model, in the order of the lens table (lenses.h); each
// model's formulas are its trait in src/lens/models/.
enum class LensProjection : int32_t {
    Equidistant,      // r = f * theta
    Equisolid,        // r = 2f * sin(theta / 2)
    Orthographic,     // r = f * sin(theta), fields up to 180 degrees
    Stereographic,    // r = 2f * tan(theta / 2)
    KannalaBrandt,    // OpenCV's fisheye model, see LensModel
    DoubleSphere,     // xi, alpha (models/double_sphere.h)
    ExtendedUnified,  // alpha, beta (models/extended_unified.h)
    Unified,          // xi, radial-tangential k1, k2, p1, p2 (models/unified.h)
    Fov,              // omega (models/fov.h)
    Polynomial,       // polynomial, inverse polynomial, affine term (models/polynomial.h)
};

struct LensModel {
    LensProjection projection = LensProjection::Equidistant;
    // Full field of view the lens sees, in (0, 360): rays more than half of it
    // away from the axis miss. For the four classic projections the image
    // circle covers exactly this field, which fixes f: r(fieldOfView / 2) = R.
    double fieldOfViewDeg = 180.0;
    // Image circle of the classic projections, in source luma pixels (pixel i
    // covers [i, i+1), so a circle centred on a W x H frame has centre W/2, H/2).
    // defaultLensModel() gives the centred circle touching the shorter sides.
    double circleCentreX = 0.0;
    double circleCentreY = 0.0;
    double circleRadius = 0.0;
    // Kannala-Brandt only, exactly as cv::fisheye takes them (a
    // cv::fisheye::calibrate result plugs in unchanged; OpenCV's pixel centres
    // lie on integers, the conversion is done here):
    //   theta_d = theta (1 + k1 theta^2 + k2 theta^4 + k3 theta^6 + k4 theta^8)
    //   u = fx (x_d + skew * y_d) + cx,  v = fy y_d + cy
    double fx = 0.0;
    double fy = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double skew = 0.0;  // cv::fisheye's alpha
    double k[4] = {0.0, 0.0, 0.0, 0.0};
    // The other calibrated models' own parameters, as their authors define
    // them (see their files in models/); fx, fy, cx, cy, skew as above, the
    // unified model's radial k1, k2 in k[0], k[1].
    double xi = 0.0;                     // double sphere, unified
    double alpha = 0.0;                  // double sphere, extended unified
    double beta = 1.0;                   // extended unified
    double omega = 0.0;                  // FOV, radians
    double tangential[2] = {};           // unified p1, p2
    double affine[3] = {1.0, 0.0, 0.0};  // polynomial c, d, e
    double polynomial[8] = {};           // polynomial a0..a7
    double inversePolynomial[20] = {};   // polynomial q0..q19 (all zero: none)
};

// Equidistant, 180 degrees, the centred circle touching the shorter sides.
LensModel defaultLensModel(int32_t srcWidth, int32_t srcHeight);

// One value per view kind, in the order of the view table (views.h); each
// kind's ray of a sample and knot planner are its trait in src/lens/views/.
enum class ViewProjection : int32_t {
    Flat,             // rectilinear: a pinhole camera
    Equirectangular,  // longitude and latitude linear in x and y
    Cylindrical,      // longitude linear in x, tan(latitude) linear in y
};

enum class Mount : int32_t {
    Forward,  // the lens axis is the view origin
    Ceiling,  // the lens looks down; pitch 0 is the horizon
    Floor,    // the lens looks up; pitch 0 is the horizon
};
constexpr int32_t kMountCount = 3;

struct ViewModel {
    ViewProjection projection = ViewProjection::Flat;
    Mount mount = Mount::Forward;
    double yawDeg = 0.0;
    double pitchDeg = 0.0;
    double rollDeg = 0.0;
    // Horizontal and vertical field, centred on the view direction. Flat: each
    // in (0, 180). Equirectangular and cylindrical: horizontal in (0, 360],
    // vertical in (0, 180] (cylindrical (0, 180)). Unless verticalFovFromAspect
    // is false, the vertical field follows from the output aspect so that
    // output pixels are square.
    double horizontalFovDeg = 90.0;
    bool verticalFovFromAspect = true;
    double verticalFovDeg = 0.0;
    // Slides the output window up (positive) or down without turning the
    // sphere: the centre row shows this latitude of the view's turned frame.
    // Equirectangular: the window stays within +-90 (|elevation| + vertical
    // field / 2 <= 90). Flat and cylindrical, in (-90, 90): the picture plane
    // (the cylinder) stays upright and the window slides on it by
    // tan(elevation), as a shifted lens does, so verticals stay parallel and
    // the vertical field is that of the unshifted window.
    double elevationDeg = 0.0;
};

enum class GeometryError : int32_t {
    None,
    NotFinite,               // a NaN or infinite angle, field, position or coefficient
    SizeNotPositive,         // a source or output width or height <= 0
    UnknownProjection,       // a lens or view projection or mount out of its enum
    LensFieldOfView,         // lens field not in (0, 360); orthographic beyond 180
    ViewFieldOfView,         // view field outside the ranges above
    RadiusNotPositive,       // circle radius <= 0
    FocalLengthNotPositive,  // Kannala-Brandt fx or fy <= 0
    DistortionNotMonotonic,  // Kannala-Brandt theta_d not increasing over the field
    ElevationOutOfRange,     // the elevated window leaves its range (see ViewModel)
    LensParameters,          // a model's own parameter outside its valid set
};

// A short English name for an error ("radius not positive").
const char* geometryErrorName(GeometryError error);

// Everything a row needs, precomputed by prepareGeometry(). Read only.
struct Geometry {
    LensProjection lens = LensProjection::Equidistant;
    ViewProjection view = ViewProjection::Flat;
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;
    // Output luma position -> view's normalised coordinate: u = x * toU - 1.
    double toU = 0.0;
    double toV = 0.0;
    // View coordinate u, v in [-1, 1] -> ray: flat tan, equirectangular and
    // cylindrical longitude (radians); flat tan, equirectangular latitude,
    // cylindrical tan(latitude).
    double rangeU = 0.0;
    double rangeV = 0.0;
    double shiftV = 0.0;        // added to v * rangeV: the elevation, downwards positive
    float rotation[3][3] = {};  // view ray -> lens ray, mount included
    // Lens ray -> source position.
    float centreX = 0.0f;  // source position of the lens axis
    float centreY = 0.0f;
    float focalX = 0.0f;  // f of an image-circle lens, fx and fy of a calibrated one
    float focalY = 0.0f;
    float skew = 0.0f;
    // The lens model's own coefficients, as its trait names them
    // (Kannala-Brandt: k1..k4).
    static constexpr int32_t kLensCoefficients = 24;
    float coefficients[kLensCoefficients] = {};
    float cosHalfField = 0.0f;  // rays with z < cosHalfField * |ray| miss
    bool narrowField = false;   // lens field <= 180 degrees: no hit lies behind the lens plane
    float srcWidthF = 0.0f;
    float srcHeightF = 0.0f;
    // Flat rows: bounds on the lens's first and second derivative (source
    // pixels per radian, and per radian^2) along any great circle, over the
    // rays with cos(theta) >= 1 - 2 (i + 1) / kBoundEntries; infinite within
    // a degree of the back of the lens. They decide how sparsely a row may be
    // evaluated (the planners in src/lens/views/).
    static constexpr int32_t kBoundEntries = 128;
    double slopeBound[kBoundEntries] = {};
    double bendBound[kBoundEntries] = {};
    double bendPeakAt[kBoundEntries] = {};
};

// Checks the lens and the view for frames of srcWidth x srcHeight luma pixels
// corrected to dstWidth x dstHeight, and fills `geometry`. On any error
// `geometry` is left unchanged.
GeometryError prepareGeometry(const LensModel& lens, const ViewModel& view, int32_t srcWidth,
                              int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, Geometry& geometry);

// The lens alone, in double precision, for a lens that checkLens() accepts
// (prepareGeometry() refuses the others): the source position (luma pixels) of
// a lens ray, and the unit lens ray of a source position. Both return false
// for a ray beyond the lens's field (or a position outside the circle it
// covers); neither tests the source frame's edges.
bool lensRayToSource(const LensModel& lens, const double ray[3], double& X, double& Y);
bool sourceToLensRay(const LensModel& lens, double X, double Y, double ray[3]);

// Checks the lens alone: what prepareGeometry() says of it.
GeometryError checkLens(const LensModel& lens);

// Whether the lens's field is an image circle given by its record (the
// models that take circleCentreX, circleCentreY, circleRadius): source
// pixels outside it show no picture.
bool hasImageCircle(const LensModel& lens);

// The widest field of view (degrees) that checkLens() accepts for the lens
// with its other parameters, or a negative value if it accepts none; the
// lens's own field is not read.
double widestLensField(const LensModel& lens);

// Source positions of `count` output samples on one output row: sample n has
// its centre at (firstCentreX + n * stepX, centreY) in output luma units.
// Writes X[n] and Y[n] (source luma pixels, NaN for a miss). Rows take
// most samples from a straight line between samples of the lens formula,
// within 0.008 px of it (docs/camera-geometry.md); a row gives the same bits
// in one call as in calls starting at multiples of 256 samples.
// `level` is the instruction-set level the caller found once, when it
// configured the maps; every level gives the same bits.
void sourcePositionsOfRow(const Geometry& geometry, double centreY, double firstCentreX, double stepX,
                          int32_t count, float* X, float* Y, SimdLevel level);

// Source positions of `count` output points (centres: x, y pairs in output
// luma units, within the output): point i gives X[i], Y[i] as
// sourcePositionsOfRow(geometry, y, x, 1.0, 1, ...) does, on every level.
void sourcePositionsOfPoints(const Geometry& geometry, const double* centres, int32_t count, float* X, float* Y,
                             SimdLevel level);

// The output point (luma units) whose view ray is the lens ray `ray` (any
// length but zero), by the rotation the rows use; false if the view does not
// show that ray (behind a flat view, or outside the output).
bool outputOfLensRay(const Geometry& geometry, const double ray[3], double& px, double& py);

// The yaw and pitch (degrees) that centre the lens ray `ray` in a view of
// this mount (roll does not move the centre).
void aimAtLensRay(Mount mount, const double ray[3], double& yawDeg, double& pitchDeg);

}  // namespace wrp::lens
