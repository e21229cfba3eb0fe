// Prints one line per initialisation of a fixed table (every mode, both
// chroma layouts, default and chosen parameters): the status and an FNV-1a
// digest of both maps. The Windows CI leg runs it natively and under Wine
// and requires identical output, since the maps depend on the C library's
// sin, cos, atan, asin and sqrt, which differ between the platforms.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support.h"

namespace {

uint64_t digest(const std::vector<int32_t>& entries, uint64_t hash) {
    for (const int32_t entry : entries)
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (static_cast<uint32_t>(entry) >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    return hash;
}

struct Setting {
    int32_t srcW, srcH, dstW, dstH;
    int32_t centerX, centerY, radius, rotation;
    float viewXPercent, viewYPercent, tiltDegrees, panDegrees;
};

}  // namespace

int main() {
    const Setting settings[] = {
        {1920, 1080, 1280, 720, -1, -1, -1, -1, -1.0f, -1.0f, -1.0f, -1.0f},
        {1280, 960, 641, 333, 610, 500, 430, 3, 27.5f, 61.0f, 33.3f, -71.25f},
        {2880, 2880, 1024, 1024, -1, -1, 1400, 17, 70.0f, 20.0f, 88.0f, 145.0f},
    };
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode)
        for (const int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_SEMI_PLANAR})
            for (const Setting& s : settings) {
                WRPCorrectionInfo info = wrp_test::defaultInfo(s.srcW, s.srcH, s.dstW, s.dstH, format);
                info.centerX = s.centerX;
                info.centerY = s.centerY;
                info.radius = s.radius;
                info.rotation = s.rotation;
                info.viewXPercent = s.viewXPercent;
                info.viewYPercent = s.viewYPercent;
                info.tiltDegrees = s.tiltDegrees;
                info.panDegrees = s.panDegrees;
                wrp_test::Handle handle(s.dstW, s.dstH);
                const int32_t status = handle.init(mode, info);
                uint64_t hash = 14695981039346656037ull;
                if (status == WRP_OK) hash = digest(handle.chromaMap(), digest(handle.lumaMap(), hash));
                std::printf("mode %d format %d %dx%d -> %dx%d: status %d maps %016llx\n", mode, format,
                            s.srcW, s.srcH, s.dstW, s.dstH, status, static_cast<unsigned long long>(hash));
            }
    return 0;
}
