// One camera-library workload at a forced instruction-set level, repeated:
// the build of a flat view's maps, or its nearest or bilinear correction of
// an I420 frame (1280x720 to 640x360). Run under qemu-aarch64 with
// insn_count.so, twice with different repeat counts: the difference of the
// two counts over the difference of the repeats, per output pixel, is the
// workload's instructions per pixel (bench/arm64/counts.sh).
// Usage: wrp_level_workload maps|nearest|bilinear c|neon|detected REPEATS
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "camera_api/handle.h"
#include "wrp_camera.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s maps|nearest|bilinear c|neon|detected REPEATS\n", argv[0]);
        return 2;
    }
    const bool maps = std::strcmp(argv[1], "maps") == 0, bilinear = std::strcmp(argv[1], "bilinear") == 0;
    const int repeats = std::atoi(argv[3]);
    constexpr int32_t srcW = 1280, srcH = 720, dstW = 640, dstH = 360;
    WRPCImage src, dst;
    WRPC_DefaultImage(&src, WRPC_FORMAT_I420, srcW, srcH);
    WRPC_DefaultImage(&dst, WRPC_FORMAT_I420, dstW, dstH);
    std::vector<uint8_t> in(size_t(srcW) * srcH * 3 / 2, 0), out(size_t(dstW) * dstH * 3 / 2, 0);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    src.planeY = in.data();
    src.planeU = src.planeY + size_t(srcW) * srcH;
    src.planeV = src.planeU + size_t(srcW / 2) * (srcH / 2);
    dst.planeY = out.data();
    dst.planeU = dst.planeY + size_t(dstW) * dstH;
    dst.planeV = dst.planeU + size_t(dstW / 2) * (dstH / 2);
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    WRPC_DefaultLens(&lens, srcW, srcH);
    WRPC_DefaultView(&view);
    view.mount = WRPC_MOUNT_CEILING;
    view.pitchDegrees = -35.0;
    view.hfovDegrees = 100.0;
    WRPC_DefaultSampling(&sampling);
    sampling.interpolation = bilinear ? WRPC_INTERP_BILINEAR : WRPC_INTERP_NEAREST;
    WRPCHandle* handle = nullptr;
    if (WRPC_Create(dstW, dstH, &handle) != WRPC_OK ||
        WRPC_Prepare(handle, &src, &dst, &lens, &view, &sampling) != WRPC_OK) {
        std::fprintf(stderr, "the view was refused\n");
        return 1;
    }
    // The level the maps are built and copied at (Prepare found the machine's).
    if (std::strcmp(argv[2], "c") == 0) handle->setup.simd = wrp::SimdLevel::C;
    if (std::strcmp(argv[2], "neon") == 0) handle->setup.simd = wrp::SimdLevel::Neon;
    WRPC_BuildRows(handle, 0, dstH);
    for (int r = 0; r < repeats; ++r) {
        if (maps) {
            WRPC_BuildRows(handle, 0, dstH);
        } else {
            WRPC_Correct(handle, &src, &dst);
        }
    }
    std::printf("%s %s x%d: first byte %d\n", argv[1], argv[2], repeats, out[0]);
    WRPC_Destroy(handle);
    return 0;
}
