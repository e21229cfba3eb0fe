// The camera geometry against a double-precision model written out in the
// test (lens/lens_reference.h), its refusals, its misses and its mounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lens/geometry.h"
#include "lens/lens_reference.h"
#include "lens/lens_trait.h"
#include "lens/views.h"
#include "simd_levels.h"

namespace {

using namespace wrp::lens;
namespace ref = lens_reference;

// A test name from a case's description: letters and digits only.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

struct Settings {
    LensModel lens;
    ViewModel view;
    int srcW, srcH, dstW, dstH;
};

Geometry prepared(const Settings& s) {
    Geometry g;
    EXPECT_EQ(prepareGeometry(s.lens, s.view, s.srcW, s.srcH, s.dstW, s.dstH, g),
              GeometryError::None);
    return g;
}

// Random but valid settings: every lens, view and mount, off-centre circles,
// circles larger than the frame, odd sizes, any angles.
Settings randomSetup(std::mt19937& rng) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Settings s;
    s.srcW = 64 + pick(1900);
    s.srcH = 64 + pick(1100);
    s.dstW = 16 + pick(700);
    s.dstH = 16 + pick(500);
    s.lens = defaultLensModel(s.srcW, s.srcH);
    s.lens.projection = static_cast<LensProjection>(pick(5));
    const double fields[] = {100.0, 180.0, 190.0, 220.0, 270.0};
    s.lens.fieldOfViewDeg =
        s.lens.projection == LensProjection::Orthographic ? uniform(60, 180) : fields[pick(5)];
    s.lens.circleCentreX += uniform(-40, 40);
    s.lens.circleCentreY += uniform(-40, 40);
    s.lens.circleRadius *= uniform(0.6, 1.3);
    if (s.lens.projection == LensProjection::KannalaBrandt) {
        s.lens.fieldOfViewDeg = uniform(90, 200);
        s.lens.fx = uniform(200, 700);
        s.lens.fy = s.lens.fx * uniform(0.95, 1.05);
        s.lens.cx = s.srcW / 2.0 + uniform(-30, 30);
        s.lens.cy = s.srcH / 2.0 + uniform(-30, 30);
        s.lens.skew = uniform(-0.01, 0.01);
        const double k[4] = {uniform(-0.05, 0.05), uniform(-0.01, 0.01), uniform(-0.002, 0.002),
                             uniform(-0.0005, 0.0005)};
        std::memcpy(s.lens.k, k, sizeof k);
    }
    s.view.projection = static_cast<ViewProjection>(pick(3));
    s.view.mount = static_cast<Mount>(pick(3));
    s.view.yawDeg = uniform(-180, 180);
    s.view.pitchDeg = uniform(-90, 90);
    s.view.rollDeg = uniform(-180, 180);
    const bool flat = s.view.projection == ViewProjection::Flat;
    s.view.horizontalFovDeg = flat ? uniform(20, 170) : uniform(30, 360);
    s.view.verticalFovFromAspect = pick(2) == 0;
    s.view.verticalFovDeg = flat ? uniform(20, 170) : uniform(20, 179);
    if (!flat && s.view.verticalFovFromAspect && ref::verticalField(s.view, s.dstW, s.dstH) > 179)
        s.view.verticalFovFromAspect = false;
    // Half of the windows slid up or down, each as far as its kind allows (from
    // a generator of their own: the other settings stay those of the seed).
    std::mt19937 elevations(static_cast<uint32_t>(s.srcW * 7919 + s.dstW * 31 + s.dstH));
    const double highest = s.view.projection == ViewProjection::Equirectangular
                               ? 90.0 - ref::verticalField(s.view, s.dstW, s.dstH) / 2.0
                               : 80.0;
    if (elevations() % 2 == 0)
        s.view.elevationDeg = std::uniform_real_distribution<double>(-highest, highest)(elevations);
    return s;
}

// Near the edge of the field or of the frame the float and double models may
// decide a miss differently; such samples are not compared.
bool nearEdge(const Settings& s, const ref::Position& p) {
    const double margin = 1e-4;
    return std::fabs(p.theta - ref::radians(s.lens.fieldOfViewDeg) / 2.0) < margin ||
           std::fabs(p.X) < 0.01 || std::fabs(p.X - s.srcW) < 0.01 || std::fabs(p.Y) < 0.01 ||
           std::fabs(p.Y - s.srcH) < 0.01;
}

struct Grid {
    const char* name;
    double first, step;  // first sample centre and spacing, output luma units
    int divisor;         // samples per row = dstWidth / divisor
};

const Grid kGrids[] = {{"luma", 0.5, 1.0, 1}, {"4:2:0 chroma", 1.0, 2.0, 2}};

