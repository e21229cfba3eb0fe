// The four exported entry points: null checks, then one call each.
#include "correct.h"
#include "handle.h"
#include "wrp.h"

extern "C" {

// Only success writes *handleOut; on an error the caller's pointer keeps its old value.
WRP_API int32_t WRP_CALL WRP_CreateHandle(const WRPCreateParam* param, WRPManager** handleOut) {
    if (param == nullptr || handleOut == nullptr) return WRP_ERR_NULL;
    return wrp::createHandle(*param, handleOut);
}

// A null handle is accepted and does nothing.
WRP_API int32_t WRP_CALL WRP_DestroyHandle(WRPManager* handle) {
    wrp::destroyHandle(handle);
    return WRP_OK;
}

WRP_API int32_t WRP_CALL WRP_InitialCorrectionInfo(WRPManager* handle, int32_t mode,
                                                   const WRPCorrectionInfo* info) {
    // The handle is tested before its context is read; the context stays null until placeContext
    // has accepted the memory table.
    if (handle == nullptr || info == nullptr || handle->context == nullptr) return WRP_ERR_NULL;
    return wrp::initialiseHandle(*handle, mode, *info);
}

WRP_API int32_t WRP_CALL WRP_ProcessCorrection(WRPManager* handle, void* /*reserved*/, const WRPImage* src,
                                               const WRPImage* dst) {
    // Null planes are refused later, by correctFrame, which knows the planes a frame touches.
    if (handle == nullptr || src == nullptr || dst == nullptr || handle->context == nullptr)
        return WRP_ERR_NULL;
    return wrp::correctFrame(*handle->context, *src, *dst);
}

}  // extern "C"
