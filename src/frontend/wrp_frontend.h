/*
 * wrp_frontend: the vocabulary the tool, the GStreamer element and the
 * Python module share, on the camera library (wrp_camera.h) only.
 *
 * Two kinds of tables:
 *   - name tables: the words for the library's numbers (lenses, view kinds,
 *     mounts, interpolations, pixel formats, the eighteen modes), with the
 *     older spellings still accepted;
 *   - the parameter table: one row per correction parameter with its name,
 *     help, type, range, default, the modes and view kinds that read it and
 *     the record field it fills.
 * Every front end makes its options, keywords or properties from these rows,
 * so a name, a range or a default is written once. WRPF_MakeRecords turns a
 * set of given values into the library's records, with the lens-from-circle
 * default in one place.
 *
 * A parameter's name is the tool's option (--radial-scale), the element's
 * property (radial-scale; one property per value, see `properties`) and the
 * module's keyword with '-' as '_' (radial_scale).
 *
 * Plain data and pure functions: no state, no threads, no allocation.
 */
#ifndef WRP_FRONTEND_H
#define WRP_FRONTEND_H

#include <stddef.h>
#include <stdint.h>

#include "wrp_camera.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Name tables ------------------------------------------------------- */
#define WRPF_NAMES_LENS          0 /* WRPC_LENS_* */
#define WRPF_NAMES_VIEW          1 /* WRPC_VIEW_* of camera views (not WRPC_VIEW_MODE) */
#define WRPF_NAMES_MOUNT         2 /* WRPC_MOUNT_* */
#define WRPF_NAMES_INTERPOLATION 3 /* WRPC_INTERP_* */
#define WRPF_NAMES_FORMAT        4 /* WRPC_FORMAT_* */
#define WRPF_NAMES_MODE          5 /* the modes 0..17 of WRPC_VIEW_MODE */
#define WRPF_NAMES_CIRCLE        6 /* WRPF_CIRCLE_*: where the fisheye circle comes from */
#define WRPF_NAMES_LAYOUT        7 /* WRPF_LAYOUT_*: several views in one output (WRPF_MakeLayout) */
#define WRPF_NAMES_ANTIALIAS     8 /* WRPC_ANTIALIAS_* (aliases true and false: on and off) */
#define WRPF_NAMES_COUNT         9

#define WRPF_CIRCLE_GIVEN 0 /* the center and radius values (or their defaults) */
#define WRPF_CIRCLE_AUTO  1 /* found in the first frames by WRPC_DetectCircle */

#define WRPF_LAYOUT_NONE            0 /* one view, the whole output */
#define WRPF_LAYOUT_2X2             1 /* four views in a 2x2 grid, 90 degrees of yaw apart */
#define WRPF_LAYOUT_1X2             2 /* two views side by side, 180 degrees of yaw apart */
#define WRPF_LAYOUT_2X1             3 /* two views one above the other, 180 degrees apart */
#define WRPF_LAYOUT_1_PLUS_3        4 /* a 360-degree panorama above three views 120 degrees apart */
#define WRPF_LAYOUT_DOUBLE_PANORAMA 5 /* two 180-degree equirect strips, the second turned 180 */

#define WRPF_MODE_COUNT 18

typedef struct WRPFName {
    int32_t value;    /* the library's number */
    const char *name; /* what every front end accepts and prints: "equisolid" */
    const char *help; /* one line, for --help, gst-inspect and docstrings */
} WRPFName;

/* The rows of a name table in the order of their values; *count their
 * number. NULL (and *count 0) for an unknown table. */
const WRPFName *WRPF_Names(int32_t table, int32_t *count);
/* Older spellings still accepted (the mode names the element used to give,
 * say); `help` says which name replaced them. */
const WRPFName *WRPF_Aliases(int32_t table, int32_t *count);
/* The name of `value`, or NULL. */
const char *WRPF_NameOf(int32_t table, int32_t value);
/* The value of a name or alias: 1 and *value set, or 0. */
int WRPF_ValueOf(int32_t table, const char *name, int32_t *value);

/* A mode's family ("double panorama") and what sets it apart within the
 * family ("reversed", "as 3"; "" for the first), for labels; NULL for a
 * mode outside 0..17. */
const char *WRPF_ModeFamily(int32_t mode);
const char *WRPF_ModeVariant(int32_t mode);

/* ---- Layouts, presets and tours ---------------------------------------- */
/* The views of named layout `layout` (WRPF_LAYOUT_*, not NONE) over a
 * dstWidth x dstHeight output, in the order the layout numbers them (left to
 * right, then top to bottom): `first` is the first view, the others the same
 * view turned by the layout's yaw steps; each view takes `interpolation`.
 * Rectangles split the output at even columns and rows (the last takes the
 * rest), so they suit every format. The panoramas are equirect views of the
 * first view's yaw, mount and roll, pitch 0, their vertical field as wide as
 * square pixels give (at most 90 degrees), slid to the first view's pitch by
 * the elevation as far as the field allows. *viewCount gets the count (at
 * most WRPC_MAX_VIEWS views are written). Codes: WRPC_OK, WRPC_ERR_NULL,
 * WRPC_ERR_LAYOUT (an unknown layout or NONE), WRPC_ERR_SIZE (an output side
 * below 4). */
