/* The name tables: one row per number of the library. A new lens, view
 * kind, mount, interpolation or format is one row here (and its number in
 * wrp_camera.h). */
#include <string.h>

#include "wrp_frontend.h"

/* Translates between the library's numbers and the words users type or read. Static tables hold
   value, name and description; kTables gathers them under one table number, with optional aliases
   beside the main rows. WRPF_Names and WRPF_Aliases hand out whole tables for listing, WRPF_NameOf
   goes from number to name, and WRPF_ValueOf goes from name to number through both sets of rows.
   Mode family and variant labels live in a separate array indexed directly by mode. All of it is
   constant data, so no call depends on an earlier one. */
#define COUNT(rows) ((int32_t)(sizeof(rows) / sizeof((rows)[0])))

/* Lookups scan the value column and do not use the row's position, so order matters only to code
   that lists the table. Names are compared with strcmp and therefore by exact case. */
static const WRPFName kLenses[] = {
    {WRPC_LENS_EQUIDISTANT, "equidistant", "r = f theta"},
    {WRPC_LENS_EQUISOLID, "equisolid", "r = 2f sin(theta/2)"},
    {WRPC_LENS_ORTHOGRAPHIC, "orthographic", "r = f sin(theta), fields of view up to 180"},
    {WRPC_LENS_STEREOGRAPHIC, "stereographic", "r = 2f tan(theta/2)"},
    {WRPC_LENS_KANNALA_BRANDT, "kb", "Kannala-Brandt, OpenCV's fisheye model (kb, focal, principal, skew)"},
    {WRPC_LENS_DOUBLE_SPHERE, "ds", "double sphere (xi, alpha, focal, principal)"},
    {WRPC_LENS_EXTENDED_UNIFIED, "eucm", "extended unified (alpha, beta, focal, principal)"},
    {WRPC_LENS_UNIFIED, "unified",
     "unified, cv::omnidir's (xi, kb K1,K2, tangential, focal, principal, skew); xi 0: a pinhole"},
    {WRPC_LENS_FOV, "fov", "field-of-view model (omega, focal, principal)"},
    {WRPC_LENS_POLYNOMIAL, "polynomial", "polynomial model (polynomial, affine, principal)"},
};

/* These are the words WRPF_ParseViews accepts after "kind=", so renaming one breaks view lists
   already written with it. */
static const WRPFName kViews[] = {
    {WRPC_VIEW_FLAT, "flat", "rectilinear, as a pinhole camera sees"},
    {WRPC_VIEW_EQUIRECT, "equirect", "equirectangular: longitude and latitude linear in x and y"},
    {WRPC_VIEW_CYLINDRICAL, "cylindrical", "cylindrical: longitude linear in x, tan(latitude) in y"},
};

/* Accepted after "mount=" in view lists. */
static const WRPFName kMounts[] = {
    {WRPC_MOUNT_FORWARD, "forward", "the lens looks forward (wall): angles from the lens axis"},
    {WRPC_MOUNT_CEILING, "ceiling", "the lens looks down (ceiling): pitch 0 is the horizon"},
    {WRPC_MOUNT_FLOOR, "floor", "the lens looks up (floor, desk): pitch 0 is the horizon"},
};

/* Accepted after "interpolation=" in view lists; the choice is kept per view, not per output. */
static const WRPFName kInterpolations[] = {
    {WRPC_INTERP_NEAREST, "nearest", "the nearest source sample"},
    {WRPC_INTERP_BILINEAR, "bilinear", "the 2x2 neighbourhood"},
    {WRPC_INTERP_BICUBIC, "bicubic", "the 4x4 neighbourhood, Keys's cubic (a = -0.5)"},
    {WRPC_INTERP_LANCZOS3, "lanczos3", "the 6x6 neighbourhood, Lanczos with 3 lobes"},
};

/* "auto" also names a row in the circle table; that is no clash, because a lookup stays within one
   table. */
