/*
 * wrp: fisheye frame correction through precomputed lookup maps.
 *
 * A handle is created for a maximum output size, initialised with a source
 * geometry, an output geometry and one of eighteen correction modes (the
 * library then builds two int32 lookup maps), and afterwards corrects any
 * number of 8-bit YUV 4:2:0 frames by table lookup alone.
 *
 * Every function returns an int32 status: WRP_OK (0) or a negative WRP_ERR_*
 * code. Integer parameters of value -1, and float parameters of value -1.0,
 * ask for the documented default.
 */
#ifndef WRP_H
#define WRP_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(WRP_BUILDING_DLL)
#    define WRP_API __declspec(dllexport)
#  elif defined(WRP_STATIC)
#    define WRP_API
#  else
#    define WRP_API __declspec(dllimport)
#  endif
#  define WRP_CALL __cdecl
#else
#  if defined(WRP_BUILDING_DLL)
#    define WRP_API __attribute__((visibility("default")))
#  else
#    define WRP_API
#  endif
#  define WRP_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------ */
#define WRP_OK                          0    /* success */
#define WRP_ERR_HEAP                   (-1)  /* the heap refused a memory block */
#define WRP_ERR_BLOCK_NO_BASE          (-3)  /* a memory block has no base */
#define WRP_ERR_BLOCK_ALIGNMENT        (-4)  /* a memory block's alignment is not 128 */
#define WRP_ERR_BLOCK_TOO_SMALL        (-5)  /* block 0 too small for context or maps, or block 1 negative */
#define WRP_ERR_BLOCK_SIZE_GRANULE     (-6)  /* a memory block's size is not a multiple of 128 */
#define WRP_ERR_BLOCK_MISALIGNED       (-7)  /* a memory block's base is not aligned to 128 */
#define WRP_ERR_FORMAT                 (-8)  /* pixel format not 1..3, formats differ, frame layout differs from the maps',
                                                or format 3 with an odd source chroma stride */
#define WRP_ERR_MODE                  (-16)  /* correction mode not in 0..17 */
#define WRP_ERR_INVALID_VIEW          (-17)  /* view point too far from the centre or not a number (modes 12-14),
                                                tilt or pan not finite (modes 15-17) */
#define WRP_ERR_NULL                  (-21)  /* a required pointer is null, or the handle could not be allocated */
#define WRP_ERR_CAPACITY              (-22)  /* the capacity needs more than 2,147,482,623 bytes, or is negative */
#define WRP_ERR_OUTPUT_EXCEEDS_CAPACITY (-23) /* dstWidth x dstHeight exceeds the capacity given at creation */
#define WRP_ERR_OFFSET_RANGE          (-24)  /* a source offset the maps could store does not fit int32 */
#define WRP_ERR_GEOMETRY_MISMATCH    (-101)  /* an image does not match the geometry given at initialisation */

/* ---- Pixel formats (8-bit YUV 4:2:0) ----------------------------------- */
#define WRP_FORMAT_PLANAR_A     1  /* three planes Y, U, V */
#define WRP_FORMAT_PLANAR_B     2  /* three planes Y, U, V (handled exactly like 1) */
#define WRP_FORMAT_SEMI_PLANAR  3  /* Y plane, then one plane of interleaved 2-byte chroma pairs */

/* The same formats by their common names. Planes are passed by pointer and
 * chroma pairs are copied whole, so plane order and pair order do not matter:
 * YV12's V plane still goes in planeV, NV21's VU pairs in planeU. */
#define WRP_FORMAT_I420  WRP_FORMAT_PLANAR_A
#define WRP_FORMAT_YV12  WRP_FORMAT_PLANAR_B
#define WRP_FORMAT_NV12  WRP_FORMAT_SEMI_PLANAR
#define WRP_FORMAT_NV21  WRP_FORMAT_SEMI_PLANAR

