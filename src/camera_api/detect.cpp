// WRPC_DetectCircle: the frames checked here, the detection in src/detect/.
#include <cstdlib>

#include "detect/circle.h"
#include "wrp_camera.h"

extern "C" WRPC_API int32_t WRPC_CALL WRPC_DetectCircle(const uint8_t* const* planesY, int32_t frameCount,
                                                       int32_t width, int32_t height, int32_t strideY,
                                                       WRPCCircle* circle) {
    if (circle == nullptr || planesY == nullptr) return WRPC_ERR_NULL;
    if (frameCount < 1 || width < wrp::detect::kMinimumSide || height < wrp::detect::kMinimumSide)
        return WRPC_ERR_SIZE;
    for (int32_t frame = 0; frame < frameCount; ++frame)
        if (planesY[frame] == nullptr) return WRPC_ERR_NULL;
    if (std::llabs(static_cast<long long>(strideY)) < width) return WRPC_ERR_STRIDE;
    const wrp::detect::LumaFrames frames{planesY, frameCount, width, height, strideY};
    wrp::detect::DetectedCircle found;
    if (!wrp::detect::detectCircle(frames, found)) return WRPC_ERR_NO_CIRCLE;
    *circle = {found.centreX, found.centreY, found.radius, found.confidence};
    return WRPC_OK;
}
