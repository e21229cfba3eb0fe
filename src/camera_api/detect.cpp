// WRPC_DetectCircle: the frames checked here and their brightness samples
// found through the format table; the detection in src/detect/.
#include <cstdlib>

#include "detect/circle.h"
#include "formats.h"
#include "wrp_camera.h"

namespace {

// Bounds the pointer array that WRPC_DetectCircle keeps on the stack: 64 pointers take 512 bytes
// on a 64-bit platform.
constexpr int32_t kMaxFrames = 64;

}  // namespace

extern "C" WRPC_API int32_t WRPC_CALL WRPC_DetectCircle(const WRPCImage* frames, int32_t frameCount,
                                                        WRPCCircle* circle) {
    using namespace wrp::camera;
    if (circle == nullptr || frames == nullptr) return WRPC_ERR_NULL;
    // Also guarantees that frames[0], which sets the format and size for the rest, exists.
    if (frameCount < 1 || frameCount > kMaxFrames) return WRPC_ERR_SIZE;
    const WRPCImage& first = frames[0];
    const FormatLayout* layout = formatLayout(first.format);
    if (layout == nullptr) return WRPC_ERR_FORMAT;
    if (first.width < wrp::detect::kMinimumSide || first.height < wrp::detect::kMinimumSide ||
        first.width > WRPC_MAX_SIDE || first.height > WRPC_MAX_SIDE)
        return WRPC_ERR_SIZE;
    // Brightness: luma, or green of RGB, which carries most of it.
    const wrp::PixelFormatDescriptor& d = *layout->descriptor;
    const wrp::ComponentLayout& bright = d.components[d.family == wrp::ColorFamily::Rgb ? 1 : 0];
    const int32_t stride = strideOf(first, bright.plane);
    // Only the plane that holds brightness is checked, here and in the loop, so the other planes
    // may be null.
    if (std::llabs(static_cast<long long>(stride)) < planeRowBytes(*layout, bright.plane, first.width))
        return WRPC_ERR_STRIDE;
    const uint8_t* samples[kMaxFrames];
    for (int32_t i = 0; i < frameCount; ++i) {
        const WRPCImage& f = frames[i];
        // The detector gets one size, stride and step for all frames, so each must match the
        // first.
        if (f.format != first.format) return WRPC_ERR_FORMAT;
        if (f.width != first.width || f.height != first.height || strideOf(f, bright.plane) != stride)
            return WRPC_ERR_GEOMETRY_MISMATCH;
        if (planeOf(f, bright.plane) == nullptr) return WRPC_ERR_NULL;
        // Points at the first brightness sample and not at the plane's start; an offset of 1 skips
        // one leading byte.
        samples[i] = planeOf(f, bright.plane) + bright.offsetBytes;
    }
    // The last value is the shift that reduces a sample to 8 bits: 8 bits at shift 0 give 0, and
    // 10 bits stored at shift 6 give 8.
    const wrp::detect::LumaFrames luma{
        samples, frameCount,       first.width,           first.height,
        stride,  bright.stepBytes, d.bytesPerSample == 2, d.sampleShift + d.bitsPerSample - 8};
    wrp::detect::DetectedCircle found;
    if (!wrp::detect::detectCircle(luma, found)) return WRPC_ERR_NO_CIRCLE;
    *circle = {found.centreX, found.centreY, found.radius, found.confidence};
    return WRPC_OK;
}