/* ---- Correction modes -------------------------------------------------- */
#define WRP_MODE_PANORAMA                   0  /* full-turn panorama, circle edge at the top row */
#define WRP_MODE_PANORAMA_ALT               1  /* same maps as 0 */
#define WRP_MODE_PANORAMA_REVERSED          2  /* full-turn panorama, circle edge at the bottom row */
#define WRP_MODE_DOUBLE_PANORAMA            3  /* two stacked half-turn strips, edge at each strip's top */
#define WRP_MODE_DOUBLE_PANORAMA_ALT        4  /* same maps as 3 */
#define WRP_MODE_DOUBLE_PANORAMA_REVERSED   5  /* two stacked half-turn strips, edge at each strip's bottom */
#define WRP_MODE_ROW_CHORD                  6  /* each row's chord of the circle stretched to the full width */
#define WRP_MODE_ROW_CHORD_ALT1             7  /* same maps as 6 */
#define WRP_MODE_ROW_CHORD_ALT2             8  /* same maps as 6 */
#define WRP_MODE_RADIAL                     9  /* radial correction around the circle's centre (zoom default 0.5) */
#define WRP_MODE_RADIAL_ALT1               10  /* same maps as 9 */
#define WRP_MODE_RADIAL_ALT2               11  /* same maps as 9 */
#define WRP_MODE_VIEW_POINT_PAN_TILT       12  /* perspective view aimed at a point: tilt, then pan about the vertical */
#define WRP_MODE_VIEW_POINT_OUTWARD        13  /* perspective view aimed at a point, top away from the centre */
#define WRP_MODE_VIEW_POINT_INWARD         14  /* perspective view aimed at a point, top toward the centre */
#define WRP_MODE_VIEW_ANGLE_PAN_TILT       15  /* perspective view by angles: tilt, then pan about the vertical */
#define WRP_MODE_VIEW_ANGLE_OUTWARD        16  /* perspective view by angles, turned about the lens axis */
#define WRP_MODE_VIEW_ANGLE_INWARD         17  /* mode 16 with both angles negated */
#define WRP_MODE_COUNT                     18

/* ---- Records ----------------------------------------------------------- */

/* Argument of WRP_CreateHandle: the largest output the handle's maps hold. */
typedef struct WRPCreateParam {
    int32_t width;   /* capacity width, output pixels (no default) */
    int32_t height;  /* capacity height, output pixels (no default) */
} WRPCreateParam;

/* One 8-bit YUV 4:2:0 frame. Chroma planes have width/2 samples (format 3:
 * width/2 pairs, i.e. width bytes) per row and height/2 rows. */
typedef struct WRPImage {
    int32_t format;    /* WRP_FORMAT_* (no default) */
    int32_t width;     /* pixels */
    int32_t height;    /* pixels */
    int32_t strideY;   /* bytes from one luma row to the next; may be negative */
    int32_t strideUV;  /* bytes from one chroma row to the next (U and V, or the pair plane) */
    int32_t strideV;   /* bytes; stored at initialisation, never used */
    uint8_t *planeY;   /* luma plane */
    uint8_t *planeU;   /* U plane (formats 1, 2) or interleaved chroma plane (format 3) */
    uint8_t *planeV;   /* V plane (formats 1, 2); not read for format 3 */
    uint64_t reserved[2]; /* never read */
} WRPImage;

/* Argument of WRP_InitialCorrectionInfo. Plane pointers are ignored here. */
typedef struct WRPCorrectionInfo {
    WRPImage src;               /* source geometry: width, height, strides (format ignored) */
    WRPImage dst;               /* output geometry; dst.format chooses the chroma layout of the maps */
    int32_t centerX;            /* fisheye centre x, source pixels; -1 = srcWidth/2 */
    int32_t centerY;            /* fisheye centre y, source pixels; -1 = srcHeight/2 */
    int32_t radius;             /* fisheye circle radius, source pixels; -1 = min(srcWidth, srcHeight)/2 */
    int32_t radialScalePercent; /* percent; -1 = 20 */
    int32_t zoomPercent;        /* percent; -1 = 50 in modes 9-11, else 95 */
    int32_t rotation;           /* panorama angle offset, divided by 6.28 to give radians; -1 = 0 */
    float viewXPercent;         /* view point x, percent of the width from the left; -1.0 = 40 */
    float viewYPercent;         /* view point y, percent of the height from the top; -1.0 = 50 */
    float tiltDegrees;          /* degrees; -1.0 = 0 */
    float panDegrees;           /* degrees; -1.0 = 0 */
} WRPCorrectionInfo;