TEST(LensGeometry, MatchesTheDoubleModelOnRandomSettings) {
    std::mt19937 rng(20261223);
    double worst = 0.0;
    long compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Settings s = randomSetup(rng);
        const Geometry g = prepared(s);
        for (const Grid& grid : kGrids) {
            const int count = s.dstW / grid.divisor;
            std::vector<float> X(count), Y(count);
            for (int row : {0, s.dstH / grid.divisor / 3, s.dstH / grid.divisor - 1}) {
                const double centreY = grid.first + row * grid.step;
                sourcePositionsOfRow(g, centreY, grid.first, grid.step, count, X.data(), Y.data(), wrp::SimdLevel::C);
                for (int i = 0; i < count; ++i) {
                    const double centreX = grid.first + i * grid.step;
                    const ref::Position p = ref::sourcePosition(
                        s.lens, s.srcW, s.srcH,
                        ref::lensRay(s.view, s.dstW, s.dstH, centreX, centreY));
                    if (nearEdge(s, p)) continue;
                    ASSERT_EQ(p.hit, !std::isnan(X[i]))
                        << "trial " << trial << " " << grid.name << " sample " << i << " row "
                        << row << ": reference " << p.X << ", " << p.Y << " theta " << p.theta;
                    ASSERT_EQ(std::isnan(X[i]), std::isnan(Y[i]));
                    if (!p.hit) continue;
                    const double error = std::hypot(X[i] - p.X, Y[i] - p.Y);
                    ASSERT_LT(error, 0.01) << "trial " << trial << " " << grid.name << " sample "
                                           << i << " row " << row;
                    worst = std::max(worst, error);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 100000);
    std::printf("largest distance to the double model: %.5f px over %ld samples\n", worst,
                compared);
}

TEST(LensGeometry, EveryInstructionSetGivesTheSameBits) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 100; ++trial) {
        const Settings s = randomSetup(rng);
        const Geometry g = prepared(s);
        const int count = s.dstW;
        std::vector<float> baseX(count), baseY(count), X(count), Y(count);
        sourcePositionsOfRow(g, 0.5 + trial % s.dstH, 0.5, 1.0, count, baseX.data(), baseY.data(),
                             wrp::SimdLevel::C);
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            sourcePositionsOfRow(g, 0.5 + trial % s.dstH, 0.5, 1.0, count, X.data(), Y.data(), level);
            ASSERT_EQ(std::memcmp(baseX.data(), X.data(), count * sizeof(float)), 0) << trial;
            ASSERT_EQ(std::memcmp(baseY.data(), Y.data(), count * sizeof(float)), 0) << trial;
        }
    }
}

// The point calls' positions: each output point gives the bits of a row of
// one sample there, on every level, wherever it lies in its block (its knots
// then lie on either side of it) and at any fraction of a pixel.
TEST(LensGeometry, PointsGiveTheBitsOfARowOfOneSample) {
    std::mt19937 rng(31);
    for (int trial = 0; trial < 60; ++trial) {
        Settings s = randomSetup(rng);
        s.dstW = 300 + 11 * trial;  // past one block of 256
        const Geometry g = prepared(s);
        std::vector<double> centres;
        for (int i = 0; i < 700; ++i) {
            const double x = std::uniform_real_distribution<double>(0.0, s.dstW)(rng);
            const double y = std::uniform_real_distribution<double>(0.0, s.dstH)(rng);
            centres.insert(centres.end(), {i % 7 == 0 ? std::floor(x) + 0.5 : x, y});
        }
        centres.insert(centres.end(), {0.0, 0.0, 255.999, 0.5, 256.0, s.dstH - 0.001, s.dstW - 0.001, 1.5});
        const int count = static_cast<int>(centres.size() / 2);
        std::vector<float> X(count), Y(count);
        for (const wrp::SimdLevel level : wrp_test::levelsHere()) {
            sourcePositionsOfPoints(g, centres.data(), count, X.data(), Y.data(), level);
            for (int i = 0; i < count; ++i) {
                float rowX, rowY;
                sourcePositionsOfRow(g, centres[2 * i + 1], centres[2 * i], 1.0, 1, &rowX, &rowY, level);
                ASSERT_EQ(std::memcmp(&rowX, &X[i], sizeof(float)), 0)
                    << "trial " << trial << " point " << i << " " << wrp_test::nameOf(level);
                ASSERT_EQ(std::memcmp(&rowY, &Y[i], sizeof(float)), 0)
                    << "trial " << trial << " point " << i << " " << wrp_test::nameOf(level);
            }
        }
    }
}

