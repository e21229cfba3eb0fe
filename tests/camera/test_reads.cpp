// What frame correction reads: only the bytes of the source rows. Every
// source row lies between inaccessible pages, so a read of a row's padding
// or of the gap between rows faults.
#include <gtest/gtest.h>

#include <string>

#include "camera_support.h"
#include "frames.h"
#include "wrp.h"

namespace {

using camera_test::half;
using camera_test::Handle;
using camera_test::Request;
using camera_test::semiPlanar;
using wrp_test::RowGuardedPlane;

// The source of a request copied into row-guarded planes, and its image.
struct GuardedSource {
    RowGuardedPlane y, u, v;
    WRPCImage image;
    GuardedSource(const camera_test::Frame& src, bool atPageStart, bool bottomUp)
        : y(src.image().height, src.image().width, atPageStart, bottomUp),
          u(half(src.image().height), half(src.image().width) * (semiPlanar(src.image().format) ? 2 : 1),
            atPageStart, bottomUp),
          v(half(src.image().height), u.rowBytes(), atPageStart, bottomUp),
          image(src.image()) {
        y.copyFrom(src.image().planeY, src.image().strideY);
        u.copyFrom(src.image().planeU, src.image().strideU);
        image.planeY = y.plane();
        image.planeU = u.plane();
        image.strideY = y.stride();
        image.strideU = u.stride();
        if (!semiPlanar(image.format)) {
            v.copyFrom(src.image().planeV, src.image().strideV);
            image.planeV = v.plane();
            image.strideV = v.stride();
        }
    }
};

// Views over the whole source and beyond it (fill), both interpolations,
// from sources of one window's width up: the output equals that of the
// same source in packed planes.
TEST(CameraReads, OnlyTheSourceRowsBytes) {
    struct Case {
        int32_t kind;  // or a mode view's mode, as 100 + mode
        double hfovDegrees, vfovDegrees;
    };
    const Case views[] = {{WRPC_VIEW_FLAT, 60, 0},
                          {WRPC_VIEW_FLAT, 150, 0},
                          {WRPC_VIEW_EQUIRECT, 360, 180},
                          {100 + WRP_MODE_RADIAL, 0, 0},
                          {100 + WRP_MODE_VIEW_ANGLE_PAN_TILT, 0, 0}};
    for (const int32_t format : {WRPC_FORMAT_I420, WRPC_FORMAT_YV12, WRPC_FORMAT_NV12, WRPC_FORMAT_NV21}) {
        for (const int32_t side : {16, 33, 64}) {
            for (const Case& view : views) {
                for (const int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR}) {
                    if (view.kind >= 100 && interpolation == WRPC_INTERP_BILINEAR) continue;  // refused
                    Request packed(format, side, side, 256, 256);
                    if (view.kind >= 100) {
                        ASSERT_EQ(WRPC_DefaultModeView(&packed.view, view.kind - 100, side, side), WRPC_OK);
                    } else {
                        packed.view.kind = view.kind;
                        packed.view.hfovDegrees = view.hfovDegrees;
                        packed.view.vfovDegrees = view.vfovDegrees;
                    }
                    packed.sampling.interpolation = interpolation;
                    Handle a(256, 256), b(256, 256);
                    ASSERT_EQ(packed.configure(a.get()), WRPC_OK);
                    ASSERT_EQ(packed.correct(a.get()), WRPC_OK);
                    for (const bool atPageStart : {true, false}) {
                        for (const bool bottomUp : {false, true}) {
                            GuardedSource src(packed.src, atPageStart, bottomUp);
                            camera_test::Frame out(packed.dst);
                            ASSERT_EQ(WRPC_Configure(b.get(), &src.image, &out.image(), &packed.lens,
                                                     &packed.view, &packed.sampling),
                                      WRPC_OK);
                            ASSERT_EQ(WRPC_Correct(b.get(), &src.image, &out.image()), WRPC_OK);
                            EXPECT_TRUE(out == packed.dst)
                                << "format " << format << ", " << side << " x " << side << ", view "
                                << view.kind << ", interpolation " << interpolation
                                << (atPageStart ? ", rows at page starts" : ", rows at page ends")
                                << (bottomUp ? ", bottom-up" : "");
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
