// Prints one line per correction of a fixed table, with an FNV-1a digest of
// the output frame: every mode of the wrp library in each of its formats,
// and through the camera library every mode view, and every lens and view
// kind it has, nearest and bilinear (and bicubic at one aim), in every
// format it takes. The lenses,
// view kinds and formats are walked up to the first number the library
// refuses (or WRPC_FORMAT_COUNT), so new ones are covered without an edit
// here. For camera views the source positions of every row are digested too
// (their float32 bits). The arm64 CI leg runs this natively and under
// qemu-aarch64 and requires identical output: the same bytes on every
// processor and at each one's own instruction-set level. (The wrp library
// prints its "CPU version" line per frame, on both sides alike.)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "wrp.h"
#include "wrp_camera.h"

namespace {

struct Digest {
    uint64_t hash = 14695981039346656037ull;
    void add(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
};

// Bytes of a 64-bit linear congruential generator (the top byte of each step).
std::vector<uint8_t> noise(size_t count, uint32_t seed) {
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        b = static_cast<uint8_t>(state >> 56);
    }
    return bytes;
}

// ---- the wrp library -----------------------------------------------------

constexpr int32_t kSrcW = 320, kSrcH = 240, kDstW = 192, kDstH = 128;

WRPImage wrpImage(int32_t format, int32_t width, int32_t height, std::vector<uint8_t> planes[3]) {
    WRPImage image{};
    image.format = format;
    image.width = width;
    image.height = height;
    image.strideY = width;
    image.strideUV = format == WRP_FORMAT_SEMI_PLANAR ? width : width / 2;
    image.strideV = image.strideUV;
    planes[0].resize(size_t(width) * height);
    planes[1].resize(size_t(image.strideUV) * (height / 2));
    planes[2].resize(format == WRP_FORMAT_SEMI_PLANAR ? 0 : planes[1].size());
    image.planeY = planes[0].data();
    image.planeU = planes[1].data();
    image.planeV = planes[2].empty() ? nullptr : planes[2].data();
    return image;
}

void wrpModes() {
    WRPManager* handle = nullptr;
    const WRPCreateParam capacity{kDstW, kDstH};
    if (WRP_CreateHandle(&capacity, &handle) != WRP_OK) {
        std::printf("wrp: no handle\n");
        return;
    }
    for (const int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_PLANAR_B, WRP_FORMAT_SEMI_PLANAR})
        for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
            std::vector<uint8_t> srcPlanes[3], dstPlanes[3];
            WRPCorrectionInfo info;
            std::memset(&info, 0, sizeof info);
            info.src = wrpImage(format, kSrcW, kSrcH, srcPlanes);
            info.dst = wrpImage(format, kDstW, kDstH, dstPlanes);
            info.centerX = info.centerY = info.radius = -1;
            info.radialScalePercent = info.zoomPercent = info.rotation = -1;
            info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
            for (int p = 0; p < 3; ++p) srcPlanes[p] = noise(srcPlanes[p].size(), 7u * mode + p);
            info.src = wrpImage(format, kSrcW, kSrcH, srcPlanes);  // the planes moved
            int32_t status = WRP_InitialCorrectionInfo(handle, mode, &info);
            if (status == WRP_OK) status = WRP_ProcessCorrection(handle, nullptr, &info.src, &info.dst);
            Digest d;
            for (const auto& plane : dstPlanes) d.add(plane.data(), plane.size());
            std::printf("wrp mode %d format %d: status %d frame %016llx\n", mode, format, status,
                        static_cast<unsigned long long>(d.hash));
        }
    WRP_DestroyHandle(handle);
}

// ---- the camera library ---------------------------------------------------

// A frame of `format` whose planes this object owns.
struct CameraFrame {
    WRPCImage image{};
    std::vector<uint8_t> planes[3];

    CameraFrame(int32_t format, int32_t width, int32_t height, uint32_t seed) {
        if (WRPC_DefaultImage(&image, format, width, height) != WRPC_OK) return;
        uint8_t** pointers[] = {&image.planeY, &image.planeU, &image.planeV};
        for (int32_t p = 0; p < 3; ++p) {
            int32_t rowBytes = 0, rows = 0;
            WRPC_PlaneSize(&image, p, &rowBytes, &rows);
            planes[p] = noise(size_t(rowBytes) * rows, seed + p);
            *pointers[p] = planes[p].empty() ? nullptr : planes[p].data();
        }
    }
    CameraFrame(const CameraFrame&) = delete;
    CameraFrame& operator=(const CameraFrame&) = delete;
};

