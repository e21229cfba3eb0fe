/* A C99 program that uses the installed camera library through its public
 * header: a flat view of a small synthetic frame, whole and in two bands.
 * It prints nothing on success, and neither may the library. */
#include <stdio.h>
#include <string.h>

#include <wrp_camera.h>

enum { W = 64, H = 48, OW = 33, OH = 21 };

static int check(int32_t status, const char *what) {
    if (status == WRPC_OK) return 0;
    fprintf(stderr, "%s: %s (%s)\n", what, WRPC_StatusName(status), WRPC_StatusMessage(status));
    return 1;
}

int main(void) {
    static uint8_t srcY[W * H], srcU[(W / 2) * (H / 2)], srcV[(W / 2) * (H / 2)];
    static uint8_t dstY[OW * OH], dstU[17 * 11], dstV[17 * 11];
    WRPCImage src = {WRPC_FORMAT_I420, W, H, W, W / 2, W / 2, srcY, srcU, srcV};
    WRPCImage dst = {WRPC_FORMAT_I420, OW, OH, OW, 17, 17, dstY, dstU, dstV};
    WRPCHandle *handle = NULL;
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    int32_t band, first, count;

    memset(srcY, 100, sizeof srcY);
    if (check(WRPC_Create(OW, OH, &handle), "create")) return 1;
    WRPC_DefaultLens(&lens, W, H);
    WRPC_DefaultView(&view);
    WRPC_DefaultSampling(&sampling);
    sampling.interpolation = WRPC_INTERP_BILINEAR;
    view.yawDegrees = 10.0;
    if (check(WRPC_Configure(handle, &src, &dst, &lens, &view, &sampling), "configure")) return 2;
    if (check(WRPC_Correct(handle, &src, &dst), "correct")) return 3;
    if (dstY[OH / 2 * OW + OW / 2] != 100) return 4;

    memset(dstY, 0, sizeof dstY);
    for (band = 0; band < 2; ++band) {
        if (check(WRPC_BandRows(OH, 2, band, &first, &count), "bands")) return 5;
        if (check(WRPC_CorrectRows(handle, &src, &dst, first, count), "band")) return 6;
    }
    if (dstY[OH / 2 * OW + OW / 2] != 100) return 7;
    if (WRPC_Configure(handle, &src, &dst, &lens, NULL, &sampling) != WRPC_ERR_NULL) return 8;
    WRPC_Destroy(handle);
    return 0;
}