static const WRPFName kAntialias[] = {
    {WRPC_ANTIALIAS_OFF, "off", "one sample of the interpolation per output pixel"},
    {WRPC_ANTIALIAS_ON, "on", "where the view shrinks, the average of each pixel's footprint in the source"},
    {WRPC_ANTIALIAS_AUTO, "auto", "on for bilinear, bicubic and lanczos3, off for nearest"},
};
/* Boolean spellings accepted on input only: "true" gives WRPC_ANTIALIAS_ON, and WRPF_NameOf turns
   that back into "on". */
static const WRPFName kAntialiasAliases[] = {
    {WRPC_ANTIALIAS_OFF, "false", "off"},
    {WRPC_ANTIALIAS_ON, "true", "on"},
};

/* The number of bits is in the name only where it is needed to tell formats apart: "gray" is the
   8-bit format and "gray16" the 16-bit one. */
static const WRPFName kFormats[] = {
    {WRPC_FORMAT_I420, "i420", "planes Y, U, V"},
    {WRPC_FORMAT_YV12, "yv12", "planes Y, V, U"},
    {WRPC_FORMAT_NV12, "nv12", "Y, then interleaved U, V"},
    {WRPC_FORMAT_NV21, "nv21", "Y, then interleaved V, U"},
    {WRPC_FORMAT_NV16, "nv16", "4:2:2: Y, then interleaved U, V"},
    {WRPC_FORMAT_I422, "i422", "4:2:2: planes Y, U, V"},
    {WRPC_FORMAT_I444, "i444", "4:4:4: planes Y, U, V"},
    {WRPC_FORMAT_YUY2, "yuy2", "4:2:2 packed: Y0 U Y1 V"},
    {WRPC_FORMAT_UYVY, "uyvy", "4:2:2 packed: U Y0 V Y1"},
    {WRPC_FORMAT_GRAY8, "gray", "8-bit grey"},
    {WRPC_FORMAT_RGB24, "rgb", "packed R G B"},
    {WRPC_FORMAT_BGR24, "bgr", "packed B G R (OpenCV's order)"},
    {WRPC_FORMAT_RGBA, "rgba", "packed R G B A"},
    {WRPC_FORMAT_BGRA, "bgra", "packed B G R A"},
    {WRPC_FORMAT_ARGB, "argb", "packed A R G B"},
    {WRPC_FORMAT_ABGR, "abgr", "packed A B G R"},
    {WRPC_FORMAT_P010, "p010", "NV12 of 16-bit samples, 10 bits at the top"},
    {WRPC_FORMAT_I420_10, "i420-10", "I420 of 16-bit samples, 10 bits at the bottom"},
    {WRPC_FORMAT_I422_10, "i422-10", "I422 of 16-bit samples, 10 bits at the bottom"},
    {WRPC_FORMAT_I444_10, "i444-10", "I444 of 16-bit samples, 10 bits at the bottom"},
    {WRPC_FORMAT_GRAY16, "gray16", "16-bit grey"},
    {WRPC_FORMAT_RGB48, "rgb48", "packed R G B of 16-bit samples"},
    {WRPC_FORMAT_RGBA64, "rgba64", "packed R G B A of 16-bit samples"},
};

/* The names follow the family, then what sets the mode apart; modes with
 * the maps of another are its "alt" variants. */