int32_t WRPF_MakeLayout(int32_t layout, const WRPCView *first, int32_t interpolation, int32_t dstWidth,
                        int32_t dstHeight, WRPCLayoutView *views, int32_t *viewCount);

/* An explicit list of views: one view a line (or between ';'), '#' to the
 * end of a line a comment, each view words key=value: x, y, width, height
 * (pixels; width and height required), kind, mount, interpolation (names),
 * yaw, pitch, roll, hfov, vfov, elevation (degrees). Keys left out keep
 * `base` (the view options) and `interpolation`. At most WRPC_MAX_VIEWS.
 * Codes: WRPC_OK, WRPC_ERR_NULL, WRPC_ERR_LAYOUT (a word refused, no view
 * or too many): `error` (errorSize bytes, may be NULL) then names the view
 * and the word. The rectangles are checked by WRPC_ConfigureLayout. */
int32_t WRPF_ParseViews(const char *text, const WRPCView *base, int32_t interpolation, WRPCLayoutView *views,
                        int32_t *viewCount, char *error, size_t errorSize);

/* A preset: a named view setting a tour moves a view through. */
typedef struct WRPFPreset {
    char name[32];
    double yawDegrees;
    double pitchDegrees;
    double hfovDegrees;
} WRPFPreset;

/* The view of a tour at `seconds` from its start: presets 0, 1, ...
 * presetCount - 1 each held dwellSeconds, then moveSeconds (0: a cut) to the
 * next, the last moving back to the first. A move eases in and out
 * (smoothstep); yaw turns the shorter way round, pitch and hfov go straight.
 * Only yaw, pitch and hfov of *view are written. Codes: WRPC_OK,
 * WRPC_ERR_NULL, WRPC_ERR_SIZE (no preset, a negative or non-finite time). */
int32_t WRPF_TourView(const WRPFPreset *presets, int32_t presetCount, double dwellSeconds, double moveSeconds,
                      double seconds, WRPCView *view);

/* ---- The parameter table ----------------------------------------------- */
#define WRPF_INTEGER 0 /* whole numbers */
#define WRPF_REAL    1
#define WRPF_CHOICE  2 /* a name of the row's name table (stored as its value) */

/* Where a value goes: a record and the type of its field. The values of a
 * row with several go to consecutive fields of that type. */
#define WRPF_RECORD_NONE     0
#define WRPF_RECORD_LENS     1
#define WRPF_RECORD_VIEW     2
#define WRPF_RECORD_SAMPLING 3
#define WRPF_FIELD_INT32     0
#define WRPF_FIELD_FLOAT     1 /* read at float32 precision: front ends parse it as float */
#define WRPF_FIELD_DOUBLE    2

typedef struct WRPFField {
    int32_t record; /* WRPF_RECORD_* */
    int32_t type;   /* WRPF_FIELD_* */
    size_t offset;  /* of the first value's field in its record */
} WRPFField;

/* Row flags. */
#define WRPF_ABOVE_MIN 0x01u /* values must lie above min, not at it */
#define WRPF_VARIES \
  0x02u                         /* the default depends on the source or the mode: defaultText says how;
                                     `defaults` hold no value */
#define WRPF_REPEAT_FIRST 0x04u /* a value left out repeats the first (focal FX = FY) */
#define WRPF_FROM_CIRCLE  0x08u /* left out, the lens-from-circle default gives it (WRPF_LensFromCircle) */
#define WRPF_TARGET       0x10u /* chooses what is corrected (mode, view) rather than how */
#define WRPF_NUMBERS_TOO  0x20u /* a WRPF_CHOICE that also takes its value as a number (mode) */

#define WRPF_MAX_VALUES     8
#define WRPF_MAX_PARAMETERS 64

/* Bits of `views`: every camera view kind (kinds added later included). */
#define WRPF_EVERY_VIEW 0xffffffffu
/* Bits of `modes`: modes first..last. */
#define WRPF_MODES(first, last) ((((uint32_t)1 << ((last) + 1)) - 1) & ~(((uint32_t)1 << (first)) - 1))
#define WRPF_EVERY_MODE         WRPF_MODES(0, 17)

