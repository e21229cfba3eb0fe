// The calibrated lens models (double sphere, extended unified, unified with
// radial-tangential distortion, FOV, polynomial; Kannala-Brandt past 180
// degrees) against their papers' formulas in double precision
// (lens/calibrated_reference.h): the rows' positions over random views, the
// double forms and their inverses, the widest field each model allows and
// the refusals of parameters outside a model's valid set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lens/calibrated_reference.h"
#include "lens/geometry.h"
#include "lens/lens_reference.h"
#include "simd_levels.h"

namespace {

using namespace wrp::lens;
namespace cal = calibrated_reference;
namespace ref = lens_reference;

using Rng = std::mt19937;

// Each call advances the shared generator, so the order of calls is part of a test's data: one
// draw added or moved changes every value after it. The upper bound is exclusive.
double uniform(Rng& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// fx, fy, cx, cy of a camera of srcW x srcH whose lens reaches `reach`
// normalised units at the frame's shorter half-side.
void randomIntrinsics(Rng& rng, LensModel& lens, int srcW, int srcH, double reach) {
    // For a 1280 x 1024 source and a reach of 1.5 this is 512 / 1.5 = 341 px, scaled to somewhere
    // between 273 and 410.
    lens.fx = std::min(srcW, srcH) / 2.0 / reach * uniform(rng, 0.8, 1.2);
    lens.fy = lens.fx * uniform(rng, 0.97, 1.03);
    lens.cx = srcW / 2.0 + uniform(rng, -20, 20);
    lens.cy = srcH / 2.0 + uniform(rng, -20, 20);
}

// The inverse polynomial rho(t) = f (t + pi/2) + c3 (t + pi/2)^3 written out
// in powers of t = theta - pi/2, as the toolbox stores it.
void equidistantInverse(double f, double c3, double q[20]) {
    // At t = 0 the ray stands 90 degrees off the axis; at t = -pi/2 it lies on the axis and the
    // powers cancel to rho = 0. Expanding (t + h)^3 gives the factors 1, 3h, 3h^2 and h^3 used
    // below.
    const double h = cal::kPi / 2;
    // All 20 coefficients are written, so nothing the array held before survives above the cubic
    // term.
    for (int i = 0; i < 20; ++i) q[i] = 0;
    q[0] = f * h + c3 * h * h * h;
    q[1] = f + 3 * c3 * h * h;
    q[2] = 3 * c3 * h;
    q[3] = c3;
}

// One random lens of a model, with its field as wide as `widest` allows
// (often past 180 degrees).
struct ModelCase {
    // Besides labelling failures, the name is compared as text in InversesLandBackOnTheirPixels,
    // so the entry with an inverse polynomial must keep its exact spelling there and in the table.
    const char* name;
    // Takes the generator and the source's width and height. The lens comes back with its field
    // already set.
    std::function<LensModel(Rng&, int, int)> make;
};

// Has to be the last step of building a lens, because the widest field is computed from the
// parameters set so far. With a widest field of 360 and a cap of 250 the result lies between 175
// and 250 degrees.
LensModel withField(LensModel lens, Rng& rng, double most) {
    const double widest = widestLensField(lens);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns a lens.
    EXPECT_GT(widest, 0.0);
    lens.fieldOfViewDeg = std::min(widest, most) * uniform(rng, 0.7, 1.0);
    return lens;
}

// A polynomial of the toolbox's kind: f(rho) = a0 + a2 rho^2 + a3 rho^3 + a4
// rho^4, with a0 about the radius at 70 degrees; with an inverse polynomial
// of its own (both directions then read their own, as the toolbox's do).
LensModel polynomialLens(Rng& rng, int w, int h, bool inverse) {
    LensModel l;
    l.projection = LensProjection::Polynomial;
    const double side = std::min(w, h) / 2.0;
    l.polynomial[0] = -side * uniform(rng, 0.55, 0.8);
    // Scaled by the shorter half-side so that the quadratic term there is 0.3 to 0.7 of -a0,
    // whatever the frame's size. The next two terms add at most 10% and 5% of that, so f is still
    // negative at that radius.
    l.polynomial[2] = -l.polynomial[0] / (side * side) * uniform(rng, 0.3, 0.7);
    l.polynomial[3] = l.polynomial[2] / side * uniform(rng, -0.1, 0.1);
    l.polynomial[4] = l.polynomial[2] / (side * side) * uniform(rng, -0.05, 0.05);
    if (inverse) {
        // Near the axis the direct polynomial gives a radius of about -a0 * theta, so a slope
        // within 10% of -a0 makes the two directions resemble each other without being exact
        // inverses.
        const double f = -l.polynomial[0] * uniform(rng, 0.9, 1.1);
        // In the worst case rho = f (theta - 0.04 theta^3), which rises until theta = 2.89 rad,
        // about 165 degrees. Half of the 230 degree cap is 115, so the inverse keeps rising over
        // the whole field.
        equidistantInverse(f, f * uniform(rng, -0.04, 0.02), l.inversePolynomial);
    }
    l.affine[0] = uniform(rng, 0.995, 1.005);
    l.affine[1] = uniform(rng, -0.002, 0.002);
    l.affine[2] = uniform(rng, -0.002, 0.002);
    l.cx = w / 2.0 + uniform(rng, -20, 20);
    l.cy = h / 2.0 + uniform(rng, -20, 20);
    return withField(l, rng, 230);
}

// Each entry draws its parameters from inside the set checkLens accepts, then the intrinsics, then
// the field. Members an entry does not set keep the defaults of LensModel.
const ModelCase kModels[] = {
    {"double sphere",
     [](Rng& rng, int w, int h) {
         LensModel l;
         l.projection = LensProjection::DoubleSphere;
         l.xi = uniform(rng, -0.3, 0.8);
         // The range lies on both sides of 0.5, where the double sphere's domain limit changes
         // from alpha / (1 - alpha) to (1 - alpha) / alpha.
         l.alpha = uniform(rng, 0.45, 0.7);
         randomIntrinsics(rng, l, w, h, 1.5);
         return withField(l, rng, 250);
     }},
    {"extended unified",
     [](Rng& rng, int w, int h) {
         LensModel l;
         l.projection = LensProjection::ExtendedUnified;
         // The field is widest at alpha 0.5 and narrows on either side. With beta 1, alpha 0.7
         // ends at 2 acos(-0.3 / 0.7), about 230.8 degrees, so the domain and not the cap of 250
         // can decide.
         l.alpha = uniform(rng, 0.45, 0.75);
         l.beta = uniform(rng, 0.8, 1.3);
         randomIntrinsics(rng, l, w, h, 1.5);
         return withField(l, rng, 250);
     }},
    {"unified, radial-tangential",
     [](Rng& rng, int w, int h) {
         LensModel l;
         l.projection = LensProjection::Unified;
         // Covers both sides of xi = 1: without distortion the edge of the domain is at a cosine
         // of -xi up to there and at the fold, -1/xi, beyond it.
         l.xi = uniform(rng, 0.6, 2.0);
         l.k[0] = uniform(rng, -0.25, 0.05);
         l.k[1] = uniform(rng, -0.01, 0.04);
         // About half of the lenses get tangential terms and the rest stay purely radial, so both
         // kinds are compared.
         if (rng() % 2 == 0) {
             l.tangential[0] = uniform(rng, -0.002, 0.002);
             l.tangential[1] = uniform(rng, -0.002, 0.002);
         }
         l.skew = uniform(rng, -0.002, 0.002);
         randomIntrinsics(rng, l, w, h, 1.0);
         return withField(l, rng, 220);
     }},
    {"fov",
     [](Rng& rng, int w, int h) {
         LensModel l;
         l.projection = LensProjection::Fov;
         l.omega = uniform(rng, 0.5, 1.3);
         randomIntrinsics(rng, l, w, h, 1.2);
         return withField(l, rng, 300);
     }},
    {"polynomial, iterative", [](Rng& rng, int w, int h) { return polynomialLens(rng, w, h, false); }},
    {"polynomial, inverse polynomial",
     [](Rng& rng, int w, int h) { return polynomialLens(rng, w, h, true); }},
};

// Kannala-Brandt has its own comparison with OpenCV in front of the lens;
// past 180 degrees (theta from atan2) only the textbook formula is left.
TEST(CalibratedLens, KannalaBrandtPast180DegreesFollowsTheta) {
    Rng rng(24180);
    LensModel lens;
    lens.projection = LensProjection::KannalaBrandt;
    lens.fx = lens.fy = 250;
    lens.cx = 639.5;
    lens.cy = 479.5;
    lens.k[0] = 0.02;
    lens.k[1] = -0.003;
    // Half of this is the 125 degrees up to which theta is drawn below. With these k the distorted
    // angle is still rising there, its slope about 0.95, so each radius belongs to one angle.
    lens.fieldOfViewDeg = 250;
    for (int i = 0; i < 2000; ++i) {
        const double theta = uniform(rng, 0, 125) * cal::kPi / 180, phi = uniform(rng, -cal::kPi, cal::kPi);
        const double ray[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                               std::cos(theta)};
        const ref::Position p = ref::sourcePosition(lens, 1 << 20, 1 << 20, {ray[0], ray[1], ray[2]});
        double X, Y;
        ASSERT_TRUE(lensRayToSource(lens, ray, X, Y));
        ASSERT_LT(std::hypot(X - p.X, Y - p.Y), 1e-6) << "theta " << theta;
        double back[3];
        ASSERT_TRUE(sourceToLensRay(lens, X, Y, back));
        double again[2];
        ASSERT_TRUE(lensRayToSource(lens, back, again[0], again[1]));
        // The round trip is judged by the distance between pixels, not between rays, which keeps
        // the tolerance in the unit the maps care about. It is looser than the forward check
        // because an inversion error is included.
        ASSERT_LT(std::hypot(again[0] - X, again[1] - Y), 1e-3);
    }
}

// Near the edge of the field or of the frame the float and double models may
// decide a miss differently; such samples are not compared.
bool nearEdge(const LensModel& lens, int srcW, int srcH, const double ray[3], const cal::Pixel& p) {
    // The angular band is 1e-4 rad, about 0.006 degrees, on both sides of the field's edge. The
    // band around the frame is 0.01 px, the same as the position error the row test tolerates.
    return std::fabs(cal::angleFromAxis(ray) - lens.fieldOfViewDeg / 2 * cal::kPi / 180) < 1e-4 ||
           std::fabs(p.X) < 0.01 || std::fabs(p.X - srcW) < 0.01 || std::fabs(p.Y) < 0.01 ||
           std::fabs(p.Y - srcH) < 0.01;
}

TEST(CalibratedLens, RowsMatchThePapersFormulasOnRandomViews) {
    for (const ModelCase& model : kModels) {
        // Seeded anew for each model, so adding or reordering models leaves the lenses and views
        // of the others as they were.
        Rng rng(2024);
        double worst = 0;
        long compared = 0;
        for (int trial = 0; trial < 16; ++trial) {
            // Sources run from 400 x 300 to 1999 x 1199 and outputs from 64 x 48 to 563 x 447.
            // Widths are not rounded, so rows also end in partial vector blocks.
            const int srcW = 400 + static_cast<int>(rng() % 1600), srcH = 300 + static_cast<int>(rng() % 900);
            const int dstW = 64 + static_cast<int>(rng() % 500), dstH = 48 + static_cast<int>(rng() % 400);
            const LensModel lens = model.make(rng, srcW, srcH);
            ViewModel view;
            // The casts rely on both enums having the values 0, 1 and 2; an enumerator added after
            // them is not drawn until the modulus grows.
            view.projection = static_cast<ViewProjection>(rng() % 3);
            view.mount = static_cast<Mount>(rng() % 3);
            view.yawDeg = uniform(rng, -180, 180);
            view.pitchDeg = uniform(rng, -90, 90);
            view.rollDeg = uniform(rng, -180, 180);
            // A flat view's plane reaches infinity at 180 degrees, so its angles stay well below
            // that, while the other projections may go up to a full turn.
            view.horizontalFovDeg =
                view.projection == ViewProjection::Flat ? uniform(rng, 30, 160) : uniform(rng, 60, 360);
            view.verticalFovFromAspect = false;
            view.verticalFovDeg =
                view.projection == ViewProjection::Flat ? uniform(rng, 30, 150) : uniform(rng, 30, 170);
            Geometry g;
            ASSERT_EQ(prepareGeometry(lens, view, srcW, srcH, dstW, dstH, g), GeometryError::None)
                << model.name << " trial " << trial;
            std::vector<float> X(dstW), Y(dstW), levelX(dstW), levelY(dstW);
            for (int row = 0; row < dstH; row += 9) {
                // Samples are taken at pixel centres. The start of 0.5 and step of 1.0 passed for
                // the columns must match the i + 0.5 given to the reference below, or every
                // position is shifted.
                const double centreY = row + 0.5;
                sourcePositionsOfRow(g, centreY, 0.5, 1.0, dstW, X.data(), Y.data(), wrp::SimdLevel::C);
                // Every instruction-set level gives the C form's bits.
                for (wrp::SimdLevel level : wrp_test::levelsHere()) {
                    sourcePositionsOfRow(g, centreY, 0.5, 1.0, dstW, levelX.data(), levelY.data(), level);
                    // Comparing bytes lets the NaN of a missed sample equal itself, which a float
                    // comparison would not, and also demands the same NaN bits at every level.
                    ASSERT_EQ(std::memcmp(levelX.data(), X.data(), sizeof(float) * dstW), 0)
                        << model.name << " " << wrp_test::nameOf(level);
                    ASSERT_EQ(std::memcmp(levelY.data(), Y.data(), sizeof(float) * dstW), 0)
                        << model.name << " " << wrp_test::nameOf(level);
                }
                for (int i = 0; i < dstW; ++i) {
                    const ref::Vec v = ref::lensRay(view, dstW, dstH, i + 0.5, centreY);
                    const double ray[3] = {v.x, v.y, v.z};
                    cal::Pixel p = cal::project(lens, ray);
                    // The reference only knows the lens, so the frame's limits are added here: the
                    // left and top edges are inside, the right and bottom ones outside.
                    p.valid = p.valid && p.X >= 0 && p.X < srcW && p.Y >= 0 && p.Y < srcH;
                    if (nearEdge(lens, srcW, srcH, ray, p)) continue;
                    // A NaN in X marks a sample without a source position. The check works both
                    // ways: a hit the reference misses fails just like a miss it hits.
                    ASSERT_EQ(p.valid, !std::isnan(X[i]))
                        << model.name << " trial " << trial << " row " << row << " sample " << i
                        << ": reference " << p.X << ", " << p.Y << " theta " << cal::angleFromAxis(ray);
                    if (!p.valid) continue;
                    const double error = std::hypot(X[i] - p.X, Y[i] - p.Y);
                    ASSERT_LT(error, 0.01) << model.name << " trial " << trial << " row " << row
                                           << " sample " << i;
                    worst = std::max(worst, error);
                    ++compared;
                }
            }
        }
        // Guards against views that mostly miss the lens, where the loop would pass having
        // compared next to nothing.
        EXPECT_GT(compared, 30000) << model.name;
        std::printf("%-32s %8ld samples, largest distance %.5f px\n", model.name, compared, worst);
    }
}

// The double forms: a ray's position is the paper's, and a pixel's ray lands
// back on the pixel (within 0.001 px), by the library's inverse against the
// reference's forward formula.
TEST(CalibratedLens, InversesLandBackOnTheirPixels) {
    for (const ModelCase& model : kModels) {
        Rng rng(77);
        double worstForward = 0, worstBack = 0;
        for (int trial = 0; trial < 8; ++trial) {
            const LensModel lens = model.make(rng, 1280, 1024);
            for (int i = 0; i < 400; ++i) {
                // Drawn within half the field, so the reference must accept every ray. The frame's
                // limits are not applied here, and positions outside 1280 x 1024 count too.
                const double theta = uniform(rng, 0, lens.fieldOfViewDeg / 2) * cal::kPi / 180;
                const double phi = uniform(rng, -cal::kPi, cal::kPi);
                const double ray[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                       std::cos(theta)};
                const cal::Pixel p = cal::project(lens, ray);
                ASSERT_TRUE(p.valid);
                double X, Y;
                ASSERT_TRUE(lensRayToSource(lens, ray, X, Y)) << model.name;
                worstForward = std::max(worstForward, std::hypot(X - p.X, Y - p.Y));
                double back[3];
                // Starts from the reference's pixel rather than the library's own X and Y, so an
                // error in the library's forward form cannot cancel one in its inverse.
                ASSERT_TRUE(sourceToLensRay(lens, p.X, p.Y, back))
                    << model.name << " trial " << trial << " theta " << theta;
                // With an inverse polynomial the toolbox's two directions are two
                // fits; the library goes back through the direct one.
                if (model.name == std::string("polynomial, inverse polynomial")) continue;
                const cal::Pixel again = cal::project(lens, back);
                worstBack = std::max(worstBack, std::hypot(again.X - p.X, again.Y - p.Y));
            }
        }
        // The worst distances are judged once per model, after all trials, so one model over its
        // limit does not keep the others from being measured.
        EXPECT_LT(worstForward, 1e-6) << model.name;
        EXPECT_LT(worstBack, 1e-3) << model.name;
    }
}

// The widest field a model's parameters allow: the closed-form edge of its
// domain where the paper gives one, accepted; a little more, refused.
TEST(CalibratedLens, WidestFieldIsTheEdgeOfTheModelsDomain) {
    struct Case {
        const char* what;
        std::function<void(LensModel&)> set;
        double expectedDeg;  // 0: only checked against its own neighbourhood
    };
    // Turns the cosine of the angle between the axis and the domain's edge into a full field in
    // degrees: -0.5 is 120 degrees off the axis, a field of 240.
    const auto acos2 = [](double c) { return 2 * std::acos(c) * 180 / cal::kPi; };
    const Case cases[] = {
        {"pinhole (unified, xi 0)", [](LensModel& l) { l.projection = LensProjection::Unified; }, 180},
        {"unified xi 0.5", [](LensModel& l) { l.projection = LensProjection::Unified, l.xi = 0.5; },
         acos2(-0.5)},
        {"unified xi 2 (the fold at -1/xi)",
         [](LensModel& l) { l.projection = LensProjection::Unified, l.xi = 2; }, acos2(-0.5)},
        {"extended unified alpha 0.5 beta 1 (whole sphere)",
         [](LensModel& l) { l.projection = LensProjection::ExtendedUnified, l.alpha = 0.5; }, 360 - 1e-6},
        {"double sphere xi -0.2 alpha 0.6",
         [](LensModel& l) {
             // With alpha above 0.5 the limit uses 0.4 / 0.6 = 0.667, so the edge's cosine is
             // -0.467 / 0.879 = -0.531: 122.05 degrees off the axis, a field of 244.1. The refusal
             // test asks this same lens for 250.
             l.projection = LensProjection::DoubleSphere, l.xi = -0.2, l.alpha = 0.6;
         },
         acos2(-((0.4 / 0.6) - 0.2) / std::sqrt(2 * (0.4 / 0.6) * -0.2 + 0.04 + 1))},
        {"fov", [](LensModel& l) { l.projection = LensProjection::Fov, l.omega = 1; }, 360},
        {"Kannala-Brandt turning back",
         [](LensModel& l) { l.projection = LensProjection::KannalaBrandt, l.k[0] = -0.1; }, 0},
        {"unified with a radial distortion turning back",
         [](LensModel& l) { l.projection = LensProjection::Unified, l.xi = 1, l.k[0] = -0.2; }, 0},
    };
    for (const Case& c : cases) {
        LensModel lens;
        lens.fx = lens.fy = 300;
        lens.cx = lens.cy = 500;
        c.set(lens);
        const double widest = widestLensField(lens);
        if (c.expectedDeg > 0) {
            // The tolerance leaves room for a result just inside an open limit. A pinhole at
            // exactly 180 degrees is refused further down, yet the widest field returned for it
            // has to be accepted.
            EXPECT_NEAR(widest, c.expectedDeg, 1e-5) << c.what;
        }
        lens.fieldOfViewDeg = widest;
        EXPECT_EQ(checkLens(lens), GeometryError::None) << c.what;
        // Skipped where the step would reach 360 degrees, as for the FOV model, whose domain is
        // the whole sphere and has no wider field to refuse.
        lens.fieldOfViewDeg = widest + 1e-3;
        if (widest + 1e-3 < 360) {
            // Any error will do, because the reason differs by model: the domain may end, or the
            // distortion may turn back.
            EXPECT_NE(checkLens(lens), GeometryError::None) << c.what;
        }
    }
}

TEST(CalibratedLens, RefusesParametersOutsideTheModel) {
    struct Case {
        const char* what;
        std::function<void(LensModel&)> set;
        GeometryError error;
    };
    using P = LensProjection;
    using E = GeometryError;
    // Each entry changes an otherwise acceptable lens so that one rule is broken, and names the
    // exact error expected, which also pins down which check reports it.
    const Case cases[] = {
        {"double sphere alpha above 1", [](LensModel& l) { l.projection = P::DoubleSphere, l.alpha = 1.01; },
         E::LensParameters},
        {"double sphere alpha below 0", [](LensModel& l) { l.projection = P::DoubleSphere, l.alpha = -0.01; },
         E::LensParameters},
        {"double sphere xi beyond 1",
         [](LensModel& l) { l.projection = P::DoubleSphere, l.alpha = 0.5, l.xi = 1.2; }, E::LensParameters},
        {"double sphere NaN xi", [](LensModel& l) { l.projection = P::DoubleSphere, l.xi = NAN; },
         E::NotFinite},
        {"double sphere field past its domain",
         [](LensModel& l) { l.projection = P::DoubleSphere, l.alpha = 0.6, l.xi = -0.2, l.fieldOfViewDeg = 250; },
         E::LensFieldOfView},
        {"extended unified beta 0",
         [](LensModel& l) { l.projection = P::ExtendedUnified, l.alpha = 0.6, l.beta = 0; }, E::LensParameters},
        {"extended unified alpha above 1",
         [](LensModel& l) { l.projection = P::ExtendedUnified, l.alpha = 1.5; }, E::LensParameters},
        {"extended unified field past its domain",
         [](LensModel& l) { l.projection = P::ExtendedUnified, l.alpha = 0.7, l.fieldOfViewDeg = 250; },
         E::LensFieldOfView},
        {"unified negative xi", [](LensModel& l) { l.projection = P::Unified, l.xi = -0.1; }, E::LensParameters},
        {"pinhole at 180 degrees", [](LensModel& l) { l.projection = P::Unified, l.fieldOfViewDeg = 180; },
         E::LensFieldOfView},
        {"unified radial distortion turning back",
         [](LensModel& l) { l.projection = P::Unified, l.xi = 1, l.k[0] = -0.5, l.fieldOfViewDeg = 170; },
         E::DistortionNotMonotonic},
        {"unified infinite p2", [](LensModel& l) { l.projection = P::Unified, l.tangential[1] = INFINITY; },
         E::NotFinite},
        {"unified fy 0", [](LensModel& l) { l.projection = P::Unified, l.xi = 1, l.fy = 0; }, E::FocalLengthNotPositive},
        {"fov omega 0", [](LensModel& l) { l.projection = P::Fov, l.omega = 0; }, E::LensParameters},
        {"fov omega pi", [](LensModel& l) { l.projection = P::Fov, l.omega = cal::kPi; }, E::LensParameters},
        {"polynomial a0 not negative",
         [](LensModel& l) { l.projection = P::Polynomial, l.polynomial[0] = 10; }, E::LensParameters},
        {"polynomial affine determinant 0",
         [](LensModel& l) {
             // a0 is given a valid negative value so that the affine part alone is at fault.
             l.projection = P::Polynomial, l.polynomial[0] = -300, l.affine[0] = 0;
         },
         E::LensParameters},
        {"polynomial turning back within the field",
         [](LensModel& l) {
             // f(rho) peaks at rho = 333 with a value of about -263 and falls again. It never
             // reaches 0, so no ray gets to 90 degrees off the axis, while a field of 200 needs
             // 100.
             l.projection = P::Polynomial, l.polynomial[0] = -300, l.polynomial[2] = 1e-3;
             l.polynomial[3] = -2e-6, l.fieldOfViewDeg = 200;
         },
         E::LensFieldOfView},
        {"polynomial inverse falling",
         [](LensModel& l) {
             // The direct polynomial is acceptable here. The inverse is rho = 300 theta - 100
             // theta^3, which rises only up to theta = 1 rad, about 57 degrees, and falls after
             // that.
             l.projection = P::Polynomial, l.polynomial[0] = -300, l.polynomial[2] = 1e-3;
             equidistantInverse(300, -100, l.inversePolynomial);
         },
         E::DistortionNotMonotonic},
    };
    for (const Case& c : cases) {
        LensModel lens;
        lens.fx = lens.fy = 300;
        lens.cx = lens.cy = 500;
        // Valid values for the FOV, double sphere and extended unified models, so a case that sets
        // only another parameter is not refused for these. They are set before the case's own
        // changes, which may override them.
        lens.omega = 1;
        lens.alpha = 0.5;
        c.set(lens);
        EXPECT_EQ(checkLens(lens), c.error) << c.what << ": " << geometryErrorName(checkLens(lens));
    }
}

}  // namespace