// The lens models' double forms (the lens alone, no view): ray -> source
// position against the reference's textbook formulas, and back to the ray, on
// random rays within the field; rays beyond the field refused both ways.
TEST(LensGeometry, EveryLensModelProjectsAndUnprojectsLikeTheReference) {
    std::mt19937 rng(424242);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    for (int trial = 0; trial < 400; ++trial) {
        Settings s = randomSetup(rng);
        const LensModel& lens = s.lens;
        ASSERT_EQ(checkLens(lens), GeometryError::None) << trial;
        const double halfField = ref::radians(lens.fieldOfViewDeg) / 2.0;
        for (int i = 0; i < 50; ++i) {
            const double theta = uniform(0.0, 1.2 * halfField), phi = uniform(-ref::kPi, ref::kPi);
            const double ray[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                   std::cos(theta)};
            double X = NAN, Y = NAN;
            const bool hit = lensRayToSource(lens, ray, X, Y);
            ASSERT_EQ(hit, theta <= halfField) << "trial " << trial << " theta " << theta;
            if (!hit) {
                // Past the rim of the circle the field covers, outwards from the axis's position.
                const double axis[3] = {0.0, 0.0, 1.0};
                const double edge = halfField * (1.0 - 1e-9);
                const double rim[3] = {std::sin(edge) * std::cos(phi), std::sin(edge) * std::sin(phi),
                                       std::cos(edge)};
                double centreX, centreY, rimX, rimY, back[3];
                ASSERT_TRUE(lensRayToSource(lens, axis, centreX, centreY));
                ASSERT_TRUE(lensRayToSource(lens, rim, rimX, rimY));
                EXPECT_FALSE(sourceToLensRay(lens, centreX + 1.01 * (rimX - centreX),
                                             centreY + 1.01 * (rimY - centreY), back))
                    << "trial " << trial;
                continue;
            }
            // The reference also tests the frame's edges; the lens alone does not.
            const ref::Position p =
                ref::sourcePosition(lens, 1 << 30, 1 << 30, {ray[0], ray[1], ray[2]});
            ASSERT_NEAR(X, p.X, 1e-7) << "trial " << trial;
            ASSERT_NEAR(Y, p.Y, 1e-7) << "trial " << trial;
            double back[3];
            ASSERT_TRUE(sourceToLensRay(lens, X, Y, back)) << "trial " << trial << " theta " << theta;
            for (int a = 0; a < 3; ++a) ASSERT_NEAR(back[a], ray[a], 1e-9) << "trial " << trial;
        }
    }
}

// The view kinds' double forms: the view ray of an output point, turned into
// the lens's frame, is the reference's lens ray, and the inverse gives the
// point back; a flat view shows nothing behind its plane.
// r(theta) = theta up to 1 radian; beyond, one of r, r', r'' is NaN.
template <int NaNAt>
Radial equidistantUpToOneRadian(const LensModel&, double, double theta) {
    Radial q{theta, 1.0, 0.0};
    if (theta > 1.0) (NaNAt == 0 ? q.r : NaNAt == 1 ? q.d1 : q.d2) = NAN;
    return q;
}

TEST(LensGeometry, DerivativeBoundsAreInfiniteFromWhereAModelGivesNaN) {
    const RadialOf radials[] = {equidistantUpToOneRadian<0>, equidistantUpToOneRadian<1>,
                                equidistantUpToOneRadian<2>};
    // Entry i holds rays with theta up to acos(1 - 2 (i + 1) / entries): the
    // first to reach past 1 radian is this one.
    const int firstUndefined = static_cast<int>((1.0 - std::cos(1.0)) * Geometry::kBoundEntries / 2.0);
    for (int which = 0; which < 3; ++which) {
        Geometry g;
        fillDerivativeBounds(radials[which], LensModel{}, 1.0, 1.0, g);
        for (int i = 0; i < Geometry::kBoundEntries; ++i) {
            const bool defined = i < firstUndefined;
            EXPECT_EQ(std::isfinite(g.slopeBound[i]), defined) << "NaN in " << which << ", entry " << i;
            EXPECT_EQ(std::isfinite(g.bendBound[i]), defined) << "NaN in " << which << ", entry " << i;
            if (!defined) EXPECT_EQ(g.bendBound[i], HUGE_VAL);
        }
    }
}

