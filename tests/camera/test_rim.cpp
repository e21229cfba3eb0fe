// The image circle's rim: a bilinear sample there blends only the source
// samples inside the circle (and the sharper kernels, bilinear there), so that a flat picture stays flat up to its
// edge (no dark ring, no dotted line along a horizon panorama's top row).
#include <gtest/gtest.h>

#include <cstdlib>

#include "camera_support.h"

namespace {

using camera_test::Frame;
using camera_test::Request;

struct Plane {
    int32_t index;
    int32_t shiftX, shiftY;  // chroma subsampling of the plane, log2
    int32_t pixelBytes;
    uint8_t flat[3];  // the picture's value of each byte of a pixel
};

struct RimCase {
    const char* name;
    int32_t format;
    Plane planes[3];
    int32_t planeCount;
};

// A circular fisheye frame of a flat picture: every sample whose centre lies
// inside the circle (taken into its plane) the flat value, the surround 0.
void paintCircle(Frame& frame, const WRPCLens& lens, const RimCase& c) {
    for (int32_t p = 0; p < c.planeCount; ++p) {
        const Plane& plane = c.planes[p];
        int32_t rowBytes = 0, rows = 0;
        WRPC_PlaneSize(&frame.image(), plane.index, &rowBytes, &rows);
        const int32_t stride = camera_test::strideOf(frame.image(), plane.index);
        uint8_t* data = camera_test::planeOf(frame.image(), plane.index);
        const double sx = 1.0 / (1 << plane.shiftX), sy = 1.0 / (1 << plane.shiftY);
        // Subsampled chroma sits on the left luma column of its pair.
        const double cx = lens.centerX * sx + (plane.shiftX ? 0.25 : 0.0), cy = lens.centerY * sy;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < rowBytes / plane.pixelBytes; ++x) {
                const double u = (x + 0.5 - cx) / (lens.radius * sx), v = (y + 0.5 - cy) / (lens.radius * sy);
                const bool inside = u * u + v * v <= 1.0;
                for (int32_t b = 0; b < plane.pixelBytes; ++b)
                    data[y * stride + x * plane.pixelBytes + b] = inside ? plane.flat[b] : 0;
            }
    }
}

// Every output sample is the fill or within 2 of the flat value; returns
// how many of them are not the fill.
int64_t checkFlat(const Frame& out, const RimCase& c, const WRPCSampling& s) {
    const uint8_t fills[3] = {uint8_t(s.fillY), uint8_t(s.fillU), uint8_t(s.fillV)};
    int64_t pictured = 0;
    for (int32_t p = 0; p < c.planeCount; ++p) {
        const Plane& plane = c.planes[p];
        int32_t rowBytes = 0, rows = 0;
        WRPC_PlaneSize(&out.image(), plane.index, &rowBytes, &rows);
        const int32_t stride = camera_test::strideOf(out.image(), plane.index);
        const uint8_t* data = camera_test::planeOf(out.image(), plane.index);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < rowBytes / plane.pixelBytes; ++x) {
                const uint8_t* pixel = data + y * stride + x * plane.pixelBytes;
                // Planar fills by plane; an interleaved or packed pixel's by byte (Y, U, V or R, G, B).
                const uint8_t fill = fills[plane.pixelBytes == 1 ? p : 1];
                bool isFill = plane.pixelBytes == 1 ? pixel[0] == fill : true;
                if (plane.pixelBytes != 1)
                    for (int32_t b = 0; b < plane.pixelBytes; ++b)
                        isFill = isFill && pixel[b] == fills[plane.pixelBytes == 2 ? b + 1 : b];
                if (isFill) continue;
                ++pictured;
                for (int32_t b = 0; b < plane.pixelBytes; ++b)
                    if (std::abs(pixel[b] - plane.flat[b]) > 2) {
                        ADD_FAILURE() << "plane " << plane.index << " byte " << b << " at " << x << "," << y
                                      << ": " << int(pixel[b]) << " in a picture of " << int(plane.flat[b]);
                        return pictured;  // one report a case
                    }
            }
    }
    return pictured;
}

const RimCase kCases[] = {
    {"I420", WRPC_FORMAT_I420, {{0, 0, 0, 1, {180}}, {1, 1, 1, 1, {90}}, {2, 1, 1, 1, {200}}}, 3},
    {"NV16", WRPC_FORMAT_NV16, {{0, 0, 0, 1, {180}}, {1, 1, 0, 2, {90, 200}}}, 2},
    {"RGB24", WRPC_FORMAT_RGB24, {{0, 0, 0, 3, {180, 90, 200}}}, 1},
};

}  // namespace

// A ceiling camera's horizon panorama: the horizon, the rim of the 180
// degree lens, runs along the top row; and a flat view aimed across the rim,
// half of it beyond the lens's field.
TEST(CameraRim, AFlatPictureStaysFlatUpToTheCircle) {
    for (const RimCase& c : kCases)
        for (int32_t interpolation : {WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC, WRPC_INTERP_LANCZOS3})
            for (bool panorama : {true, false})
                for (int32_t antialias : {WRPC_ANTIALIAS_OFF, WRPC_ANTIALIAS_ON}) {
                SCOPED_TRACE(testing::Message() << c.name << (panorama ? ", horizon panorama" : ", flat view")
                                                << ", interp " << interpolation << ", antialias " << antialias);
                Request r(c.format, 401, 400, panorama ? 720 : 320, panorama ? 180 : 240);
                r.lens.centerX = 200.5;  // off the pixel grid: samples straddle the rim every way
                r.lens.radius = 190.3;
                r.view.kind = panorama ? WRPC_VIEW_EQUIRECT : WRPC_VIEW_FLAT;
                r.view.mount = panorama ? WRPC_MOUNT_CEILING : WRPC_MOUNT_FORWARD;
                r.view.hfovDegrees = panorama ? 360 : 60;
                r.view.vfovDegrees = panorama ? 90 : 0;
                r.view.elevationDegrees = panorama ? -45 : 0;
                r.view.yawDegrees = panorama ? 0 : 75;
                r.view.pitchDegrees = panorama ? 0 : 20;
                r.sampling = {interpolation, 1, 2, 3, antialias};
                paintCircle(r.src, r.lens, c);
                camera_test::Handle h;
                ASSERT_EQ(r.configure(h.get()), WRPC_OK);
                ASSERT_EQ(r.correct(h.get()), WRPC_OK);
                const int64_t pictured = checkFlat(r.dst, c, r.sampling);
                // The panorama shows the picture everywhere, the flat view in part.
                const int64_t samples = int64_t(r.dst.image().width) * r.dst.image().height;
                EXPECT_GE(pictured, panorama ? samples : samples / 4);
            }
}