static const WRPFName kModes[WRPF_MODE_COUNT] = {
    {0, "panorama", "full-turn panorama, circle edge at the top row"},
    {1, "panorama-alt", "same maps as 0"},
    {2, "panorama-reversed", "full-turn panorama, circle edge at the bottom row"},
    {3, "double-panorama", "two stacked half-turn strips, edge at each strip's top"},
    {4, "double-panorama-alt", "same maps as 3"},
    {5, "double-panorama-reversed", "two stacked half-turn strips, edge at each strip's bottom"},
    {6, "row-chord", "each row's chord of the circle stretched to the full width"},
    {7, "row-chord-alt1", "same maps as 6"},
    {8, "row-chord-alt2", "same maps as 6"},
    {9, "radial", "radial correction around the circle's centre (zoom default 50)"},
    {10, "radial-alt1", "same maps as 9"},
    {11, "radial-alt2", "same maps as 9"},
    {12, "view-point", "perspective view aimed at a point: tilt, then pan about the vertical"},
    {13, "view-point-outward", "perspective view aimed at a point, top away from the centre"},
    {14, "view-point-inward", "perspective view aimed at a point, top toward the centre"},
    {15, "view-angle", "perspective view by angles: tilt, then pan about the vertical"},
    {16, "view-angle-outward", "perspective view by angles, turned about the lens axis"},
    {17, "view-angle-inward", "view-angle-outward with both angles negated"},
};

/* Says where the source circle comes from, not what it measures. */
static const WRPFName kCircles[] = {
    {WRPF_CIRCLE_GIVEN, "given", "the center and radius given, or their defaults"},
    {WRPF_CIRCLE_AUTO, "auto", "found in the first frames (WRPC_DetectCircle), then kept"},
};

/* The descriptions must agree with the yaw steps and splits in WRPF_MakeLayout. "none" has a row
   so that it can be typed and listed, but WRPF_MakeLayout refuses its number with WRPC_ERR_LAYOUT. */
static const WRPFName kLayouts[] = {
    {WRPF_LAYOUT_NONE, "none", "one view, the whole output"},
    {WRPF_LAYOUT_2X2, "2x2", "four views in a 2x2 grid, 90 degrees of yaw apart, the first at the yaw"},
    {WRPF_LAYOUT_1X2, "1x2", "two views side by side, 180 degrees of yaw apart"},
    {WRPF_LAYOUT_2X1, "2x1", "two views one above the other, 180 degrees of yaw apart"},
    {WRPF_LAYOUT_1_PLUS_3, "1+3", "a 360-degree panorama above three views 120 degrees apart"},
    {WRPF_LAYOUT_DOUBLE_PANORAMA, "double-panorama", "two 180-degree equirect strips, the second turned 180"},
};

/* The element named the pan-tilt modes after their variant too. */
static const WRPFName kModeAliases[] = {
    {12, "view-point-pan-tilt", "older name of view-point"},
    {15, "view-angle-pan-tilt", "older name of view-angle"},
};

/* Indexed by mode number, unlike the name tables, so the rows must stay in numeric order; one
   inserted in the middle would shift the labels of all modes after it. An empty variant marks a
   mode that needs no qualifier within its family. */
static const struct {
    const char *family;
    const char *variant;
} kModeLabels[WRPF_MODE_COUNT] = {
    {"panorama", "edge at top"},        /* 0 */
    {"panorama", "as 0"},               /* 1 */
    {"panorama", "reversed"},           /* 2 */
    {"double panorama", "edge at top"}, /* 3 */
    {"double panorama", "as 3"},        /* 4 */
    {"double panorama", "reversed"},    /* 5 */
    {"row chord", ""},                  /* 6 */
    {"row chord", "as 6"},              /* 7 */
    {"row chord", "as 6"},              /* 8 */
    {"radial", ""},                     /* 9 */
    {"radial", "as 9"},                 /* 10 */
    {"radial", "as 9"},                 /* 11 */
    {"view point", "pan-tilt"},         /* 12 */
    {"view point", "outward"},          /* 13 */
    {"view point", "inward"},           /* 14 */
    {"view angle", "pan-tilt"},         /* 15 */
    {"view angle", "outward"},          /* 16 */
    {"view angle", "inward"},           /* 17 */
};

/* Designated initializers tie each entry to its table number whatever the order here. A number
   left without an entry would be all zeros: no rows, a count of 0, and lookups that find nothing.
   COUNT has to be applied to the arrays themselves, since on a pointer such as rows it would give
   a wrong number. */