TEST(LensGeometry, EveryViewKindGivesTheRayOfAPointAndThePointOfARay) {
    std::mt19937 rng(97531);
    for (int trial = 0; trial < 300; ++trial) {
        const Settings s = randomSetup(rng);
        const Geometry g = prepared(s);
        for (int i = 0; i < 40; ++i) {
            const double px = std::uniform_real_distribution<double>(0.0, s.dstW)(rng);
            const double py = std::uniform_real_distribution<double>(0.0, s.dstH)(rng);
            const double u = px * g.toU - 1.0, v = py * g.toV - 1.0;
            double ray[3], back[3], u2 = NAN, v2 = NAN;
            bool shown = false, behindShown = true;
            ASSERT_TRUE(Views::with(g.view, [&](auto kind) {
                using Kind = decltype(kind);
                Kind::viewRay(g, u, v, ray);
                shown = Kind::viewCoordinates(g, ray, u2, v2);
                for (int a = 0; a < 3; ++a) back[a] = -ray[a];
                double ignoredU, ignoredV;
                behindShown = Kind::viewCoordinates(g, back, ignoredU, ignoredV);
            }));
            ASSERT_TRUE(shown) << "trial " << trial;
            EXPECT_NEAR(u2, u, 1e-9) << "trial " << trial;
            EXPECT_NEAR(v2, v, 1e-9) << "trial " << trial;
            if (g.view == ViewProjection::Flat) {
                EXPECT_FALSE(behindShown) << "trial " << trial;
            }

            const ref::Vec expected = ref::lensRay(s.view, s.dstW, s.dstH, px, py);
            double lens[3], n = 0.0, m = 0.0, dot = 0.0;
            for (int r = 0; r < 3; ++r)
                lens[r] =
                    g.rotation[r][0] * ray[0] + g.rotation[r][1] * ray[1] + g.rotation[r][2] * ray[2];
            const double e[3] = {expected.x, expected.y, expected.z};
            for (int r = 0; r < 3; ++r) n += lens[r] * lens[r], m += e[r] * e[r], dot += lens[r] * e[r];
            // The rotation is kept in float: within 1e-6 radians of the reference.
            EXPECT_GT(dot / std::sqrt(n * m), std::cos(1e-6)) << "trial " << trial;
        }
    }
}

// The camera library builds a row in chunks of 256 samples. Rows are
// evaluated on knots whose spacing is planned per block of the row, so the
// chunks must give the bits of one call: how a row is split never shows.
TEST(LensGeometry, RowInChunksOf256GivesTheBitsOfOneCall) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 90; ++trial) {
        Settings s = randomSetup(rng);
        s.dstW = 600 + 37 * trial;  // several chunks, the last one short
        const Geometry g = prepared(s);  // wider: the derived vertical fields only shrink
        for (const Grid& grid : kGrids) {
            const int count = s.dstW / grid.divisor;
            const double centreY = grid.first + (trial % (s.dstH / grid.divisor)) * grid.step;
            std::vector<float> wholeX(count), wholeY(count), X(count), Y(count);
            sourcePositionsOfRow(g, centreY, grid.first, grid.step, count, wholeX.data(),
                                 wholeY.data(), wrp::SimdLevel::C);
            for (int x0 = 0; x0 < count; x0 += 256)
                sourcePositionsOfRow(g, centreY, grid.first + x0 * grid.step, grid.step,
                                     std::min(256, count - x0), X.data() + x0, Y.data() + x0, wrp::SimdLevel::C);
            ASSERT_EQ(std::memcmp(wholeX.data(), X.data(), count * sizeof(float)), 0)
                << "trial " << trial << " " << grid.name;
            ASSERT_EQ(std::memcmp(wholeY.data(), Y.data(), count * sizeof(float)), 0)
                << "trial " << trial << " " << grid.name;
        }
    }
}

// Where the centre of a one-pixel view lands, for views aimed by angle.
struct Aim {
    const char* what;
    LensProjection lens;
    double lensField;
    Mount mount;
    double yaw, pitch;
    double expectX, expectY;  // NaN: a miss
};

// gtest prints a parameter it has no printer for byte by byte, padding
// included, which memcheck reports as uninitialised.
void PrintTo(const Aim& a, std::ostream* out) { *out << a.what; }

class LensAim : public ::testing::TestWithParam<Aim> {};

TEST_P(LensAim, CentreRayLandsWhereTheAnglesSay) {
    const Aim& a = GetParam();
    const int size = 1001;  // circle centre 500.5, radius 500.5
    LensModel lens = defaultLensModel(size, size);
    lens.projection = a.lens;
    lens.fieldOfViewDeg = a.lensField;
    ViewModel view;
    view.mount = a.mount;
    view.yawDeg = a.yaw;
    view.pitchDeg = a.pitch;
    Geometry g;
    ASSERT_EQ(prepareGeometry(lens, view, size, size, 1, 1, g), GeometryError::None);
    float X, Y;
    sourcePositionsOfRow(g, 0.5, 0.5, 1.0, 1, &X, &Y, wrp::SimdLevel::C);
    if (std::isnan(a.expectX)) {
        EXPECT_TRUE(std::isnan(X) && std::isnan(Y)) << a.what << ": got " << X << ", " << Y;
    } else {
        EXPECT_NEAR(X, a.expectX, 0.01) << a.what;
        EXPECT_NEAR(Y, a.expectY, 0.01) << a.what;
    }
}

