// The camera geometry's cost beside a peer: source positions of a 1080p view
// (1920 x 1080 luma plus 960 x 540 4:2:0 chroma positions, float32) for each
// lens and view, the camera library's whole map build (nearest, I420) of the
// same flat views, and OpenCV's cv::fisheye::initUndistortRectifyMap building
// float maps of the same two sizes for the same Kannala-Brandt lens; the
// point calls beside cv::fisheye::distortPoints. One thread each.
#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>

#include <string>
#include <utility>
#include <vector>

#include "lens/geometry.h"
#include "wrp_camera.h"

namespace {

using namespace wrp::lens;

// Registers benchmark cases that time lens geometry at three depths: viewBuild drives the internal
// row function directly, cameraFlatBuild and pointCalls go through the public WRPC_ interface, and
// two functions time OpenCV on the same Kannala-Brandt lens. Each case takes its lens from
// cameraLens, and publicLens translates that lens for the public interface. Setup stays ahead of
// the timed loop. Item counts are computed alike within the position group and within the point
// group, so rates can be read side by side.
constexpr int32_t kW = 1920, kH = 1080;

// A 16:9 camera: the default centred circle, or the same lens as OpenCV's
// fisheye model sees it; the other calibrated models with parameters of the
// kind their calibrations give, each reaching about the circle's radius at 90
// degrees, over a 180-degree field.
LensModel cameraLens(LensProjection projection) {
    // Starting from a fresh default on each call keeps one model's parameters out of another's;
    // fields not assigned below stay at their defaults.
    LensModel lens = defaultLensModel(kW, kH);
    lens.projection = projection;
    // 959.5 is the midpoint of columns 0 to 1919, so pixel centres lie on whole numbers here, as
    // OpenCV counts them. Output positions below put the centres at halves instead.
    lens.cx = kW / 2.0 - 0.5;
    lens.cy = kH / 2.0 - 0.5;
    switch (projection) {
        case LensProjection::KannalaBrandt:
            // By OpenCV's fisheye polynomial, 90 degrees lands at 345 * (1.5708 + 0.02 * 3.876 -
            // 0.005 * 9.563), about 552 pixels from the centre.
            lens.fx = lens.fy = 345.0;
            lens.k[0] = 0.02;
            lens.k[1] = -0.005;
            break;
        case LensProjection::DoubleSphere:
            // By the usual double sphere formula, a ray at 90 degrees lands at 280 / (0.59 *
            // 1.0198 - 0.41 * 0.2), about 539 pixels out.
            lens.fx = lens.fy = 280.0, lens.xi = -0.2, lens.alpha = 0.59;
            break;
        case LensProjection::ExtendedUnified:
            lens.fx = lens.fy = 340.0, lens.alpha = 0.6, lens.beta = 1.1;
            break;
        case LensProjection::Unified:
            // The k array is shared with Kannala-Brandt, but here it holds this model's own
            // distortion terms.
            lens.fx = lens.fy = 800.0, lens.xi = 1.5, lens.k[0] = -0.05, lens.k[1] = 0.01;
            break;
        case LensProjection::Fov:
            // In the usual form of this model, 90 degrees lands at 344 * (pi / 2) / omega, about
            // 540 pixels.
            lens.fx = lens.fy = 344.0, lens.omega = 1.0;
            break;
        case LensProjection::Polynomial:
            lens.polynomial[0] = -345.0, lens.polynomial[2] = 5e-4;
            break;
        // Equidistant, equisolid, orthographic and stereographic need no calibration and run on
        // the default lens with only cx and cy replaced.
        default: break;
    }
    return lens;
}

// Copies field by field so that the public benchmarks measure the same lens as the internal ones.
// A field newly set in cameraLens must be copied here too, or the two groups silently measure
// different lenses.
WRPCLens publicLens(const LensModel& m) {
    WRPCLens lens;
    // Fills the fields that are not copied below, such as the radius and the field of view, for
    // the same frame size.
    WRPC_DefaultLens(&lens, kW, kH);
    // The cast relies on LensProjection having the same numeric values as the public projection
    // codes.
    lens.projection = static_cast<int32_t>(m.projection);
    lens.fx = m.fx, lens.fy = m.fy, lens.cx = m.cx, lens.cy = m.cy;
    for (int i = 0; i < 4; ++i) lens.k[i] = m.k[i];
    lens.xi = m.xi, lens.alpha = m.alpha, lens.beta = m.beta, lens.omegaRadians = m.omega;
    for (int i = 0; i < 8; ++i) lens.polynomial[i] = m.polynomial[i];
    return lens;
}

// The views measured: aimed off the axis, 100 degrees wide when flat.
constexpr double kYawDeg = 20.0, kPitchDeg = 10.0, kFlatFovDeg = 100.0;

void viewBuild(benchmark::State& state, LensProjection projection, ViewProjection viewKind) {
    ViewModel view;
    view.projection = viewKind;
    view.yawDeg = kYawDeg;
    view.pitchDeg = kPitchDeg;
    // A flat view cannot span 180 degrees, since its half-width grows with tan(fov / 2), which has
    // no bound at 90 degrees; the curved views can.
    view.horizontalFovDeg = viewKind == ViewProjection::Flat ? kFlatFovDeg : 180.0;
    Geometry g;
    // Preparation runs once, before the timed loop, so the figure covers the per-position work
    // alone.
    if (prepareGeometry(cameraLens(projection), view, kW, kH, kW, kH, g) != GeometryError::None) {
        state.SkipWithError("geometry refused");
        return;
    }
    // One row of each coordinate, overwritten for every row of both planes; chroma uses the first
    // 960 entries. Nothing of the full map is kept, so the cost of storing one is not in the
    // figure.
    std::vector<float> X(kW), Y(kW);
    const wrp::SimdLevel level = wrp::detectSimdLevel();
    for (auto _ : state) {
        for (int32_t y = 0; y < kH; ++y) {
            // Luma centres lie at halves: x runs 0.5, 1.5, up to 1919.5.
            sourcePositionsOfRow(g, y + 0.5, 0.5, 1.0, kW, X.data(), Y.data(), level);
            benchmark::DoNotOptimize(X.data());
        }
        for (int32_t j = 0; j < kH / 2; ++j) {
            // A chroma sample sits in the middle of its 2 x 2 luma block, in luma coordinates: row
            // 0 is at 1.0, between luma centres 0.5 and 1.5, and row 539 is at 1079.0.
            sourcePositionsOfRow(g, 2.0 * j + 1.0, 1.0, 2.0, kW / 2, X.data(), Y.data(), level);
            benchmark::DoNotOptimize(X.data());
        }
    }
    // 2073600 luma plus 518400 chroma positions make 2592000 per iteration. Chroma counts once
    // because U and V share their positions.
    state.SetItemsProcessed(state.iterations() * (kW * kH + kW * kH / 4));
}

// The camera library's WRPC_Configure of the same flat view: geometry and
// map entries of both planes.
void cameraFlatBuild(benchmark::State& state, LensProjection projection) {
    const LensModel model = cameraLens(projection);
    std::vector<uint8_t> planes(kW * kH * 3 / 2);
    // All three planes lie in one buffer: Y at 0, U at 2073600, V at 2592000. The image holds raw
    // pointers, so the vector must not be resized while it is in use.
    WRPCImage image{WRPC_FORMAT_I420, kW, kH, kW, kW / 2, kW / 2,
                    planes.data(), planes.data() + kW * kH, planes.data() + kW * kH * 5 / 4};
    const WRPCLens lens = publicLens(model);
    WRPCView view;
    WRPC_DefaultView(&view);
    view.yawDegrees = kYawDeg;
    view.pitchDegrees = kPitchDeg;
    view.hfovDegrees = kFlatFovDeg;
    WRPCSampling sampling;
    WRPC_DefaultSampling(&sampling);
    WRPCHandle* handle = nullptr;
    WRPC_Create(kW, kH, &handle);
    // The untimed first call shows whether the lens and view are accepted. After SkipWithError the
    // loop below runs no iterations, so control still reaches WRPC_Destroy.
    if (WRPC_Configure(handle, &image, &image, &lens, &view, &sampling) != WRPC_OK)
        state.SkipWithError("configuration refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(WRPC_Configure(handle, &image, &image, &lens, &view, &sampling));
    WRPC_Destroy(handle);
}

// The point calls on N points a call, one thread: output pixels to the
// source pixels they show (0), source pixels to rays (1) and back (2), source
// pixels to the output pixels that show them (3).
constexpr int32_t kPoints = 4096;

// Output pixels spread over the frame.
std::vector<double> spreadPoints() {
    std::vector<double> points(2 * kPoints);
    // Both multipliers are coprime to the frame's sides, so the pairs repeat only after 17280
    // points and all 4096 differ. For i = 1 the point is (239.5, 1049.5). The second product would
    // overflow int32 once i passes 20505.
    for (int32_t i = 0; i < kPoints; ++i) {
        points[2 * i] = 0.5 + (i * 7919) % kW;
        points[2 * i + 1] = 0.5 + (i * 104729) % kH;
    }
    return points;
}

void pointCalls(benchmark::State& state, LensProjection projection, int call) {
    const WRPCLens lens = publicLens(cameraLens(projection));
    // The point calls work on coordinates alone, so the image gives sizes and strides without any
    // pixel memory.
    WRPCImage image{WRPC_FORMAT_I420, kW, kH, kW, kW / 2, kW / 2, nullptr, nullptr, nullptr};
    WRPCView view;
    WRPC_DefaultView(&view);
    view.yawDegrees = kYawDeg, view.pitchDegrees = kPitchDeg, view.hfovDegrees = kFlatFovDeg;
    WRPCSampling sampling;
    WRPC_DefaultSampling(&sampling);
    WRPCHandle* handle = nullptr;
    WRPC_Create(kW, kH, &handle);
    // Prepare sets the geometry without building map rows, which the point calls do not use.
    if (WRPC_Prepare(handle, &image, &image, &lens, &view, &sampling) != WRPC_OK)
        state.SkipWithError("configuration refused");
    std::vector<double> in = spreadPoints(), out(3 * kPoints);  // rays through the source points
    // Rays have three components, so the input is replaced by the rays of the same source points,
    // made before timing starts.
    if (call == 2) {
        std::vector<double> rays(3 * kPoints);
        WRPC_SourceToRays(handle, in.data(), kPoints, rays.data());
        in = rays;
    }
    for (auto _ : state) {
        // The choice of call is tested once per iteration, which is negligible over 4096 points.
        if (call == 0) WRPC_OutputToSource(handle, in.data(), kPoints, out.data());
        if (call == 1) WRPC_SourceToRays(handle, in.data(), kPoints, out.data());
        if (call == 2) WRPC_RaysToSource(handle, in.data(), kPoints, out.data());
        if (call == 3) WRPC_SourceToOutput(handle, in.data(), kPoints, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    WRPC_Destroy(handle);
}

// The peer of the output -> source call: cv::fisheye::distortPoints on the
// same output pixels of the same Kannala-Brandt lens, as undistorted points
// on its own image plane (the flat view's rotation and pinhole applied
// beforehand, outside the timing: it is given less work than the call).
void openCvFisheyePoints(benchmark::State& state) {
    const LensModel lens = cameraLens(LensProjection::KannalaBrandt);
    const cv::Vec4d distortion(lens.k[0], lens.k[1], lens.k[2], lens.k[3]);
    const cv::Matx33d K(lens.fx, 0, lens.cx, 0, lens.fy, lens.cy, 0, 0, 1);
    // 960 / tan(50 degrees) gives a focal length of about 805.5 pixels.
    const double f = kW / 2.0 / std::tan(kFlatFovDeg / 2.0 * CV_PI / 180.0);
    const double yaw = kYawDeg * CV_PI / 180.0, pitch = kPitchDeg * CV_PI / 180.0;
    cv::Matx33d turn;
    // Turning by -pitch about x moves the axis (0, 0, 1) to (0, sin 10, cos 10), towards larger
    // rows.
    cv::Rodrigues(cv::Vec3d(-pitch, 0, 0), turn);
    cv::Matx33d pan;
    cv::Rodrigues(cv::Vec3d(0, yaw, 0), pan);
    // The order matters: the pitch is applied first, then the yaw about the unpitched vertical
    // axis.
    const cv::Matx33d R = pan * turn;
    const std::vector<double> points = spreadPoints();
    std::vector<cv::Point2d> undistorted(kPoints), distorted;
    for (int32_t i = 0; i < kPoints; ++i) {
        const cv::Vec3d ray = R * cv::Vec3d((points[2 * i] - kW / 2.0) / f, (points[2 * i + 1] - kH / 2.0) / f, 1);
        // Dividing by depth needs ray[2] above zero. With these angles the smallest value in the
        // frame is about 0.41; a wider or more strongly turned view could bring it to zero or
        // below.
        undistorted[i] = cv::Point2d(ray[0] / ray[2], ray[1] / ray[2]);
    }
    for (auto _ : state) {
        cv::fisheye::distortPoints(undistorted, distorted, K, distortion);
        benchmark::DoNotOptimize(distorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void openCvFisheyeMaps(benchmark::State& state) {
    const LensModel lens = cameraLens(LensProjection::KannalaBrandt);
    const cv::Vec4d distortion(lens.k[0], lens.k[1], lens.k[2], lens.k[3]);
    const cv::Matx33d K(lens.fx, 0, lens.cx, 0, lens.fy, lens.cy, 0, 0, 1);
    // The output camera: a pinhole of the same 100 degree field.
    const double f = kW / 2.0 / std::tan(kFlatFovDeg / 2.0 * CV_PI / 180.0);
    const cv::Matx33d P(f, 0, kW / 2.0, 0, f, kH / 2.0, 0, 0, 1);
    // Halving the focal length and the centre together keeps the same field on the half-size
    // chroma grid.
    const cv::Matx33d Pc(f / 2, 0, kW / 4.0, 0, f / 2, kH / 4.0, 0, 0, 1);
    // Declared outside the loop so that iterations after the first reuse the map memory.
    cv::Mat mapX, mapY, chromaX, chromaY;
    for (auto _ : state) {
        // The identity rotation keeps this view on the lens axis, without the yaw and pitch of
        // viewBuild, so the costs can be compared but not the positions.
        cv::fisheye::initUndistortRectifyMap(K, distortion, cv::Matx33d::eye(), P, cv::Size(kW, kH),
                                             CV_32FC1, mapX, mapY);
        cv::fisheye::initUndistortRectifyMap(K, distortion, cv::Matx33d::eye(), Pc,
                                             cv::Size(kW / 2, kH / 2), CV_32FC1, chromaX, chromaY);
        benchmark::DoNotOptimize(mapX.data);
        benchmark::DoNotOptimize(chromaX.data);
    }
    state.SetItemsProcessed(state.iterations() * (kW * kH + kW * kH / 4));
}

}  // namespace

// The names share a prefix per group, so a benchmark filter can select one group.
BENCHMARK(openCvFisheyeMaps)->Name("Geometry1080p/opencv_fisheye_initUndistortRectifyMap")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, kannala_brandt_flat, LensProjection::KannalaBrandt, ViewProjection::Flat)
    ->Name("Geometry1080p/kannala_brandt_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, equidistant_flat, LensProjection::Equidistant, ViewProjection::Flat)
    ->Name("Geometry1080p/equidistant_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, equisolid_flat, LensProjection::Equisolid, ViewProjection::Flat)
    ->Name("Geometry1080p/equisolid_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, orthographic_flat, LensProjection::Orthographic, ViewProjection::Flat)
    ->Name("Geometry1080p/orthographic_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, stereographic_flat, LensProjection::Stereographic, ViewProjection::Flat)
    ->Name("Geometry1080p/stereographic_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, equidistant_equirect, LensProjection::Equidistant, ViewProjection::Equirectangular)
    ->Name("Geometry1080p/equidistant_equirect")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, equidistant_cylindrical, LensProjection::Equidistant, ViewProjection::Cylindrical)
    ->Name("Geometry1080p/equidistant_cylindrical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, kannala_brandt, LensProjection::KannalaBrandt)
    ->Name("CameraFlatBuild1080p/kannala_brandt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, equidistant, LensProjection::Equidistant)
    ->Name("CameraFlatBuild1080p/equidistant")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, equisolid, LensProjection::Equisolid)
    ->Name("CameraFlatBuild1080p/equisolid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, orthographic, LensProjection::Orthographic)
    ->Name("CameraFlatBuild1080p/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, stereographic, LensProjection::Stereographic)
    ->Name("CameraFlatBuild1080p/stereographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, double_sphere_flat, LensProjection::DoubleSphere, ViewProjection::Flat)
    ->Name("Geometry1080p/double_sphere_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, extended_unified_flat, LensProjection::ExtendedUnified, ViewProjection::Flat)
    ->Name("Geometry1080p/extended_unified_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, unified_flat, LensProjection::Unified, ViewProjection::Flat)
    ->Name("Geometry1080p/unified_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, fov_flat, LensProjection::Fov, ViewProjection::Flat)
    ->Name("Geometry1080p/fov_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viewBuild, polynomial_flat, LensProjection::Polynomial, ViewProjection::Flat)
    ->Name("Geometry1080p/polynomial_flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, double_sphere, LensProjection::DoubleSphere)
    ->Name("CameraFlatBuild1080p/double_sphere")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cameraFlatBuild, extended_unified, LensProjection::ExtendedUnified)
    ->Name("CameraFlatBuild1080p/extended_unified")->Unit(benchmark::kMillisecond);
BENCHMARK(openCvFisheyePoints)->Name("Points/opencv_fisheye_distortPoints");
// Every point call for both lenses: Points/<call>_<lens>.
const bool kPointCallsRegistered = [] {
    // The lambda runs during static initialisation, as the BENCHMARK macros do; the bool exists
    // only to trigger it.
    const std::pair<LensProjection, const char*> lenses[] = {{LensProjection::KannalaBrandt, "kannala_brandt"},
                                                             {LensProjection::DoubleSphere, "double_sphere"}};
    // The order must match the call numbers pointCalls tests: index 2, for example, is
    // rays_to_source.
    const char* calls[] = {"output_to_source", "source_to_rays", "rays_to_source", "source_to_output"};
    for (const auto& lens : lenses)
        for (int call = 0; call < 4; ++call)
            benchmark::RegisterBenchmark((std::string("Points/") + calls[call] + "_" + lens.second).c_str(),
                                         pointCalls, lens.first, call);
    return true;
}();
