// Perspective views (modes 12-17): the picture of a virtual camera at the
// fisheye lens. Output pixel (x, y) looks along the ray (u, v, zoom) with u
// and v in [-0.5, 0.5); the ray is turned by the orientation and lands where
// an orthographic fisheye puts it: 0.5*sin(angle off the lens axis) from the
// centre of the ellipse inscribed in the source rectangle (0, 0)-(dstWidth,
// dstHeight). Positions scale with the output's size, not the source's.
//
// Modes 12-14 aim the camera at a view point, modes 15-17 by two angles; each
// mode of a triple has its own geometry (PanTilt, Outward, Inward).
//
// Every operation is float32 except the places marked "double", where the
// float32 operands are widened and the result is rounded once.
#include "virtual_camera.h"

#include <cmath>

#include "core/map_entry.h"
#include "generators.h"
#include "virtual_camera_rows.h"

namespace wrp {

namespace {

// View point farther than this from the image's centre: no valid view.
constexpr float kMaxViewDistance = 0.48f;
// View point nearer than this (Outward, Inward): look straight along the axis.
constexpr float kCentredViewDistance = 0.001f;

constexpr VirtualCameraOrientation kStraightAhead{1.0f, 0.0f, 1.0f, 0.0f};

float roundedSin(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
float roundedCos(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
float roundedAsin(float value) { return static_cast<float>(std::asin(static_cast<double>(value))); }
float roundedSqrt(float value) { return static_cast<float>(std::sqrt(static_cast<double>(value))); }

// PanTilt: tilt to the view point's height, then pan about the vertical axis.
std::optional<VirtualCameraOrientation> tiltThenPanOrientation(float viewX, float viewY) {
    const float cx = viewX - 0.5f;
    const float cy = viewY - 0.5f;
    const float d = roundedSqrt(cx * cx + cy * cy);
    if (!(d <= kMaxViewDistance)) return std::nullopt;  // NaN too
    const float tilt = roundedAsin(2.0f * cy);
    const float cosTilt = roundedCos(tilt);
    const float sinTilt = roundedSin(tilt);
    const float pan = roundedAsin((2.0f * cx) / cosTilt);  // |argument| <= 0.96 here
    return VirtualCameraOrientation{roundedCos(pan), roundedSin(pan), cosTilt, sinTilt};
}

// Outward and Inward: tilt away from the lens axis by the view point's distance,
// pan about the lens axis toward its direction. The distance, the pan terms
// and the root of the tilt cosine are taken in double.
std::optional<VirtualCameraOrientation> panAboutAxisOrientation(float viewX, float viewY, bool outward) {
    const double dx = static_cast<double>(viewX) - 0.5;
    const double dy = static_cast<double>(viewY) - 0.5;
    const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (!(d <= kMaxViewDistance)) return std::nullopt;  // NaN too
    if (d < kCentredViewDistance) return kStraightAhead;
    // Outward stands the output's top away from the centre, Inward toward it.
    const double up = outward ? 0.5 - static_cast<double>(viewY) : static_cast<double>(viewY) - 0.5;
    const float cosPan = static_cast<float>(up / static_cast<double>(d));
    const float sinPan = static_cast<float>((0.5 - static_cast<double>(viewX)) / static_cast<double>(d));
    const float halfCosTilt = static_cast<float>(std::sqrt(0.25 - static_cast<double>(d * d)));
    return VirtualCameraOrientation{cosPan, sinPan, 2.0f * halfCosTilt, 2.0f * d};
}

// The ray of a row, tilted: its vertical and forward components.
struct TiltedRow {
    float ry, rz;
};

// Walks the output row by row. rowTerms(tilted ray) forms what a geometry
// needs once per row; rowPositions, the geometry's row form at the level,
// gives the source positions of a run of pixels from them. kUpward runs the
// row offset v upward (Outward) instead of downward.
//
// The positions of a run of pixels are formed before any of them is stored:
// the long chain of divisions and roots then overlaps from pixel to pixel
// instead of waiting behind the branches of the map-entry rule. Each entry
// is the same as forming and storing it pixel by pixel.
template <ChromaLayout Layout, bool kUpward, typename Terms, typename RowTerms>
void fillRows(const MapGeometry& ctx, SimdLevel level, const VirtualCameraOrientation& o, RowTerms rowTerms,
              void (*rowPositions)(const VirtualCameraFrame&, const Terms&, int32_t, int32_t, float*,
                                   float*)) {
    // Locals, not geometry fields: the map stores could alias the record.
    const MapWriter m(ctx, level);
    const int32_t W = ctx.dstWidth, H = ctx.dstHeight;
    const VirtualCameraFrame frame{o.cosPan, o.sinPan, static_cast<double>(W), static_cast<double>(H),
                                   static_cast<float>(W)};
    const float height = static_cast<float>(H);
    const float z = ctx.zoom;
    const float cosTilt = o.cosTilt, sinTilt = o.sinTilt;
    constexpr int32_t kRun = 64;
    float X[kRun];
    float Y[kRun];
    for (int32_t y = 0; y < H; ++y) {
        const float f = static_cast<float>(y) / height;
        const float v = kUpward ? 0.5f - f : f - 0.5f;
        const Terms terms = rowTerms(TiltedRow{v * cosTilt + z * sinTilt, z * cosTilt - v * sinTilt});
        for (int32_t x0 = 0; x0 < W; x0 += kRun) {
            const int32_t count = W - x0 < kRun ? W - x0 : kRun;
            rowPositions(frame, terms, x0, count, X, Y);
            storePositionRun<Layout>(m, y, x0, count, X, Y);
        }
    }
}

// Outward and Inward: project the tilted ray, then turn the image point by
// the pan. Outward runs v and the output's Y upward, Inward downward.
template <ChromaLayout Layout, bool kUpward>
void fillProjectThenPan(const MapGeometry& ctx, SimdLevel level, VirtualCameraOrientation o) {
    const auto rowTerms = [](TiltedRow r) { return AxisRowTerms{r.ry * r.ry, r.rz * r.rz, 0.5f * r.ry}; };
    const AxisRowPositions rowPositions =
        kernelForLevel(kUpward ? kOutwardRowPositions : kInwardRowPositions, level);
    fillRows<Layout, kUpward, AxisRowTerms>(ctx, level, o, rowTerms, rowPositions);
}

// PanTilt: pan the tilted ray about the frame's vertical axis, then project.
template <ChromaLayout Layout>
void fillPanThenProject(const MapGeometry& ctx, SimdLevel level, VirtualCameraOrientation o) {
    const auto rowTerms = [=](TiltedRow r) {
        return PanTiltRowTerms{r.ry * r.ry, r.rz * o.sinPan, r.rz * o.cosPan, r.ry};
    };
    fillRows<Layout, false, PanTiltRowTerms>(ctx, level, o, rowTerms,
                                             kernelForLevel(kPanTiltRowPositions, level));
}

template <ChromaLayout Layout>
void fillVirtualCameraMaps(const MapGeometry& ctx, SimdLevel level, VirtualCameraGeometry geometry,
                           const VirtualCameraOrientation& o) {
    switch (geometry) {
        case VirtualCameraGeometry::PanTilt: fillPanThenProject<Layout>(ctx, level, o); break;
        case VirtualCameraGeometry::Outward: fillProjectThenPan<Layout, true>(ctx, level, o); break;
        case VirtualCameraGeometry::Inward: fillProjectThenPan<Layout, false>(ctx, level, o); break;
    }
}

}  // namespace

std::optional<VirtualCameraOrientation> orientationOfViewPoint(float viewX, float viewY,
                                                               VirtualCameraGeometry geometry) {
    return geometry == VirtualCameraGeometry::PanTilt
               ? tiltThenPanOrientation(viewX, viewY)
               : panAboutAxisOrientation(viewX, viewY, geometry == VirtualCameraGeometry::Outward);
}

template <ChromaLayout Layout>
bool buildVirtualCameraViewPointMaps(const MapGeometry& ctx, VirtualCameraGeometry geometry,
                                     SimdLevel level) {
    const std::optional<VirtualCameraOrientation> orientation =
        orientationOfViewPoint(ctx.viewX, ctx.viewY, geometry);
    if (!orientation) return false;
    fillVirtualCameraMaps<Layout>(ctx, level, geometry, *orientation);
    return true;
}

template <ChromaLayout Layout>
bool buildVirtualCameraViewAngleMaps(const MapGeometry& ctx, VirtualCameraGeometry geometry,
                                     SimdLevel level) {
    // No orientation has a NaN or infinite angle.
    if (!std::isfinite(ctx.tilt) || !std::isfinite(ctx.pan)) return false;
    const VirtualCameraOrientation orientation{roundedCos(ctx.pan), roundedSin(ctx.pan), roundedCos(ctx.tilt),
                                               roundedSin(ctx.tilt)};
    fillVirtualCameraMaps<Layout>(ctx, level, geometry, orientation);
    return true;
}

template bool buildVirtualCameraViewPointMaps<ChromaLayout::Planar>(const MapGeometry&, VirtualCameraGeometry,
                                                                    SimdLevel);
template bool buildVirtualCameraViewPointMaps<ChromaLayout::SemiPlanar>(const MapGeometry&,
                                                                        VirtualCameraGeometry, SimdLevel);
template bool buildVirtualCameraViewAngleMaps<ChromaLayout::Planar>(const MapGeometry&, VirtualCameraGeometry,
                                                                    SimdLevel);
template bool buildVirtualCameraViewAngleMaps<ChromaLayout::SemiPlanar>(const MapGeometry&,
                                                                        VirtualCameraGeometry, SimdLevel);

}  // namespace wrp