constexpr double kMiss = NAN;
constexpr double kC = 500.5;  // circle centre
constexpr double kR = 500.5;  // circle radius
constexpr auto kEquidistant = LensProjection::Equidistant;

INSTANTIATE_TEST_SUITE_P(
    Angles, LensAim,
    ::testing::Values(
        Aim{"straight ahead", kEquidistant, 180, Mount::Forward, 0, 0, kC, kC},
        Aim{"yaw right 45", kEquidistant, 180, Mount::Forward, 45, 0, kC + kR / 2, kC},
        Aim{"pitch up 45", kEquidistant, 180, Mount::Forward, 0, 45, kC, kC - kR / 2},
        Aim{"yaw left 80", kEquidistant, 180, Mount::Forward, -80, 0, kC - kR * 80 / 90, kC},
        Aim{"100 degrees off axis, 180 lens", kEquidistant, 180, Mount::Forward, 100, 0, kMiss,
            kMiss},
        Aim{"100 degrees off axis, 220 lens", kEquidistant, 220, Mount::Forward, 100, 0,
            kC + kR * 100 / 110, kC},
        Aim{"behind a 220 lens", kEquidistant, 220, Mount::Forward, 180, 0, kMiss, kMiss},
        Aim{"90 degrees down, 190 stereographic", LensProjection::Stereographic, 190,
            Mount::Forward, 0, -90, kC, kC + kR * std::tan(M_PI / 4) / std::tan(M_PI * 47.5 / 180)},
        Aim{"ceiling: ahead is the top of the picture", kEquidistant, 180, Mount::Ceiling, 0,
            -10, kC, kC - kR * 80 / 90},
        Aim{"ceiling: looking down is the centre", kEquidistant, 180, Mount::Ceiling, 0, -90, kC,
            kC},
        Aim{"ceiling: 30 below the horizon, turned right", kEquidistant, 180, Mount::Ceiling, 90,
            -30, kC + kR * 60 / 90, kC},
        Aim{"ceiling: above the horizon misses a 180 lens", kEquidistant, 180, Mount::Ceiling, 0,
            10, kMiss, kMiss},
        Aim{"ceiling: 10 above the horizon, 220 lens", kEquidistant, 220, Mount::Ceiling, 0, 10,
            kC, kC - kR * 100 / 110},
        Aim{"floor: ahead is the bottom of the picture", kEquidistant, 180, Mount::Floor, 0, 10,
            kC, kC + kR * 80 / 90},
        Aim{"floor: looking up is the centre", kEquidistant, 180, Mount::Floor, 0, 90, kC, kC}),
    caseName<Aim>);

// A ceiling camera's horizon panorama: the band from the horizon down to 80
// degrees below it, the horizon along the top. Each row must be one circle of
// the equidistant lens (theta = 90 - depression) and each column one ray
// direction of the picture (yaw 0 up, turning right), written out here in
// closed form.
TEST(LensGeometry, CeilingHorizonPanoramaRowsAreCirclesOfTheLens) {
    constexpr int kW = 720, kH = 160;  // 2 px a degree both ways
    const LensModel lens = defaultLensModel(1920, 1080);  // centre 960, 540, radius 540, 180
    ViewModel view;
    view.projection = ViewProjection::Equirectangular;
    view.mount = Mount::Ceiling;
    view.horizontalFovDeg = 360;
    view.verticalFovFromAspect = false;
    view.verticalFovDeg = 80;
    view.elevationDeg = -40;
    Geometry g;
    ASSERT_EQ(prepareGeometry(lens, view, 1920, 1080, kW, kH, g), GeometryError::None);
    std::vector<float> X(kW), Y(kW);
    double worst = 0.0;
    for (int y = 0; y < kH; ++y) {
        sourcePositionsOfRow(g, y + 0.5, 0.5, 1.0, kW, X.data(), Y.data(), wrp::SimdLevel::C);
        const double theta = 90.0 - 80.0 * (y + 0.5) / kH;  // degrees from the lens axis
        const double r = 540.0 * theta / 90.0;
        for (int x = 0; x < kW; ++x) {
            const double lon = ref::radians(360.0 * (x + 0.5) / kW - 180.0);
            ASSERT_FALSE(std::isnan(X[x])) << "row " << y << " column " << x;
            const double error = std::hypot(X[x] - (960.0 + r * std::sin(lon)),
                                            Y[x] - (540.0 - r * std::cos(lon)));
            ASSERT_LT(error, 0.01) << "row " << y << " column " << x;
            worst = std::max(worst, error);
        }
    }
    std::printf("ceiling horizon panorama: largest distance to the closed form %.5f px\n", worst);
}