/* Opaque handle. */
typedef struct WRPManager WRPManager;

/* ---- Functions --------------------------------------------------------- */

/* Creates a handle whose maps hold param->width x param->height output
 * pixels. On success writes it to *handleOut; on failure leaves *handleOut
 * untouched. Codes: WRP_ERR_NULL, WRP_ERR_CAPACITY, WRP_ERR_HEAP. */
WRP_API int32_t WRP_CALL WRP_CreateHandle(const WRPCreateParam *param, WRPManager **handleOut);

/* Releases a handle; a null handle is accepted. Always returns WRP_OK. */
WRP_API int32_t WRP_CALL WRP_DestroyHandle(WRPManager *handle);

/* Normalises info and builds the maps for mode. A refused initialisation
 * leaves the handle exactly as it was. Codes: WRP_ERR_NULL, WRP_ERR_MODE,
 * WRP_ERR_FORMAT, WRP_ERR_OUTPUT_EXCEEDS_CAPACITY, WRP_ERR_OFFSET_RANGE,
 * WRP_ERR_INVALID_VIEW. */
WRP_API int32_t WRP_CALL WRP_InitialCorrectionInfo(WRPManager *handle, int32_t mode,
                                                   const WRPCorrectionInfo *info);

/* Corrects one frame through the maps and prints "CPU version" on standard
 * output. `reserved` is never read. Codes: WRP_ERR_NULL, WRP_ERR_FORMAT,
 * WRP_ERR_GEOMETRY_MISMATCH. Several threads may correct frames through one
 * handle at once, as long as no initialisation runs meanwhile. */
WRP_API int32_t WRP_CALL WRP_ProcessCorrection(WRPManager *handle, void *reserved,
                                               const WRPImage *src, const WRPImage *dst);

/* ---- Layout checks ----------------------------------------------------- */
#if defined(__cplusplus)
#  define WRP_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define WRP_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else /* C99: a negative array size fails to compile */
#  define WRP_STATIC_ASSERT_JOIN2(a, b) a##b
#  define WRP_STATIC_ASSERT_JOIN(a, b) WRP_STATIC_ASSERT_JOIN2(a, b)
#  define WRP_STATIC_ASSERT(cond, msg) \
      typedef char WRP_STATIC_ASSERT_JOIN(wrp_static_assert_, __LINE__)[(cond) ? 1 : -1]
#endif

WRP_STATIC_ASSERT(sizeof(WRPCreateParam) == 8, "WRPCreateParam is 8 bytes");
WRP_STATIC_ASSERT(sizeof(WRPImage) == 64, "WRPImage is 64 bytes");
WRP_STATIC_ASSERT(offsetof(WRPImage, strideV) == 20, "WRPImage.strideV at 20");
WRP_STATIC_ASSERT(offsetof(WRPImage, planeY) == 24, "WRPImage.planeY at 24");
WRP_STATIC_ASSERT(offsetof(WRPImage, planeV) == 40, "WRPImage.planeV at 40");
WRP_STATIC_ASSERT(offsetof(WRPImage, reserved) == 48, "WRPImage.reserved at 48");
WRP_STATIC_ASSERT(sizeof(WRPCorrectionInfo) == 168, "WRPCorrectionInfo is 168 bytes");
WRP_STATIC_ASSERT(offsetof(WRPCorrectionInfo, dst) == 64, "WRPCorrectionInfo.dst at 64");
WRP_STATIC_ASSERT(offsetof(WRPCorrectionInfo, centerX) == 128, "WRPCorrectionInfo.centerX at 128");
WRP_STATIC_ASSERT(offsetof(WRPCorrectionInfo, rotation) == 148, "WRPCorrectionInfo.rotation at 148");
WRP_STATIC_ASSERT(offsetof(WRPCorrectionInfo, viewXPercent) == 152, "WRPCorrectionInfo.viewXPercent at 152");
WRP_STATIC_ASSERT(offsetof(WRPCorrectionInfo, panDegrees) == 164, "WRPCorrectionInfo.panDegrees at 164");

#ifdef __cplusplus
}
#endif

#endif /* WRP_H */
