/*
 * The C side of the ES module (web/wrp.mjs): a corrector owns one handle and
 * one source and one output frame in the module's memory, all allocated at
 * creation; options arrive as the vocabulary's values (WRPFValues), so the
 * names, defaults and records are the tool's, the element's and the Python
 * module's.
 */
#include <stdlib.h>
#include <string.h>

#include <emscripten/emscripten.h>

#include "wrp_camera.h"
#include "packed_image.h"
#include "wrp_frontend.h"

typedef struct WebCorrector {
    WRPCHandle *handle;
    WRPCImage source, output; /* planes packed one after the other in `frames` */
    size_t sourceBytes, outputBytes;
    uint8_t *frames;
} WebCorrector;

EMSCRIPTEN_KEEPALIVE size_t wrpw_values_bytes(void) { return sizeof(WRPFValues); }
/* The values of a row in WRPFValues (WRPF_MAX_VALUES). */
EMSCRIPTEN_KEEPALIVE int32_t wrpw_values_per_row(void) { return WRPF_MAX_VALUES; }

/* The row index of a parameter, or -1; its name table in *names (-1 for a
 * number) and its value count in *count. */
EMSCRIPTEN_KEEPALIVE int32_t wrpw_parameter(const char *name, int32_t *names, int32_t *count) {
    const WRPFParameter *row = WRPF_FindParameter(name);
    if (!row) return -1;
    *names = row->type == WRPF_CHOICE ? row->names : -1;
    *count = row->count;
    return WRPF_ParameterIndex(row);
}

EMSCRIPTEN_KEEPALIVE int32_t wrpw_records(const WRPFValues *values, int32_t format, int32_t srcWidth,
                                          int32_t srcHeight, WRPCLens *lens, WRPCView *view,
                                          WRPCSampling *sampling) {
    const int32_t status = WRPF_MakeRecords(values, srcWidth, srcHeight, lens, view, sampling);
    WRPF_FormatFill(values, format, sampling);
    return status;
}

static int32_t configure(WebCorrector *c, const WRPFValues *values) {
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    const int32_t status = wrpw_records(values, c->source.format, c->source.width, c->source.height, &lens,
                                        &view, &sampling);
    if (status != WRPC_OK) return status;
    return WRPC_Configure(c->handle, &c->source, &c->output, &lens, &view, &sampling);
}

/* A corrector, or null with the status in *status. */
EMSCRIPTEN_KEEPALIVE WebCorrector *wrpw_create(int32_t format, int32_t srcWidth, int32_t srcHeight,
                                               int32_t dstWidth, int32_t dstHeight, const WRPFValues *values,
                                               int32_t *status) {
    WebCorrector *c = calloc(1, sizeof *c);
    if (!c) {
        *status = WRPC_ERR_HEAP;
        return NULL;
    }
    *status = packedImage(format, srcWidth, srcHeight, NULL, &c->source, &c->sourceBytes);
    if (*status == WRPC_OK) *status = packedImage(format, dstWidth, dstHeight, NULL, &c->output, &c->outputBytes);
    if (*status == WRPC_OK) *status = WRPC_Create(dstWidth, dstHeight, &c->handle);
    if (*status == WRPC_OK) {
        c->frames = malloc(c->sourceBytes + c->outputBytes);
        if (!c->frames) *status = WRPC_ERR_HEAP;
    }
    if (*status == WRPC_OK) {
        packedImage(format, srcWidth, srcHeight, c->frames, &c->source, &c->sourceBytes);
        packedImage(format, dstWidth, dstHeight, c->frames + c->sourceBytes, &c->output, &c->outputBytes);
        *status = configure(c, values);
    }
    if (*status != WRPC_OK) {
        WRPC_Destroy(c->handle);
        free(c->frames);
        free(c);
        return NULL;
    }
    return c;
}

/* New values for the same frames; a refusal keeps the maps as they were. */
EMSCRIPTEN_KEEPALIVE int32_t wrpw_configure(WebCorrector *c, const WRPFValues *values) {
    return configure(c, values);
}

EMSCRIPTEN_KEEPALIVE uint8_t *wrpw_source(WebCorrector *c) { return c->frames; }
EMSCRIPTEN_KEEPALIVE size_t wrpw_source_bytes(WebCorrector *c) { return c->sourceBytes; }
EMSCRIPTEN_KEEPALIVE uint8_t *wrpw_output(WebCorrector *c) { return c->frames + c->sourceBytes; }
EMSCRIPTEN_KEEPALIVE size_t wrpw_output_bytes(WebCorrector *c) { return c->outputBytes; }

EMSCRIPTEN_KEEPALIVE int32_t wrpw_correct(WebCorrector *c) { return WRPC_Correct(c->handle, &c->source, &c->output); }

EMSCRIPTEN_KEEPALIVE int32_t wrpw_source_positions(WebCorrector *c, int32_t row, float *x, float *y) {
    return WRPC_SourcePositions(c->handle, row, x, y);
}

/* The handle, for the point calls (WRPC_SourceToRays, ...). */
EMSCRIPTEN_KEEPALIVE const WRPCHandle *wrpw_handle(WebCorrector *c) { return c->handle; }

EMSCRIPTEN_KEEPALIVE void wrpw_destroy(WebCorrector *c) {
    if (!c) return;
    WRPC_Destroy(c->handle);
    free(c->frames);
    free(c);
}

/* WRPF_CheckValue for row `index`, with the row's range in words in `text`. */
EMSCRIPTEN_KEEPALIVE int32_t wrpw_check(int32_t index, double value, char *text, size_t size) {
    int32_t count = 0;
    const WRPFParameter *row = &WRPF_Parameters(&count)[index];
    WRPF_RangeText(row, text, size);
    return WRPF_CheckValue(row, value);
}