// The world azimuth (radians, right of yaw 0) of the equidistant source
// position X, Y of a ceiling camera (lens ray = (x, -z, y) of the world ray).
double ceilingAzimuth(const LensModel& lens, float X, float Y) {
    const double dx = X - lens.circleCentreX, dy = Y - lens.circleCentreY;
    const double theta = std::hypot(dx, dy) / lens.circleRadius * ref::kPi / 2.0;
    const double phi = std::atan2(dy, dx);
    const double lensX = std::sin(theta) * std::cos(phi), lensY = std::sin(theta) * std::sin(phi);
    return std::atan2(lensX, -lensY);
}

// Spread of the world azimuth down one output column: 0 when the column
// shows a world vertical.
double azimuthSpread(const LensModel& lens, const Geometry& g, double column, int height) {
    double low = 1e9, high = -1e9;
    int seen = 0;
    for (int y = 0; y < height; ++y) {
        float X, Y;
        sourcePositionsOfRow(g, y + 0.5, column, 1.0, 1, &X, &Y, wrp::SimdLevel::C);
        if (std::isnan(X)) continue;  // above the horizon of a 180 lens
        const double a = ceilingAzimuth(lens, X, Y);
        low = std::min(low, a), high = std::max(high, a);
        ++seen;
    }
    EXPECT_GT(seen, height / 2);
    return high - low;
}

// A ceiling camera's view slid down by the elevation keeps verticals
// vertical: each column shows one world azimuth. Pitched down instead by the
// same angle, its side columns lean.
TEST(LensGeometry, ElevationKeepsVerticalsVertical) {
    const LensModel lens = defaultLensModel(1920, 1080);
    for (ViewProjection projection : {ViewProjection::Flat, ViewProjection::Cylindrical}) {
        ViewModel view;
        view.projection = projection;
        view.mount = Mount::Ceiling;
        view.yawDeg = 30;
        view.horizontalFovDeg = 100;
        view.elevationDeg = -30;
        Geometry shifted, pitched;
        ASSERT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, shifted), GeometryError::None);
        view.elevationDeg = 0;
        view.pitchDeg = -30;
        ASSERT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, pitched), GeometryError::None);
        for (double column : {0.5, 160.5, 320.5, 639.5}) {
            EXPECT_LT(azimuthSpread(lens, shifted, column, 480), 2e-4)
                << static_cast<int>(projection) << " column " << column;
        }
        if (projection == ViewProjection::Flat) {
            EXPECT_GT(azimuthSpread(lens, pitched, 0.5, 480), 0.1) << "the pitched view's edge";
        }

        // The centre row looks 30 degrees down: 60 from the lens axis.
        float X, Y;
        sourcePositionsOfRow(shifted, 240.0, 320.0, 1.0, 1, &X, &Y, wrp::SimdLevel::C);
        EXPECT_NEAR(std::hypot(X - 960.0, Y - 540.0), 540.0 * 60.0 / 90.0, 0.01);
        EXPECT_NEAR(ceilingAzimuth(lens, X, Y), ref::radians(30), 1e-5);
    }
}

TEST(LensGeometry, DefaultLensIsTheCentredCircleTouchingTheShorterSides) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1080, 1920}, std::pair{1001, 1001}}) {
        const LensModel lens = defaultLensModel(w, h);
        EXPECT_EQ(lens.projection, LensProjection::Equidistant);
        EXPECT_EQ(lens.fieldOfViewDeg, 180.0);
        EXPECT_EQ(lens.circleCentreX, w / 2.0);
        EXPECT_EQ(lens.circleCentreY, h / 2.0);
        EXPECT_EQ(lens.circleRadius, std::min(w, h) / 2.0);
    }
}

