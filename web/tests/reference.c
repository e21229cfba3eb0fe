/*
 * The native library's output for the browser tests (scripts/web.sh test):
 * one raw frame corrected with the vocabulary's parameters, as the tool and
 * the ES module take them, and the time per frame for the speed figures.
 *
 *   web_reference FORMAT SRC_W SRC_H DST_W DST_H IN OUT [name=value[,value...]]... [--repeat N]
 *
 * IN and OUT are raw frames, planes one after the other; --repeat N corrects
 * N more times and prints "ms_per_frame X".
 */
#define _POSIX_C_SOURCE 200809L  /* clock_gettime */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "wrp_camera.h"
#include "packed_image.h"
#include "wrp_frontend.h"

/* Turns the command line into WRPFValues, lays out and fills the two frames, and takes them
   through records, handle, configuration and correction to the output file. One status runs
   through the library calls, so the first refusal skips the later ones and is the one reported.
   main returns what fail returns, giving exit status 1, while a missing or unknown argument exits
   with 2; a status of 0 prints as "failed", for errors that have no library code. */
static int fail(const char *what, int32_t status) {
    fprintf(stderr, "web_reference: %s: %s\n", what, status ? WRPC_StatusName(status) : "failed");
    return 1;
}

/* Returns 0 if there is no '=', the name is unknown or too long, or no value follows. Values past
   the row's count are ignored, and a choice may be given by name or by number. */
static int setValue(WRPFValues *values, const char *argument) {
    char name[64];
    const char *equals = strchr(argument, '=');
    /* A name of 63 characters is the longest that leaves room for the terminator. */
    if (!equals || (size_t)(equals - argument) >= sizeof name) return 0;
    memcpy(name, argument, (size_t)(equals - argument));
    name[equals - argument] = '\0';
    const WRPFParameter *row = WRPF_FindParameter(name);
    if (!row) return 0;
    const int32_t index = WRPF_ParameterIndex(row);
    char list[256];
    /* strtok writes into the text it splits, so it works on a copy and leaves the argument whole
       for the error message. */
    snprintf(list, sizeof list, "%s", equals + 1);
    int32_t i = 0;
    for (char *item = strtok(list, ","); item && i < row->count; item = strtok(NULL, ","), ++i) {
        int32_t value;
        if (row->type == WRPF_CHOICE && WRPF_ValueOf(row->names, item, &value))
            values->value[index][i] = value;
        else
            values->value[index][i] = strtod(item, NULL);
    }
    return i > 0;
}

int main(int argc, char **argv) {
    if (argc < 8) {
        fprintf(stderr, "usage: web_reference FORMAT SRC_W SRC_H DST_W DST_H IN OUT [name=value]... [--repeat N]\n");
        return 2;
    }
    int32_t format;
    if (!WRPF_ValueOf(WRPF_NAMES_FORMAT, argv[1], &format)) return fail("format", 0);
    const int32_t sw = atoi(argv[2]), sh = atoi(argv[3]), dw = atoi(argv[4]), dh = atoi(argv[5]);
    WRPFValues values;
    WRPF_ClearValues(&values);
    long repeat = 0;
    for (int a = 8; a < argc; ++a) {
        /* A final --repeat without a number falls through to setValue, which refuses it for want
           of an '='. */
        if (strcmp(argv[a], "--repeat") == 0 && a + 1 < argc) {
            repeat = atol(argv[++a]);
        } else if (!setValue(&values, argv[a])) {
            fprintf(stderr, "web_reference: not a parameter: %s\n", argv[a]);
            return 2;
        }
    }
    WRPCImage src, dst;
    size_t srcBytes = 0, dstBytes = 0;
    /* The first pass, with a null base, only yields the byte counts for malloc; the second, below,
       points the planes into the buffers. */
    int32_t status = packedImage(format, sw, sh, NULL, &src, &srcBytes);
    if (status == WRPC_OK) status = packedImage(format, dw, dh, NULL, &dst, &dstBytes);
    if (status != WRPC_OK) return fail("frames", status);
    uint8_t *in = malloc(srcBytes), *out = malloc(dstBytes);
    if (!in || !out) return fail("frames", WRPC_ERR_HEAP);
    packedImage(format, sw, sh, in, &src, &srcBytes);
    packedImage(format, dw, dh, out, &dst, &dstBytes);
    FILE *file = fopen(argv[6], "rb");
    if (!file || fread(in, 1, srcBytes, file) != srcBytes) return fail(argv[6], 0);
    fclose(file);

    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    status = WRPF_MakeRecords(&values, sw, sh, &lens, &view, &sampling);
    /* Follows WRPF_MakeRecords as in wrpw_records, so both sides build their sampling record the
       same way. */
    WRPF_FormatFill(&values, format, &sampling);
    WRPCHandle *handle = NULL;
    if (status == WRPC_OK) status = WRPC_Create(dw, dh, &handle);
    if (status == WRPC_OK) status = WRPC_Configure(handle, &src, &dst, &lens, &view, &sampling);
    if (status == WRPC_OK) status = WRPC_Correct(handle, &src, &dst);
    if (status != WRPC_OK) return fail("correct", status);
    if (repeat > 0) {
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        /* The first correction stays outside the timing, and the repeats write the same frame
           again. */
        for (long r = 0; r < repeat; ++r) WRPC_Correct(handle, &src, &dst);
        clock_gettime(CLOCK_MONOTONIC, &t1);
        /* The nanosecond difference may be negative: from 1.9 s to 3.1 s gives 2000 - 800 = 1200
           ms. */
        const double ms = ((double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6);
        printf("ms_per_frame %.4f\n", ms / (double)repeat);
    }
    file = fopen(argv[7], "wb");
    /* fclose belongs to the test because buffered bytes may only fail to be written at that point. */
    if (!file || fwrite(out, 1, dstBytes, file) != dstBytes || fclose(file) != 0) return fail(argv[7], 0);
    WRPC_Destroy(handle);
    free(in);
    free(out);
    return 0;
}
