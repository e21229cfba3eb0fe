// The camera geometry against FFmpeg's v360 filter. A square source frame whose
// planes hold each pixel's own x and y (yuv444p16le) goes through v360 with
// nearest interpolation; each output pixel then names the source pixel v360
// picked, to compare with ours. v360 reads a fisheye input as the circle
// inscribed in the frame, as defaultLensModel() does on a square frame.
//
// v360 does not blank rays beyond the lens's field that still land inside the
// square frame (its corners); this library gives them the fill. So the
// agreement is counted over the pixels where v360 picks a source pixel inside
// the image circle, and the pixels where it picks one clearly outside must be
// misses here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lens/geometry.h"

namespace {

using namespace wrp::lens;

constexpr int kSource = 512;  // square source: circle centre 256, radius 256
constexpr int kWidth = 320, kHeight = 240;

struct Case {
    LensProjection lens;
    double lensField;
    ViewProjection view;
    double yaw, pitch, roll, hfov, vfov;
    Mount mount = Mount::Forward;
};

const char* v360Input(LensProjection p) {
    switch (p) {
        case LensProjection::Equidistant: return "fisheye";
        case LensProjection::Equisolid: return "equisolid";
        case LensProjection::Orthographic: return "og";
        case LensProjection::Stereographic: return "sg";
        default: return "?";
    }
}
const char* v360Output(ViewProjection v) {
    return v == ViewProjection::Flat ? "flat" : v == ViewProjection::Equirectangular ? "e"
                                                                                      : "cylindrical";
}
const char* lensName(LensProjection p) {
    const char* names[] = {"equidistant", "equisolid", "orthographic", "stereographic"};
    return names[static_cast<int>(p)];
}
const char* viewName(ViewProjection v) {
    const char* names[] = {"flat", "equirect", "cylindrical"};
    return names[static_cast<int>(v)];
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (LensProjection lens : {LensProjection::Equidistant, LensProjection::Equisolid,
                                LensProjection::Orthographic, LensProjection::Stereographic}) {
        const ViewProjection flat = ViewProjection::Flat, equirect = ViewProjection::Equirectangular,
                             cylindrical = ViewProjection::Cylindrical;
        all.push_back({lens, 180, flat, 0, 0, 0, 90, 70});
        all.push_back({lens, 180, flat, 30, 20, 10, 100, 75});
        all.push_back({lens, 180, flat, -60, -35, -25, 80, 60});
        all.push_back({lens, 180, equirect, 0, 0, 0, 360, 180});
        all.push_back({lens, 180, equirect, 40, -20, 15, 180, 90});
        all.push_back({lens, 180, cylindrical, 0, 0, 0, 360, 100});
        all.push_back({lens, 180, cylindrical, -60, 10, 5, 200, 90});
    }
    // Wider than a hemisphere, and a ceiling camera's band below the horizon
    // (v360 has no mount: there the lens pitched down is pitch + 90).
    all.push_back({LensProjection::Equidistant, 220, ViewProjection::Equirectangular, 0, 0, 0, 360, 180});
    all.push_back({LensProjection::Equisolid, 190, ViewProjection::Flat, 10, 80, 0, 120, 90});
    all.push_back({LensProjection::Stereographic, 220, ViewProjection::Cylindrical, 90, 0, 0, 360, 120});
    all.push_back({LensProjection::Equidistant, 190, ViewProjection::Equirectangular, 0, -30, 0, 360,
                   70, Mount::Ceiling});
    return all;
}

struct Agreement {
    long compared = 0, measured = 0, within = 0, beyondField = 0, beyondFieldShownHere = 0;
    double sumDistance = 0.0;
};

class V360 : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string ffmpeg = WRP_FFMPEG;
        ASSERT_FALSE(ffmpeg.empty())
            << "ffmpeg was not found when the build was configured: install it (scripts/test.sh does)";
        dir_ = "/tmp/wrp_v360_" + std::to_string(getpid());
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
        // Planes: x, y, and a marker that is 0 only where v360 blanks (it
        // gives blank pixels the values of source pixel 0, 0).
        std::vector<uint16_t> planes(3 * kSource * kSource);
        for (int y = 0; y < kSource; ++y)
            for (int x = 0; x < kSource; ++x) {
                const int i = y * kSource + x;
                planes[i] = static_cast<uint16_t>(x);
                planes[kSource * kSource + i] = static_cast<uint16_t>(y);
                planes[2 * kSource * kSource + i] = (x | y) ? 1000 : 0;
            }
        std::ofstream(dir_ + "/in.yuv", std::ios::binary)
            .write(reinterpret_cast<const char*>(planes.data()), planes.size() * 2);
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
    }

    // v360's picks for one case: x, y and marker planes of width x height.
    std::vector<uint16_t> runV360(const Case& c, double yaw, double pitch, int width = kWidth,
                                  int height = kHeight) {
        char filter[400];
        std::snprintf(filter, sizeof filter,
                      "v360=input=%s:ih_fov=%g:iv_fov=%g:output=%s:yaw=%g:pitch=%g:roll=%g:"
                      "h_fov=%g:v_fov=%g:interp=near:w=%d:h=%d",
                      v360Input(c.lens), c.lensField, c.lensField, v360Output(c.view), yaw, pitch,
                      c.roll, c.hfov, c.vfov, width, height);
        const std::string command = std::string(WRP_FFMPEG) +
                                    " -nostdin -loglevel error -y -f rawvideo -pix_fmt yuv444p16le"
                                    " -s " + std::to_string(kSource) + "x" + std::to_string(kSource) +
                                    " -i " + dir_ + "/in.yuv -vf " + filter +
                                    " -f rawvideo -pix_fmt yuv444p16le " + dir_ + "/out.yuv";
        std::vector<uint16_t> out(3 * width * height);
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "ffmpeg failed: " << command;
            return {};
        }
        std::ifstream(dir_ + "/out.yuv", std::ios::binary)
            .read(reinterpret_cast<char*>(out.data()), out.size() * 2);
        return out;
    }

    std::string dir_;
};

