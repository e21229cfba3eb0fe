/* A C99 program that uses the installed library through its public header. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wrp.h>

int main(void) {
    enum { W = 64, H = 48 };
    WRPCreateParam capacity = {W, H};
    WRPManager *handle = NULL;
    WRPCorrectionInfo info;
    WRPImage src, dst;
    /* Static storage starts zeroed, so a 7 found in dstY later can only come from the correction. */
    static uint8_t srcY[W * H], srcU[W * H / 4], srcV[W * H / 4];
    static uint8_t dstY[W * H], dstU[W * H / 4], dstV[W * H / 4];
    int32_t status;

    if (WRP_CreateHandle(&capacity, &handle) != WRP_OK) return 1;

    memset(&info, 0, sizeof info);
    info.src.format = WRP_FORMAT_PLANAR_A;
    /* Chroma rows are half as wide: a stride of 32 over 24 rows fills the 768 bytes of W * H / 4. */
    info.src.width = W; info.src.height = H; info.src.strideY = W; info.src.strideUV = W / 2;
    info.dst = info.src;
    info.centerX = info.centerY = info.radius = -1;
    info.radialScalePercent = info.zoomPercent = info.rotation = -1;
    info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
    status = WRP_InitialCorrectionInfo(handle, WRP_MODE_PANORAMA, &info);
    if (status != WRP_OK) { fprintf(stderr, "init: %d\n", (int)status); return 2; }

    memset(srcY, 7, sizeof srcY);
    /* info supplies format, size and strides but was given no planes, so each copy gets its own
       pointers. */
    src = info.src; src.planeY = srcY; src.planeU = srcU; src.planeV = srcV;
    dst = info.dst; dst.planeY = dstY; dst.planeU = dstU; dst.planeV = dstV;
    status = WRP_ProcessCorrection(handle, NULL, &src, &dst);
    /* With uniform luma the expected value is 7 wherever inside the source this pixel is sampled. */
    if (status != WRP_OK || dstY[0] != 7) return 3;
    return WRP_DestroyHandle(handle);
}