// One camera correction: the status, the frame's digest and, for lens views,
// the digest of every row's source positions.
void cameraLine(const char* what, WRPCHandle* handle, int32_t format, const WRPCLens* lens, const WRPCView& view,
                int32_t interpolation) {
    CameraFrame src(format, kSrcW, kSrcH, 11u * format), dst(format, kDstW, kDstH, 0);
    WRPCSampling sampling;
    WRPC_DefaultFormatSampling(&sampling, format);
    sampling.interpolation = interpolation;
    int32_t status = WRPC_Configure(handle, &src.image, &dst.image, lens, &view, &sampling);
    if (status == WRPC_OK) status = WRPC_Correct(handle, &src.image, &dst.image);
    Digest frame, positions;
    for (const auto& plane : dst.planes) frame.add(plane.data(), plane.size());
    if (status == WRPC_OK && view.kind != WRPC_VIEW_MODE) {
        std::vector<float> x(kDstW), y(kDstW);
        for (int32_t row = 0; row < kDstH; ++row) {
            if (WRPC_SourcePositions(handle, row, x.data(), y.data()) != WRPC_OK) break;
            positions.add(reinterpret_cast<const uint8_t*>(x.data()), x.size() * sizeof(float));
            positions.add(reinterpret_cast<const uint8_t*>(y.data()), y.size() * sizeof(float));
        }
    }
    std::printf("camera %s format %d interp %d: status %d frame %016llx positions %016llx\n", what, format,
                interpolation, status, static_cast<unsigned long long>(frame.hash),
                static_cast<unsigned long long>(positions.hash));
}

// Settings of a lens view: the kind's own default field, then one aimed
// away from the axis and rolled.
struct Aim {
    int32_t mount;
    double yaw, pitch, roll, hfov, elevation;
};
constexpr Aim kAims[] = {{WRPC_MOUNT_FORWARD, 0, 0, 0, 0, 0}, {WRPC_MOUNT_CEILING, 33.5, -41.25, 7.0, 0, 0},
                         {WRPC_MOUNT_FORWARD, -20.0, 15.0, -3.5, 75.0, 10.0}};

bool formatKnown(int32_t format) {
    WRPCImage image;
    return WRPC_DefaultImage(&image, format, 2, 2) == WRPC_OK;
}

// What preparing a view says, to find where the numbers of lenses and view
// kinds end.
int32_t prepareStatus(WRPCHandle* handle, int32_t format, const WRPCLens& lens, const WRPCView& view) {
    CameraFrame src(format, kSrcW, kSrcH, 0), dst(format, kDstW, kDstH, 0);
    WRPCSampling sampling;
    WRPC_DefaultFormatSampling(&sampling, format);
    return WRPC_Prepare(handle, &src.image, &dst.image, &lens, &view, &sampling);
}

void cameraViews() {
    WRPCHandle* handle = nullptr;
    if (WRPC_Create(kDstW, kDstH, &handle) != WRPC_OK) {
        std::printf("camera: no handle\n");
        return;
    }
    char what[96];
    for (int32_t format = 0; format < WRPC_FORMAT_COUNT; ++format) {
        if (!formatKnown(format)) continue;
        // The mode views (the library refuses formats they do not take).
        for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
            WRPCView view;
            WRPC_DefaultModeView(&view, mode, kSrcW, kSrcH);
            std::snprintf(what, sizeof what, "mode %d", mode);
            cameraLine(what, handle, format, nullptr, view, WRPC_INTERP_NEAREST);
        }
        // Every lens with every view kind: numbers up to the first refused.
        for (int32_t projection = 0;; ++projection) {
            WRPCLens lens;
            WRPC_DefaultLens(&lens, kSrcW, kSrcH);
            lens.projection = projection;
            lens.fovDegrees = projection == WRPC_LENS_ORTHOGRAPHIC ? 180.0 : 195.0;
            lens.k[0] = projection == WRPC_LENS_KANNALA_BRANDT ? 0.02 : 0.0;
            WRPCView view;
            WRPC_DefaultView(&view);
            if (prepareStatus(handle, format, lens, view) == WRPC_ERR_LENS) break;
            for (int32_t kind = 0; kind < WRPC_VIEW_MODE; ++kind) {
                WRPC_DefaultView(&view);
                view.kind = kind;
                if (prepareStatus(handle, format, lens, view) == WRPC_ERR_VIEW) break;
                for (size_t a = 0; a < sizeof kAims / sizeof kAims[0]; ++a) {
                    view.mount = kAims[a].mount;
                    view.yawDegrees = kAims[a].yaw;
                    view.pitchDegrees = kAims[a].pitch;
                    view.rollDegrees = kAims[a].roll;
                    if (kAims[a].hfov > 0) view.hfovDegrees = kAims[a].hfov;
                    view.elevationDegrees = kAims[a].elevation;
                    std::snprintf(what, sizeof what, "lens %d view %d aim %zu", projection, kind, a);
                    for (const int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR})
                        cameraLine(what, handle, format, &lens, view, interpolation);
                    // Bicubic's vector forms at the first aim (Lanczos's weights take std::sin, which
                    // C libraries may round apart in the last bit).
                    if (a == 0) cameraLine(what, handle, format, &lens, view, WRPC_INTERP_BICUBIC);
                }
            }
        }
    }
    WRPC_Destroy(handle);
}

}  // namespace

int main() {
    wrpModes();
    cameraViews();
    return 0;
}