// Our picks for the rows of g against v360's from row firstRow of its
// width x v360Height output (as wide as ours).
Agreement agreement(const std::vector<uint16_t>& v360, int v360Height, int firstRow,
                    const Geometry& g) {
    const int width = g.dstWidth, plane = width * v360Height;
    Agreement a;
    std::vector<float> X(width), Y(width);
    const double centre = kSource / 2.0, radius = kSource / 2.0;
    for (int y = 0; y < g.dstHeight; ++y) {
        sourcePositionsOfRow(g, y + 0.5, 0.5, 1.0, width, X.data(), Y.data(), wrp::SimdLevel::C);
        for (int x = 0; x < width; ++x) {
            const int i = (firstRow + y) * width + x;
            if (v360[2 * plane + i] == 0) continue;  // blank in v360
            const int vx = v360[i], vy = v360[plane + i];
            const double fromCentre = std::hypot(vx + 0.5 - centre, vy + 0.5 - centre);
            if (fromCentre > radius + 1.5) {
                ++a.beyondField;
                if (!std::isnan(X[x])) ++a.beyondFieldShownHere;
                continue;
            }
            if (fromCentre > radius - 1.5) continue;  // on the rim: either may blank
            ++a.compared;
            if (std::isnan(X[x])) continue;
            const double dx = std::floor(X[x]) - vx, dy = std::floor(Y[x]) - vy;
            a.sumDistance += std::hypot(X[x] - (vx + 0.5), Y[x] - (vy + 0.5));
            ++a.measured;
            if (std::fabs(dx) <= 1 && std::fabs(dy) <= 1) ++a.within;
        }
    }
    return a;
}

double share(const Agreement& a) { return 100.0 * a.within / std::max(a.compared, 1L); }