typedef struct WRPFParameter {
    const char *name;        /* "radial-scale" */
    const char *valueWord;   /* the tool's placeholder: "PCT", "X,Y", "H[,V]" */
    const char *help;        /* meaning and unit, without range, default or readers */
    const char *defaultText; /* the default in words: "20", "min(W, H)/2", "none" */
    const char
        *properties;     /* the element's properties, one per value, comma-separated ("center-x,center-y") */
    const char *aliases; /* older element property names, one per value as in `properties`, or NULL */
    int32_t type;        /* WRPF_INTEGER, WRPF_REAL, WRPF_CHOICE */
    int32_t names;       /* WRPF_NAMES_* of a WRPF_CHOICE, else -1 */
    int32_t count;       /* values: 1 .. WRPF_MAX_VALUES */
    int32_t required;    /* of which the first `required` must be given (fov H, focal FX) */
    double min, max;     /* of every value (a WRPF_CHOICE: its table's values) */
    double defaults[WRPF_MAX_VALUES]; /* unless WRPF_VARIES */
    uint32_t flags;                   /* WRPF_ABOVE_MIN, ... */
    uint32_t modes;                   /* bit m: mode m reads it */
    uint32_t views;                   /* bit k: camera views of kind k read it */
    WRPFField viewField;              /* where camera views take it (WRPF_RECORD_NONE: nowhere) */
    WRPFField modeField;              /* where the modes take it (in WRPCView's mode fields) */
} WRPFParameter;

/* The rows, in the order the front ends list them; *count their number. */
const WRPFParameter *WRPF_Parameters(int32_t *count);
/* The row named `name` ('_' read as '-'), or NULL. */
const WRPFParameter *WRPF_FindParameter(const char *name);
/* The row's index in WRPF_Parameters. */
int32_t WRPF_ParameterIndex(const WRPFParameter *parameter);

/* Whether mode `mode` (0..17), or with mode -1 a camera view of kind
 * `viewKind`, reads the parameter. A WRPF_TARGET row is read by all. */
int WRPF_Reads(const WRPFParameter *parameter, int32_t mode, int32_t viewKind);
/* Who reads it, for messages and help: "modes 0-5, 9-11 and camera views",
 * "every mode", "camera views". Returns the length WRPF_ReadersText would
 * write (snprintf's rule). */
int WRPF_ReadersText(const WRPFParameter *parameter, char *text, size_t size);
/* Its range in words: "0 to 100", "above 0 up to 32767". Same return rule. */
int WRPF_RangeText(const WRPFParameter *parameter, char *text, size_t size);

/* Checks one value: WRPF_VALUE_OK, or why it is refused. */
#define WRPF_VALUE_OK           0
#define WRPF_VALUE_NOT_NUMBER   1 /* NaN or infinite */
#define WRPF_VALUE_NOT_WHOLE    2 /* a WRPF_INTEGER or WRPF_CHOICE value with a fraction */
#define WRPF_VALUE_OUT_OF_RANGE 3
int WRPF_CheckValue(const WRPFParameter *parameter, double value);

/* ---- Values given, and the records they make --------------------------- */

/* What a user gave, per row index (WRPF_ParameterIndex): NaN for a value
 * not given. A WRPF_CHOICE holds its table's value. */
typedef struct WRPFValues {
    double value[WRPF_MAX_PARAMETERS][WRPF_MAX_VALUES];
} WRPFValues;

/* Every value not given. */
void WRPF_ClearValues(WRPFValues *values);
/* Whether any value of the row is given. */
int WRPF_IsGiven(const WRPFValues *values, const WRPFParameter *parameter);

/* The Kannala-Brandt fields that describe the classic lens of the circle:
 * the principal point in OpenCV's pixels (centres on integers: the centre
 * minus 0.5) and the focal length that puts the edge of fovDegrees on the
 * circle, as for an equidistant lens. */
void WRPF_LensFromCircle(WRPCLens *lens);

/* The records of `values` for a srcWidth x srcHeight source: the library's
 * defaults, then every given value the target reads, in table order (for a
 * camera view: the lens-from-circle default before the WRPF_FROM_CIRCLE
 * rows). The target is the "mode" value when given (a WRPC_VIEW_MODE view;
 * the lens is the default one), else a camera view of the "view" value.
 * Values are not range-checked here: the library refuses what it cannot
 * take. Returns the status of the library's defaults (WRPC_ERR_VIEW for a
 * mode outside 0..17, WRPC_ERR_SIZE). */
int32_t WRPF_MakeRecords(const WRPFValues *values, int32_t srcWidth, int32_t srcHeight, WRPCLens *lens,
                         WRPCView *view, WRPCSampling *sampling);

/* Unless the values give a fill, the fill of `sampling` becomes the black
 * of `format` (WRPC_DefaultFormatSampling): video black for YUV, 0 for RGB
 * and grey. An unknown format leaves it as it is. */
void WRPF_FormatFill(const WRPFValues *values, int32_t format, WRPCSampling *sampling);

#ifdef __cplusplus
}
#endif

#endif /* WRP_FRONTEND_H */