TEST(LensGeometry, SourcePositionsOutsideTheFrameMiss) {
    // A circle wider than a 16:9 frame: the rays that would land above or
    // below the frame miss, the ones inside it do not.
    LensModel lens = defaultLensModel(1920, 1080);
    lens.circleRadius = 960;
    ViewModel view;
    view.projection = ViewProjection::Equirectangular;
    view.horizontalFovDeg = 180;
    view.verticalFovFromAspect = false;
    view.verticalFovDeg = 180;
    Geometry g;
    ASSERT_EQ(prepareGeometry(lens, view, 1920, 1080, 181, 181, g), GeometryError::None);
    std::vector<float> X(181), Y(181);
    sourcePositionsOfRow(g, 0.5, 0.5, 1.0, 181, X.data(), Y.data(), wrp::SimdLevel::C);  // straight up
    for (int i = 0; i < 181; ++i) EXPECT_TRUE(std::isnan(X[i])) << i;
    sourcePositionsOfRow(g, 90.5, 0.5, 1.0, 181, X.data(), Y.data(), wrp::SimdLevel::C);  // the horizon
    for (int i = 0; i < 181; ++i) {
        ASSERT_FALSE(std::isnan(X[i])) << i;
        EXPECT_GE(X[i], 0.0f);
        EXPECT_LT(X[i], 1920.0f);
    }
}

// Refusals: each setting alone, the error it gets, the geometry untouched.
struct Refusal {
    const char* what;
    void (*spoil)(LensModel&, ViewModel&, int& dstW);
    GeometryError expected;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.what; }

class LensRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(LensRefusal, IsNamedAndLeavesTheGeometryUnchanged) {
    const Refusal& r = GetParam();
    LensModel lens = defaultLensModel(1920, 1080);
    ViewModel view;
    int dstW = 640;
    r.spoil(lens, view, dstW);
    Geometry g;
    g.dstWidth = 12345;  // a marker: must survive the refusal
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, dstW, 480, g), r.expected) << r.what;
    EXPECT_EQ(g.dstWidth, 12345) << r.what;
}

using L = LensModel;
using V = ViewModel;
constexpr double kInf = INFINITY;

