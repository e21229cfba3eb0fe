/* A frame whose planes follow each other in one buffer, as the ES module and
 * the browser tests' native reference hold them. */
#ifndef WRP_WEB_PACKED_IMAGE_H
#define WRP_WEB_PACKED_IMAGE_H

#include <stddef.h>

#include "wrp_camera.h"

/* `image` of `format` with its planes from `base` on (offsets from null when
 * base is null); its bytes in *bytes. */
static inline int32_t packedImage(int32_t format, int32_t width, int32_t height, uint8_t *base,
                                  WRPCImage *image, size_t *bytes) {
    const int32_t status = WRPC_DefaultImage(image, format, width, height);
    if (status != WRPC_OK) return status;
    uint8_t **planes[3] = {&image->planeY, &image->planeU, &image->planeV};
    const int32_t strides[3] = {image->strideY, image->strideU, image->strideV};
    size_t at = 0;
    for (int32_t plane = 0; plane < 3; ++plane) {
        int32_t rowBytes = 0, rows = 0;
        *planes[plane] = NULL;
        if (WRPC_PlaneSize(image, plane, &rowBytes, &rows) != WRPC_OK || rowBytes == 0) continue;
        *planes[plane] = base + at;
        at += (size_t)strides[plane] * (size_t)rows;
    }
    *bytes = at;
    return WRPC_OK;
}

#endif