static const struct {
    const WRPFName *rows;
    int32_t count;
    const WRPFName *aliases;
    int32_t aliasCount;
} kTables[WRPF_NAMES_COUNT] = {
    [WRPF_NAMES_LENS] = {kLenses, COUNT(kLenses), NULL, 0},
    [WRPF_NAMES_VIEW] = {kViews, COUNT(kViews), NULL, 0},
    [WRPF_NAMES_MOUNT] = {kMounts, COUNT(kMounts), NULL, 0},
    [WRPF_NAMES_INTERPOLATION] = {kInterpolations, COUNT(kInterpolations), NULL, 0},
    [WRPF_NAMES_FORMAT] = {kFormats, COUNT(kFormats), NULL, 0},
    [WRPF_NAMES_MODE] = {kModes, COUNT(kModes), kModeAliases, COUNT(kModeAliases)},
    [WRPF_NAMES_CIRCLE] = {kCircles, COUNT(kCircles), NULL, 0},
    [WRPF_NAMES_LAYOUT] = {kLayouts, COUNT(kLayouts), NULL, 0},
    [WRPF_NAMES_ANTIALIAS] = {kAntialias, COUNT(kAntialias), kAntialiasAliases, COUNT(kAntialiasAliases)},
};

/* The range is checked before kTables is indexed, and count may be null. The rows returned are
   static storage: the caller neither frees nor changes them. */
const WRPFName *WRPF_Names(int32_t table, int32_t *count) {
    const int known = table >= 0 && table < WRPF_NAMES_COUNT;
    if (count) *count = known ? kTables[table].count : 0;
    return known ? kTables[table].rows : NULL;
}

/* NULL with a count of 0 means either an unknown table or one without aliases; looping up to the
   count handles both. */
const WRPFName *WRPF_Aliases(int32_t table, int32_t *count) {
    const int known = table >= 0 && table < WRPF_NAMES_COUNT;
    if (count) *count = known ? kTables[table].aliasCount : 0;
    return known ? kTables[table].aliases : NULL;
}

/* Searches the main rows only, so an alias never comes back as a name: mode 12 is "view-point". An
   unknown table leaves count at 0, the loop does not run and the result is NULL, as it is for an
   unknown value. */
const char *WRPF_NameOf(int32_t table, int32_t value) {
    int32_t count = 0;
    const WRPFName *rows = WRPF_Names(table, &count);
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].value == value) return rows[i].name;
    return NULL;
}

/* Returns 1 at the first match and leaves *value alone otherwise. Null rows are fine when count is
   0, which is how tables without aliases arrive here. */
static int find(const WRPFName *rows, int32_t count, const char *name, int32_t *value) {
    for (int32_t i = 0; i < count; ++i) {
        if (strcmp(rows[i].name, name) == 0) {
            *value = rows[i].value;
            return 1;
        }
    }
    return 0;
}

int WRPF_ValueOf(int32_t table, const char *name, int32_t *value) {
    /* Checks the range itself because it reads kTables directly instead of going through
       WRPF_Names. */
    if (!name || !value || table < 0 || table >= WRPF_NAMES_COUNT) return 0;
    /* Aliases are tried only after the main rows fail, so a main name wins over an equal alias.
       "view-angle-pan-tilt" misses all of kModes, then matches the alias row and gives 15. */
    return find(kTables[table].rows, kTables[table].count, name, value) ||
           find(kTables[table].aliases, kTables[table].aliasCount, name, value);
}

/* Modes that differ only in variant share a family string, so 0, 1 and 2 all give "panorama"; a
   mode out of range gives NULL. */
const char *WRPF_ModeFamily(int32_t mode) {
    return mode >= 0 && mode < WRPF_MODE_COUNT ? kModeLabels[mode].family : NULL;
}

/* Two results need telling apart: NULL is a mode out of range, while an empty string is a valid
   mode without a variant, such as 6 or 9. */
const char *WRPF_ModeVariant(int32_t mode) {
    return mode >= 0 && mode < WRPF_MODE_COUNT ? kModeLabels[mode].variant : NULL;
}
