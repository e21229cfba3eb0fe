// Prints one line per configuration of a fixed table (every pixel format,
// nearest, bilinear and bicubic, a flat and an equirectangular view with
// misses; not Lanczos-3, whose weights take std::sin, which C libraries
// may round apart in the last bit):
// the status and an FNV-1a digest of the corrected frame's planes, rows
// only (no padding). The Windows CI leg runs it on the camera DLL natively
// and under Wine and requires identical output: the geometry depends on
// the C library's trigonometry, the kernels on the compiler's code.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "wrp_camera.h"

namespace {

struct Plane {
    std::vector<uint8_t> bytes;
    int32_t rowBytes = 0, rows = 0;
};

// A frame of tight planes, every byte from a fixed sequence.
struct Frame {
    WRPCImage image{};
    Plane planes[3];
    Frame(int32_t format, int32_t width, int32_t height, uint32_t seed) {
        WRPC_DefaultImage(&image, format, width, height);
        uint8_t** pointers[] = {&image.planeY, &image.planeU, &image.planeV};
        uint32_t state = seed;
        for (int32_t p = 0; p < 3; ++p) {
            Plane& plane = planes[p];
            WRPC_PlaneSize(&image, p, &plane.rowBytes, &plane.rows);
            plane.bytes.resize(static_cast<size_t>(plane.rowBytes) * plane.rows);
            for (uint8_t& b : plane.bytes) {
                state = state * 1664525u + 1013904223u;
                b = static_cast<uint8_t>(state >> 24);
            }
            *pointers[p] = plane.bytes.empty() ? nullptr : plane.bytes.data();
        }
    }
    uint64_t digest() const {
        uint64_t hash = 14695981039346656037ull;
        for (const Plane& plane : planes)
            for (const uint8_t b : plane.bytes) {
                hash ^= b;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

}  // namespace

int main() {
    struct View {
        int32_t kind;
        double yaw, pitch, hfov, vfov;
    };
    const View views[] = {{WRPC_VIEW_FLAT, 25.0, -15.0, 150.0, 0.0},
                          {WRPC_VIEW_EQUIRECT, 0.0, 10.0, 300.0, 150.0}};
    const int32_t srcW = 321, srcH = 241, dstW = 161, dstH = 97;
    for (int32_t format = 1; format < WRPC_FORMAT_COUNT; ++format)
        for (const int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR, WRPC_INTERP_BICUBIC})
            for (const View& v : views) {
                const Frame src(format, srcW, srcH, static_cast<uint32_t>(format));
                Frame dst(format, dstW, dstH, 0);
                WRPCHandle* handle = nullptr;
                WRPCLens lens;
                WRPCView view;
                WRPCSampling sampling;
                WRPC_DefaultLens(&lens, srcW, srcH);
                lens.fovDegrees = 200.0;
                WRPC_DefaultView(&view);
                view.kind = v.kind;
                view.yawDegrees = v.yaw;
                view.pitchDegrees = v.pitch;
                view.hfovDegrees = v.hfov;
                view.vfovDegrees = v.vfov;
                WRPC_DefaultFormatSampling(&sampling, format);
                sampling.interpolation = interpolation;
                int32_t status = WRPC_Create(dstW, dstH, &handle);
                if (status == WRPC_OK)
                    status = WRPC_Configure(handle, &src.image, &dst.image, &lens, &view, &sampling);
                if (status == WRPC_OK) status = WRPC_Correct(handle, &src.image, &dst.image);
                WRPC_Destroy(handle);
                std::printf("format %d interp %d view %d: status %d frame %016llx\n", format, interpolation,
                            v.kind, status, static_cast<unsigned long long>(dst.digest()));
            }
    return 0;
}