void kannalaBrandt(L& l) {
    l.projection = LensProjection::KannalaBrandt;
    l.fx = l.fy = 500;
    l.cx = 960;
    l.cy = 540;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LensRefusal,
    ::testing::Values(
        Refusal{"NaN yaw", [](L&, V& v, int&) { v.yawDeg = NAN; }, GeometryError::NotFinite},
        Refusal{"infinite pitch", [](L&, V& v, int&) { v.pitchDeg = kInf; },
                GeometryError::NotFinite},
        Refusal{"NaN roll", [](L&, V& v, int&) { v.rollDeg = NAN; }, GeometryError::NotFinite},
        Refusal{"NaN view field", [](L&, V& v, int&) { v.horizontalFovDeg = NAN; },
                GeometryError::NotFinite},
        Refusal{"NaN lens field", [](L& l, V&, int&) { l.fieldOfViewDeg = NAN; },
                GeometryError::NotFinite},
        Refusal{"infinite circle centre", [](L& l, V&, int&) { l.circleCentreX = -kInf; },
                GeometryError::NotFinite},
        Refusal{"NaN distortion", [](L& l, V&, int&) { kannalaBrandt(l), l.k[2] = NAN; },
                GeometryError::NotFinite},
        Refusal{"zero output width", [](L&, V&, int& w) { w = 0; },
                GeometryError::SizeNotPositive},
        Refusal{"lens projection out of range",
                [](L& l, V&, int&) { l.projection = static_cast<LensProjection>(10); },
                GeometryError::UnknownProjection},
        Refusal{"view projection out of range",
                [](L&, V& v, int&) { v.projection = static_cast<ViewProjection>(-1); },
                GeometryError::UnknownProjection},
        Refusal{"mount out of range", [](L&, V& v, int&) { v.mount = static_cast<Mount>(3); },
                GeometryError::UnknownProjection},
        Refusal{"lens field 0", [](L& l, V&, int&) { l.fieldOfViewDeg = 0; },
                GeometryError::LensFieldOfView},
        Refusal{"lens field 360", [](L& l, V&, int&) { l.fieldOfViewDeg = 360; },
                GeometryError::LensFieldOfView},
        Refusal{"orthographic beyond 180",
                [](L& l, V&, int&) {
                    l.projection = LensProjection::Orthographic;
                    l.fieldOfViewDeg = 181;
                },
                GeometryError::LensFieldOfView},
        Refusal{"flat field 180", [](L&, V& v, int&) { v.horizontalFovDeg = 180; },
                GeometryError::ViewFieldOfView},
        Refusal{"flat field negative", [](L&, V& v, int&) { v.horizontalFovDeg = -10; },
                GeometryError::ViewFieldOfView},
        Refusal{"flat vertical field 180",
                [](L&, V& v, int&) {
                    v.verticalFovFromAspect = false;
                    v.verticalFovDeg = 180;
                },
                GeometryError::ViewFieldOfView},
        Refusal{"equirectangular beyond 360",
                [](L&, V& v, int&) {
                    v.projection = ViewProjection::Equirectangular;
                    v.horizontalFovDeg = 361;
                },
                GeometryError::ViewFieldOfView},
        Refusal{"equirectangular vertical from a tall output beyond 180",
                [](L&, V& v, int& w) {
                    v.projection = ViewProjection::Equirectangular;
                    v.horizontalFovDeg = 360;
                    w = 480;  // 480 x 480 at 360 across would need 360 down
                },
                GeometryError::ViewFieldOfView},
        Refusal{"cylindrical vertical 180",
                [](L&, V& v, int&) {
                    v.projection = ViewProjection::Cylindrical;
                    v.verticalFovFromAspect = false;
                    v.verticalFovDeg = 180;
                },
                GeometryError::ViewFieldOfView},
        Refusal{"radius 0", [](L& l, V&, int&) { l.circleRadius = 0; },
                GeometryError::RadiusNotPositive},
        Refusal{"radius negative", [](L& l, V&, int&) { l.circleRadius = -5; },
                GeometryError::RadiusNotPositive},
        Refusal{"fx 0", [](L& l, V&, int&) { kannalaBrandt(l), l.fx = 0; },
                GeometryError::FocalLengthNotPositive},
        Refusal{"fy negative", [](L& l, V&, int&) { kannalaBrandt(l), l.fy = -500; },
                GeometryError::FocalLengthNotPositive},
        // 1 + 3 k1 theta^2 < 0 from theta = 0.82 rad on: inside a 180 field.
        Refusal{"theta_d turning back inside the field",
                [](L& l, V&, int&) { kannalaBrandt(l), l.k[0] = -0.5; },
                GeometryError::DistortionNotMonotonic},
        Refusal{"theta_d turning back only near the edge of a 220 field",
                [](L& l, V&, int&) {
                    kannalaBrandt(l);
                    l.fieldOfViewDeg = 220;
                    l.k[1] = -0.03;  // slope 1 + 5 k2 theta^4 < 0 beyond 1.61 rad (92 deg)
                },
                GeometryError::DistortionNotMonotonic},
        Refusal{"infinite elevation", [](L&, V& v, int&) { v.elevationDeg = kInf; },
                GeometryError::NotFinite},
        Refusal{"equirectangular window past the pole",
                [](L&, V& v, int&) {
                    v.projection = ViewProjection::Equirectangular;
                    v.verticalFovFromAspect = false;
                    v.verticalFovDeg = 80;
                    v.elevationDeg = 50.5;
                },
                GeometryError::ElevationOutOfRange},
        Refusal{"flat window shifted to the zenith", [](L&, V& v, int&) { v.elevationDeg = 90; },
                GeometryError::ElevationOutOfRange},
        Refusal{"cylindrical window shifted to the nadir",
                [](L&, V& v, int&) {
                    v.projection = ViewProjection::Cylindrical;
                    v.elevationDeg = -90;
                },
                GeometryError::ElevationOutOfRange}),
    caseName<Refusal>);

TEST(LensGeometry, AcceptsTheEdgesOfTheRanges) {
    LensModel lens = defaultLensModel(1920, 1080);
    ViewModel view;
    Geometry g;
    lens.fieldOfViewDeg = 359.5;
    view.horizontalFovDeg = 179.5;
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, g), GeometryError::None);
    lens.projection = LensProjection::Orthographic;
    lens.fieldOfViewDeg = 180;
    view.projection = ViewProjection::Equirectangular;
    view.horizontalFovDeg = 360;
    view.verticalFovFromAspect = false;
    view.verticalFovDeg = 180;
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, g), GeometryError::None);
    // Monotonic up to 180 but not beyond: accepted at 180.
    kannalaBrandt(lens);
    lens.fieldOfViewDeg = 180;
    lens.k[1] = -0.03;
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, g), GeometryError::None);
    // A band from the horizon to the nadir.
    view.verticalFovDeg = 90;
    view.elevationDeg = -45;
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, g), GeometryError::None);
    view.projection = ViewProjection::Flat;
    view.horizontalFovDeg = 90;
    view.elevationDeg = 89.5;
    EXPECT_EQ(prepareGeometry(lens, view, 1920, 1080, 640, 480, g), GeometryError::None);
}

TEST(LensGeometry, ErrorsHaveNames) {
    for (int e = 0; e <= static_cast<int>(GeometryError::ElevationOutOfRange); ++e)
        EXPECT_STRNE(geometryErrorName(static_cast<GeometryError>(e)), "unknown error") << e;
}

}  // namespace