TEST_F(V360, NearestPicksAgreeWithinOnePixel) {
    std::printf("%-13s %-11s %5s %26s %9s %8s %9s %12s\n", "lens", "view", "field", "yaw/pitch/roll fov",
                "compared", "<=1 px", "mean px", "beyond field");
    for (const Case& c : cases()) {
        // v360 has no mount: a ceiling view at pitch p (yaw 0) is its pitch p + 90.
        const double v360Pitch = c.mount == Mount::Ceiling ? c.pitch + 90.0 : c.pitch;
        const std::vector<uint16_t> v360 = runV360(c, c.yaw, v360Pitch);
        ASSERT_FALSE(v360.empty());

        LensModel lens = defaultLensModel(kSource, kSource);
        lens.projection = c.lens;
        lens.fieldOfViewDeg = c.lensField;
        ViewModel view;
        view.projection = c.view;
        view.mount = c.mount;
        view.yawDeg = c.yaw;
        view.pitchDeg = c.pitch;
        view.rollDeg = c.roll;
        view.horizontalFovDeg = c.hfov;
        view.verticalFovFromAspect = false;
        view.verticalFovDeg = c.vfov;
        Geometry g;
        ASSERT_EQ(prepareGeometry(lens, view, kSource, kSource, kWidth, kHeight, g),
                  GeometryError::None);

        const Agreement a = agreement(v360, kHeight, 0, g);
        char angles[96];
        std::snprintf(angles, sizeof angles, "%g/%g/%g %gx%g%s", c.yaw, c.pitch, c.roll, c.hfov,
                      c.vfov, c.mount == Mount::Ceiling ? " ceiling" : "");
        std::printf("%-13s %-11s %5g %26s %9ld %7.2f%% %9.3f %12ld\n", lensName(c.lens),
                    viewName(c.view), c.lensField, angles, a.compared, share(a),
                    a.sumDistance / std::max(a.measured, 1L), a.beyondField);
        EXPECT_GT(a.compared, kWidth * kHeight / 5) << angles;
        EXPECT_GE(share(a), 99.0) << lensName(c.lens) << " " << viewName(c.view) << " " << angles;
        EXPECT_EQ(a.beyondFieldShownHere, 0) << lensName(c.lens) << " " << viewName(c.view) << " "
                                             << angles << ": rays beyond the field must miss";
    }
}

// A ceiling camera's horizon panorama (the window slid 40 degrees down, 80
// high) has no v360 form of its own, but its rows are rows of v360's full
// sphere at the same scale: v360's equirect 360 x 180 with the lens pitched
// down (pitch 90, as there is no mount), from its horizon row on.
TEST_F(V360, ElevatedWindowIsABandOfTheFullSphere) {
    constexpr int kPerDegree = 2, kBandWidth = 360 * kPerDegree, kBandHeight = 80 * kPerDegree;
    const Case sphere{LensProjection::Equidistant, 190, ViewProjection::Equirectangular, 0, 90, 0,
                      360, 180};
    const std::vector<uint16_t> v360 = runV360(sphere, 0, 90, kBandWidth, 180 * kPerDegree);
    ASSERT_FALSE(v360.empty());

    LensModel lens = defaultLensModel(kSource, kSource);
    lens.fieldOfViewDeg = 190;
    ViewModel view;
    view.projection = ViewProjection::Equirectangular;
    view.mount = Mount::Ceiling;
    view.horizontalFovDeg = 360;
    view.verticalFovFromAspect = false;
    view.verticalFovDeg = 80;
    view.elevationDeg = -40;
    Geometry g;
    ASSERT_EQ(prepareGeometry(lens, view, kSource, kSource, kBandWidth, kBandHeight, g),
              GeometryError::None);
    const Agreement a = agreement(v360, 180 * kPerDegree, 90 * kPerDegree, g);
    std::printf("ceiling horizon band 360x80 at elevation -40 (190 equidistant): %ld compared, "
                "%.2f%% within 1 px, mean %.3f px\n",
                a.compared, share(a), a.sumDistance / std::max(a.measured, 1L));
    EXPECT_GT(a.compared, kBandWidth * kBandHeight * 9 / 10);
    EXPECT_GE(share(a), 99.0);
    EXPECT_EQ(a.beyondFieldShownHere, 0);
}

}  // namespace
