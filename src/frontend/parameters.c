/* The parameter table: one row per correction parameter, read by the tool's
 * options, the module's keywords and the element's properties. A new
 * parameter is one row here; the front ends follow from it. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "wrp_frontend.h"

/* Works only on a true array: a pointer would give the size of the pointer. The cast to int32_t
   matches the signed loop indices and the count handed out by WRPF_Parameters. */
#define COUNT(rows) ((int32_t)(sizeof(rows) / sizeof((rows)[0])))

/* The type word is pasted onto WRPF_FIELD_ and is not checked against the struct. It must agree
   with the field's real type, because apply copies that many bytes at the offset: DOUBLE on an
   int32_t field would write 8 bytes over 4. For a row with several values, name the first field. */
#define LENS(type, field) \
  { WRPF_RECORD_LENS, WRPF_FIELD_##type, offsetof(WRPCLens, field) }
/* Serves both columns of the table: viewField for the camera view settings, and modeField for the
   modes, whose parameters also live in WRPCView. */
#define VIEW(type, field) \
  { WRPF_RECORD_VIEW, WRPF_FIELD_##type, offsetof(WRPCView, field) }
/* Appears only in viewField, so a target chosen by mode keeps the default sampling record whatever
   the values say. */
#define SAMPLING(type, field) \
  { WRPF_RECORD_SAMPLING, WRPF_FIELD_##type, offsetof(WRPCSampling, field) }
/* The type and offset are placeholders, since apply returns on WRPF_RECORD_NONE before it looks at
   them. A row can be read by a target and still fill nothing, as circle does. */
#define NOWHERE \
  { WRPF_RECORD_NONE, WRPF_FIELD_INT32, 0 }

/* Bits 0 to 11, that is (1 << 12) - 1 = 0xfff with nothing masked off below bit 0. */
#define CIRCLE_MODES WRPF_MODES(0, 11)
/* Together with WRPF_EVERY_VIEW this marks a row for camera views alone; a value given for it is
   passed over when a mode is the target. */
#define NO_MODES     0u
/* The reverse case: the row belongs to modes, and its value is passed over for a camera view. */
#define NO_VIEWS     0u
#define MAX_PIXELS   32767.0
/* Sets four of the WRPF_MAX_VALUES default slots to NaN; C fills the remaining ones with 0. It
   therefore suits rows of up to four values, and a longer row would show false zeros as defaults. */
#define NO_DEFAULT \
  { NAN, NAN, NAN, NAN }

/* The table keeps several fields a line, so that a row reads at a glance. */
/* clang-format off */
static const WRPFParameter kParameters[] = {
    /* What is corrected: a mode, or a camera view. */
    {.name = "mode", .valueWord = "N|NAME", .help = "correction mode, 0-17 or its name (see wrp modes), instead of "
                                                    "a camera view",
     .defaultText = "none (a camera view)", .properties = "mode", .type = WRPF_CHOICE, .names = WRPF_NAMES_MODE,
     .count = 1, .required = 1, .min = 0, .max = WRPF_MODE_COUNT - 1, .defaults = NO_DEFAULT,
     .flags = WRPF_TARGET | WRPF_NUMBERS_TOO, .modes = WRPF_EVERY_MODE, .views = WRPF_EVERY_VIEW,
     .viewField = NOWHERE, .modeField = VIEW(INT32, mode)},
    {.name = "view", .valueWord = "KIND", .help = "camera view kind, instead of a mode", .defaultText = "flat",
     .properties = "view", .type = WRPF_CHOICE, .names = WRPF_NAMES_VIEW, .count = 1, .required = 1, .min = 0,
     .max = WRPC_VIEW_CYLINDRICAL, .defaults = {WRPC_VIEW_FLAT}, .flags = WRPF_TARGET, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = VIEW(INT32, kind), .modeField = NOWHERE},

    /* The fisheye circle: the modes 0-11 and every camera view. */
    {.name = "center", .valueWord = "X,Y", .help = "fisheye circle's centre, source pixels (pixel i covers i to i+1)",
     .defaultText = "the frame's centre (W/2, H/2)", .properties = "center-x,center-y", .type = WRPF_REAL,
     .names = -1, .count = 2, .required = 2, .min = 0, .max = MAX_PIXELS, .defaults = NO_DEFAULT,
     .flags = WRPF_VARIES, .modes = CIRCLE_MODES, .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, centerX),
     .modeField = VIEW(INT32, centerX)},
    {.name = "radius", .valueWord = "R", .help = "fisheye circle's radius, source pixels",
     .defaultText = "min(W, H)/2", .properties = "radius", .type = WRPF_REAL, .names = -1, .count = 1,
     .required = 1, .min = 0, .max = MAX_PIXELS, .defaults = NO_DEFAULT, .flags = WRPF_ABOVE_MIN | WRPF_VARIES,
     .modes = CIRCLE_MODES, .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, radius),
     .modeField = VIEW(INT32, radius)},

    /* Where the circle comes from: auto asks each front end to find it in the first frames (it fills
     * no record field itself; the front end sets center and radius from what it finds). */
    {.name = "circle", .valueWord = "given|auto", .help = "where the fisheye circle comes from",
     .defaultText = "given", .properties = "circle", .type = WRPF_CHOICE, .names = WRPF_NAMES_CIRCLE,
     .count = 1, .required = 1, .min = WRPF_CIRCLE_GIVEN, .max = WRPF_CIRCLE_AUTO, .defaults = {WRPF_CIRCLE_GIVEN},
     .modes = CIRCLE_MODES, .views = WRPF_EVERY_VIEW, .viewField = NOWHERE, .modeField = NOWHERE},

    /* The modes' own. */
    {.name = "radial-scale", .valueWord = "PCT",
     .help = "depth of the panorama ring / strength of the radial correction, percent", .defaultText = "20",
     .properties = "radial-scale", .type = WRPF_INTEGER, .names = -1, .count = 1, .required = 1, .min = 0,
     .max = 100, .defaults = {20}, .modes = WRPF_MODES(0, 5) | WRPF_MODES(9, 11), .views = NO_VIEWS,
     .viewField = NOWHERE, .modeField = VIEW(INT32, radialScalePercent)},
    {.name = "zoom", .valueWord = "PCT", .help = "zoom, percent", .defaultText = "50 in modes 9-11, else 95",
     .properties = "zoom", .type = WRPF_INTEGER, .names = -1, .count = 1, .required = 1, .min = 0, .max = 1000,
     .defaults = NO_DEFAULT, .flags = WRPF_VARIES, .modes = WRPF_EVERY_MODE, .views = NO_VIEWS,
     .viewField = NOWHERE, .modeField = VIEW(INT32, zoomPercent)},
    {.name = "rotation", .valueWord = "R",
     .help = "panorama rotation in units of 1/6.28 radian (a full turn is 39.5)", .defaultText = "0",
     .properties = "rotation", .type = WRPF_INTEGER, .names = -1, .count = 1, .required = 1, .min = -40,
     .max = 40, .defaults = {0}, .modes = WRPF_MODES(0, 5), .views = NO_VIEWS, .viewField = NOWHERE,
     .modeField = VIEW(INT32, rotation)},
    {.name = "view-point", .valueWord = "XPCT,YPCT",
     .help = "the point the view is aimed at, percent of the width from the left and of the height from the top",
     .defaultText = "40,50", .properties = "view-point-x,view-point-y", .aliases = "view-x,view-y",
     .type = WRPF_REAL, .names = -1, .count = 2, .required = 2, .min = 0, .max = 100, .defaults = {40, 50},
     .modes = WRPF_MODES(12, 14), .views = NO_VIEWS, .viewField = NOWHERE,
     .modeField = VIEW(FLOAT, viewXPercent)},
    {.name = "tilt", .valueWord = "DEG", .help = "tilt, degrees", .defaultText = "0", .properties = "tilt",
     .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -360, .max = 360, .defaults = {0},
     .modes = WRPF_MODES(15, 17), .views = NO_VIEWS, .viewField = NOWHERE, .modeField = VIEW(FLOAT, tiltDegrees)},
    {.name = "pan", .valueWord = "DEG", .help = "pan, degrees", .defaultText = "0", .properties = "pan",
     .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -360, .max = 360, .defaults = {0},
     .modes = WRPF_MODES(15, 17), .views = NO_VIEWS, .viewField = NOWHERE, .modeField = VIEW(FLOAT, panDegrees)},

    /* The lens of camera views. */
    {.name = "lens", .valueWord = "NAME", .help = "the lens's projection", .defaultText = "equidistant",
     .properties = "lens", .type = WRPF_CHOICE, .names = WRPF_NAMES_LENS, .count = 1, .required = 1, .min = 0,
     .max = WRPC_LENS_POLYNOMIAL, .defaults = {WRPC_LENS_EQUIDISTANT}, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(INT32, projection), .modeField = NOWHERE},
    {.name = "lens-fov", .valueWord = "DEG", .help = "field of view the image circle covers, degrees",
     .defaultText = "180", .properties = "lens-fov", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1,
     .min = 0, .max = 360, .defaults = {180}, .flags = WRPF_ABOVE_MIN, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, fovDegrees), .modeField = NOWHERE},
    {.name = "kb", .valueWord = "K1,K2,K3,K4",
     .help = "Kannala-Brandt coefficients of lens kb, as cv::fisheye gives them (lens unified: K1, K2 its radial "
             "distortion)",
     .defaultText = "0,0,0,0",
     .properties = "kb-k1,kb-k2,kb-k3,kb-k4", .type = WRPF_REAL, .names = -1, .count = 4, .required = 4,
     .min = -100, .max = 100, .defaults = {0, 0, 0, 0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = LENS(DOUBLE, k), .modeField = NOWHERE},
    {.name = "focal", .valueWord = "FX[,FY]", .help = "focal lengths of the calibrated lenses (kb, ds, eucm, unified, fov), pixels (FY: FX when left out)",
     .defaultText = "the edge of lens-fov on the circle", .properties = "focal-x,focal-y", .type = WRPF_REAL,
     .names = -1, .count = 2, .required = 1, .min = 0, .max = 1e6, .defaults = NO_DEFAULT,
     .flags = WRPF_ABOVE_MIN | WRPF_VARIES | WRPF_REPEAT_FIRST | WRPF_FROM_CIRCLE, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, fx), .modeField = NOWHERE},
    {.name = "principal", .valueWord = "CX,CY",
     .help = "principal point of the calibrated lenses in OpenCV's pixels (centres on integers)",
     .defaultText = "the circle's centre minus 0.5", .properties = "principal-x,principal-y", .type = WRPF_REAL,
     .names = -1, .count = 2, .required = 2, .min = -0.5, .max = MAX_PIXELS, .defaults = NO_DEFAULT,
     .flags = WRPF_VARIES | WRPF_FROM_CIRCLE, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = LENS(DOUBLE, cx), .modeField = NOWHERE},
    {.name = "skew", .valueWord = "ALPHA", .help = "skew of lens kb and unified (cv::fisheye's alpha)",
     .defaultText = "0",
     .properties = "skew", .aliases = "kb-skew", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1,
     .min = -10, .max = 10, .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = LENS(DOUBLE, skew), .modeField = NOWHERE},
    {.name = "xi", .valueWord = "XI", .help = "xi of lens ds and unified", .defaultText = "0", .properties = "xi",
     .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -1, .max = 100, .defaults = {0},
     .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, xi), .modeField = NOWHERE},
    {.name = "alpha", .valueWord = "ALPHA", .help = "alpha of lens ds and eucm", .defaultText = "0",
     .properties = "alpha", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = 0, .max = 1,
     .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, alpha),
     .modeField = NOWHERE},
    {.name = "beta", .valueWord = "BETA", .help = "beta of lens eucm", .defaultText = "1", .properties = "beta",
     .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = 0, .max = 100, .defaults = {1},
     .flags = WRPF_ABOVE_MIN, .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, beta),
     .modeField = NOWHERE},
    {.name = "omega", .valueWord = "RAD", .help = "omega of lens fov, radians", .defaultText = "pi/2",
     .properties = "omega", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = 0,
     .max = 3.14159265358979, .defaults = {1.5707963267948966}, .flags = WRPF_ABOVE_MIN, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, omegaRadians), .modeField = NOWHERE},
    {.name = "tangential", .valueWord = "P1,P2", .help = "tangential distortion p1, p2 of lens unified",
     .defaultText = "0,0", .properties = "tangential-p1,tangential-p2", .type = WRPF_REAL, .names = -1,
     .count = 2, .required = 2, .min = -1, .max = 1, .defaults = {0, 0}, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, tangential), .modeField = NOWHERE},
    {.name = "polynomial", .valueWord = "A0[,A1..A7]",
     .help = "coefficients a0.. of lens polynomial (sensor pixels; the rest 0 when left out)",
     .defaultText = "0", .properties = "poly-a0,poly-a1,poly-a2,poly-a3,poly-a4,poly-a5,poly-a6,poly-a7",
     .type = WRPF_REAL, .names = -1, .count = 8, .required = 1, .min = -1e12, .max = 1e12,
     .defaults = {0, 0, 0, 0, 0, 0, 0, 0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = LENS(DOUBLE, polynomial), .modeField = NOWHERE},
    {.name = "affine", .valueWord = "C,D,E", .help = "affine term c, d, e of lens polynomial",
     .defaultText = "1,0,0", .properties = "affine-c,affine-d,affine-e", .type = WRPF_REAL, .names = -1,
     .count = 3, .required = 3, .min = -100, .max = 100, .defaults = {1, 0, 0}, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = LENS(DOUBLE, affine), .modeField = NOWHERE},

    /* The view. */
    {.name = "mount", .valueWord = "NAME", .help = "how the lens is mounted (ceiling, floor: pitch 0 is the horizon)",
     .defaultText = "forward", .properties = "mount", .type = WRPF_CHOICE, .names = WRPF_NAMES_MOUNT, .count = 1,
     .required = 1, .min = 0, .max = WRPC_MOUNT_FLOOR, .defaults = {WRPC_MOUNT_FORWARD}, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = VIEW(INT32, mount), .modeField = NOWHERE},
    {.name = "yaw", .valueWord = "DEG", .help = "turn of the view to the right, degrees", .defaultText = "0",
     .properties = "yaw", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -360, .max = 360,
     .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = VIEW(DOUBLE, yawDegrees),
     .modeField = NOWHERE},
    {.name = "pitch", .valueWord = "DEG", .help = "turn of the view up, degrees", .defaultText = "0",
     .properties = "pitch", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -360, .max = 360,
     .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = VIEW(DOUBLE, pitchDegrees),
     .modeField = NOWHERE},
    {.name = "roll", .valueWord = "DEG", .help = "clockwise turn of the picture, degrees", .defaultText = "0",
     .properties = "roll", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1, .min = -360, .max = 360,
     .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW, .viewField = VIEW(DOUBLE, rollDegrees),
     .modeField = NOWHERE},
    {.name = "elevation", .valueWord = "DEG",
     .help = "slides the output window up (or down, negative) without turning the view: the latitude of its "
             "centre row, degrees",
     .defaultText = "0", .properties = "elevation", .type = WRPF_REAL, .names = -1, .count = 1, .required = 1,
     .min = -90, .max = 90, .defaults = {0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = VIEW(DOUBLE, elevationDegrees), .modeField = NOWHERE},
    {.name = "fov", .valueWord = "H[,V]",
     .help = "the view's field of view, degrees, horizontal and vertical (V 0: from the output's aspect)",
     .defaultText = "90,0", .properties = "fov,vfov", .type = WRPF_REAL, .names = -1, .count = 2, .required = 1,
     .min = 0, .max = 360, .defaults = {90, 0}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = VIEW(DOUBLE, hfovDegrees), .modeField = NOWHERE},

    /* Sampling. */
    {.name = "interp", .valueWord = "NAME", .help = "sampling", .defaultText = "nearest", .properties = "interp",
     .type = WRPF_CHOICE, .names = WRPF_NAMES_INTERPOLATION, .count = 1, .required = 1, .min = 0,
     .max = WRPC_INTERP_LANCZOS3, .defaults = {WRPC_INTERP_NEAREST}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = SAMPLING(INT32, interpolation), .modeField = NOWHERE},
    {.name = "antialias", .valueWord = "on|off|auto",
     .help = "where the view shrinks, each output pixel the average of its footprint in the source",
     .defaultText = "auto (on for bilinear, bicubic and lanczos3)", .properties = "antialias", .type = WRPF_CHOICE,
     .names = WRPF_NAMES_ANTIALIAS, .count = 1, .required = 1, .min = 0, .max = WRPC_ANTIALIAS_AUTO,
     .defaults = {WRPC_ANTIALIAS_AUTO}, .modes = NO_MODES, .views = WRPF_EVERY_VIEW,
     .viewField = SAMPLING(INT32, antialias), .modeField = NOWHERE},
    {.name = "fill", .valueWord = "Y,U,V",
     .help = "colour of rays that miss the picture, in the format's samples and units (R,G,B for RGB formats, "
             "0-1023 for 10-bit ones)",
     .defaultText = "the format's black (16,128,128 for 8-bit YUV, 0,0,0 for RGB)",
     .properties = "fill-y,fill-u,fill-v", .type = WRPF_INTEGER, .names = -1, .flags = WRPF_VARIES,
     .count = 3, .required = 3, .min = 0, .max = 65535, .defaults = NO_DEFAULT, .modes = NO_MODES,
     .views = WRPF_EVERY_VIEW, .viewField = SAMPLING(INT32, fillY), .modeField = NOWHERE},
};
/* clang-format on */

_Static_assert(COUNT(kParameters) <= WRPF_MAX_PARAMETERS, "WRPFValues holds every row");

/* The returned table is static and constant, so the caller neither frees nor changes it. A caller
   that needs just the rows may pass NULL for count. */
const WRPFParameter *WRPF_Parameters(int32_t *count) {
    if (count) *count = COUNT(kParameters);
    return kParameters;
}

/* A linear search by exact, case-sensitive spelling. Older names in a row's aliases are not looked
   at, so "view-x" finds nothing here while "view_point" finds view-point. */
const WRPFParameter *WRPF_FindParameter(const char *name) {
    if (!name) return NULL;
    for (int32_t i = 0; i < COUNT(kParameters); ++i) {
        /* Both strings are walked together. The '_' allowance goes one way: '-' in the row matches
           '_' in the argument. If the argument ends first, its terminator differs from the row's
           character and stops the walk, so neither string is read past its end. */
        const char *a = kParameters[i].name, *b = name;
        while (*a && (*a == *b || (*a == '-' && *b == '_'))) ++a, ++b;
        /* Both must have ended, or a prefix would match: looking for "lens-fov", the walk over the
           row "lens" ends with "-fov" left, and the search goes on. */
        if (!*a && !*b) return &kParameters[i];
    }
    /* Reached for an empty name as well, as no row has one. */
    return NULL;
}

/* Pointer subtraction, so the argument must point into kParameters itself. A copied row or NULL
   has no defined index. The result also selects the row in WRPFValues, which ties stored values to
   the table's order. */
int32_t WRPF_ParameterIndex(const WRPFParameter *parameter) { return (int32_t)(parameter - kParameters); }

/* A mode of 0 or more decides alone and viewKind is then ignored; any negative mode turns the
   question over to viewKind. The result is 0 or 1. */
int WRPF_Reads(const WRPFParameter *p, int32_t mode, int32_t viewKind) {
    /* The bound comes before the shift, since shifting a 32-bit value by 32 or more is undefined.
       The shift binds tighter than &, so this tests bit `mode`. */
    if (mode >= 0) return mode < WRPF_MODE_COUNT && (p->modes >> mode & 1u);
    /* Kinds from 0 to 31 have a bit; a kind outside that range is read by no row. */
    return viewKind >= 0 && viewKind < 32 && (p->views >> viewKind & 1u);
}

/* Builds the mode part in a local buffer by merging neighbouring bits into runs, then joins it to
   the view part. For radial-scale, with modes 0-5 and 9-11 and no views, the text is "modes 0-5,
   9-11". A row with neither modes nor views gives an empty string. */
int WRPF_ReadersText(const WRPFParameter *p, char *text, size_t size) {
    char modes[96] = "";
    size_t used = 0;
    /* Compared under the mask, so bits above mode 17 would not keep a row from counting as every
       mode. */
    if ((p->modes & WRPF_EVERY_MODE) == WRPF_EVERY_MODE) {
        snprintf(modes, sizeof modes, "every mode");
    } else {
        /* `runs` counts the ranges written so far, which decides the comma; `single` stays 1 only
           when the whole list is one lone mode, which decides between "mode" and "modes". */
        int runs = 0, single = 1;
        for (int first = 0; first < WRPF_MODE_COUNT; ++first) {
            if (!(p->modes >> first & 1u)) continue;
            /* Stretches the run while the next bit is set. For bits 0-5 and 9-11 the first run
               goes from 0 to 5, the second from 9 to 11. */
            int last = first;
            while (last + 1 < WRPF_MODE_COUNT && (p->modes >> (last + 1) & 1u)) ++last;
            /* A second run makes this 0 even if it is a lone mode, so a list such as "3, 5" takes
               the plural. */
            single = runs == 0 && first == last;
            /* `used` advances by the length written, so each run is appended to the last. Runs are
               separated by a clear bit, so 18 modes make at most nine, of at most seven characters
               with the comma (", 15-16"): 63 characters, within the 96. Raising WRPF_MODE_COUNT
               means checking this sum again. */
            used += (size_t)snprintf(modes + used, sizeof modes - used, last > first ? "%s%d-%d" : "%s%d",
                                     runs ? ", " : "", first, last);
            ++runs;
            /* Moves past the run just written; the loop's own increment then lands on the clear
               bit after it. */
            first = last;
        }
        if (runs) {
            /* A second buffer is needed because snprintf must not read from the array it writes
               to; the prefixed text is copied back afterwards. */
            char list[96];
            snprintf(list, sizeof list, "%s %s", single ? "mode" : "modes", modes);
            snprintf(modes, sizeof modes, "%s", list);
        }
    }
    /* Any set bit gives the same words; the separate view kinds are not listed. */
    const char *views = p->views ? "camera views" : "";
    /* " and " appears only when both parts have text. The return value is the full length even
       when `text` was too small, so a result of `size` or more means it was cut. */
    return snprintf(text, size, "%s%s%s", modes, *modes && *views ? " and " : "", views);
}

/* Both formats take min and then max, so one argument list serves them. %g keeps six significant
   digits: omega's limit reads "above 0 up to 3.14159", slightly less than the limit
   WRPF_CheckValue applies. */
int WRPF_RangeText(const WRPFParameter *p, char *text, size_t size) {
    return snprintf(text, size, (p->flags & WRPF_ABOVE_MIN) ? "above %g up to %g" : "%g to %g", p->min,
                    p->max);
}

/* The tests run in a fixed order and the first failure is the answer: zoom 2000.5 is reported as
   not whole, although it is out of range too. */
int WRPF_CheckValue(const WRPFParameter *p, double value) {
    /* Must come first: NaN makes the range comparisons below false and would pass them. */
    if (!isfinite(value)) return WRPF_VALUE_NOT_NUMBER;
    /* Applies to choices as well, whose values are numbers of a name table. */
    if (p->type != WRPF_REAL && value != floor(value)) return WRPF_VALUE_NOT_WHOLE;
    /* Both ends are allowed unless WRPF_ABOVE_MIN is set: radial-scale takes 0, radius refuses 0
       but takes 32767. */
    if (value < p->min || value > p->max || ((p->flags & WRPF_ABOVE_MIN) && value == p->min))
        return WRPF_VALUE_OUT_OF_RANGE;
    /* A number between min and max can still lack a name in its table. The range test before it
       keeps the cast within int32_t. */
    if (p->type == WRPF_CHOICE && !WRPF_NameOf(p->names, (int32_t)value)) return WRPF_VALUE_OUT_OF_RANGE;
    return WRPF_VALUE_OK;
}

/* Run this before storing any value. NaN is the mark for "not given" because 0 is a real setting
   for many rows; a struct merely zeroed would read as 0 given everywhere. It covers all
   WRPF_MAX_PARAMETERS rows, beyond those the table uses. */
void WRPF_ClearValues(WRPFValues *values) {
    for (int32_t i = 0; i < WRPF_MAX_PARAMETERS; ++i)
        for (int32_t j = 0; j < WRPF_MAX_VALUES; ++j) values->value[i][j] = NAN;
}

/* One value is enough, so a row filled in part, such as fov with H alone, counts as given. Slots
   past p->count are not looked at. */
int WRPF_IsGiven(const WRPFValues *values, const WRPFParameter *p) {
    const double *given = values->value[WRPF_ParameterIndex(p)];
    for (int32_t j = 0; j < p->count; ++j)
        if (!isnan(given[j])) return 1;
    return 0;
}

/* Reads centerX, centerY, radius and fovDegrees, which must hold their final values by now, and
   overwrites cx, cy, fx and fy without looking at them. Focal and principal values given by the
   user therefore have to be written after this call. */
void WRPF_LensFromCircle(WRPCLens *lens) {
    const double kPi = 3.14159265358979323846;
    /* The circle's centre counts pixel i as covering i to i+1, so the middle of that pixel is i +
       0.5, while OpenCV calls it i. A centre of 320 becomes 319.5. */
    lens->cx = lens->centerX - 0.5;
    lens->cy = lens->centerY - 0.5;
    /* An equidistant lens has r = f * theta, with theta the half angle in radians: fovDegrees / 2
       * pi / 180, hence the 360. With radius 500 and 180 degrees, theta is pi/2 and both focal
       lengths are about 318.3. */
    lens->fx = lens->fy = lens->radius / (lens->fovDegrees * kPi / 360.0);
}

/* Clamps first, as converting a double outside the int32_t range is undefined in C. Within the
   range the fraction is dropped towards zero: 320.7 gives 320 and -0.5 gives 0. */
static int32_t toInt32(double value) {
    /* Written as a negated comparison so that NaN, for which every ordering test is false, enters
       this branch too. */
    if (!(value > -2147483648.0)) return INT32_MIN; /* NaN too; the library refuses it */
    if (value > 2147483647.0) return INT32_MAX;
    return (int32_t)value;
}

/* Writes the given values of `p` into the field `field` of the records. */
static void apply(const WRPFParameter *p, const double *given, WRPFField field, WRPCLens *lens,
                  WRPCView *view, WRPCSampling *sampling) {
    /* A byte pointer, because field.offset counts bytes from the start of the record. */
    unsigned char *record = field.record == WRPF_RECORD_LENS       ? (unsigned char *)lens
                            : field.record == WRPF_RECORD_VIEW     ? (unsigned char *)view
                            : field.record == WRPF_RECORD_SAMPLING ? (unsigned char *)sampling
                                                                   : NULL;
    if (!record) return;
    for (int32_t j = 0; j < p->count; ++j) {
        double value = given[j];
        /* For focal given as 400 alone, FY takes 400 as well. If the first value is missing too,
           the result is still NaN and the next line skips it. */
        if (isnan(value) && (p->flags & WRPF_REPEAT_FIRST)) value = given[0];
        /* A value not given leaves the field as it was, so the defaults must be in the record
           before apply runs. With fov given as 100, the vertical field keeps its default. */
        if (isnan(value)) continue;
        unsigned char *at = record + field.offset;
        switch (field.type) {
            case WRPF_FIELD_INT32: {
                const int32_t v = toInt32(value);
                /* The j-th value goes j elements past the first field, so the fields of a row with
                   several values must stand side by side, in the row's order and of one type:
                   centerX is followed directly by centerY. Reordering the struct would misplace
                   values without a compile error. memcpy writes the bytes without casting the
                   pointer to the field's type. */
                memcpy(at + (size_t)j * sizeof v, &v, sizeof v);
                break;
            }
            case WRPF_FIELD_FLOAT: {
                /* Narrowed before the copy, since the field is four bytes wide; a double's bytes
                   would spill into its neighbour. */
                const float v = (float)value;
                memcpy(at + (size_t)j * sizeof v, &v, sizeof v);
                break;
            }
            /* WRPF_FIELD_DOUBLE lands here, as would any type number added without a case of its
               own. */
            default: memcpy(at + (size_t)j * sizeof value, &value, sizeof value); break;
        }
    }
}

/* Works on the record WRPF_MakeRecords has filled, so it runs after it; the other way round, the
   library's sampling defaults would replace the black set here. */
void WRPF_FormatFill(const WRPFValues *values, int32_t format, WRPCSampling *sampling) {
    /* The first value speaks for the whole row, whose three values are all required. */
    if (!isnan(values->value[WRPF_ParameterIndex(WRPF_FindParameter("fill"))][0])) return;
    WRPCSampling black;
    /* A separate record receives the format's defaults so that only the fill is taken from it;
       interpolation and antialias in `sampling` keep the user's choice. */
    if (WRPC_DefaultFormatSampling(&black, format) != WRPC_OK) return;
    sampling->fillY = black.fillY;
    sampling->fillU = black.fillU;
    sampling->fillV = black.fillV;
}

int32_t WRPF_MakeRecords(const WRPFValues *values, int32_t srcWidth, int32_t srcHeight, WRPCLens *lens,
                         WRPCView *view, WRPCSampling *sampling) {
    /* The source size sets the lens defaults that the values then override. On failure the
       function returns before touching the view or sampling record. */
    int32_t status = WRPC_DefaultLens(lens, srcWidth, srcHeight);
    if (status != WRPC_OK) return status;
    WRPC_DefaultSampling(sampling);
    const double mode = values->value[WRPF_ParameterIndex(WRPF_FindParameter("mode"))][0];
    /* A given mode wins: a "view" value set beside it has no effect. */
    if (!isnan(mode)) {
        /* Fills the mode's own defaults first, such as the zoom that differs between modes, so the
           loop only has to overlay what was given. */
        status = WRPC_DefaultModeView(view, toInt32(mode), srcWidth, srcHeight);
        if (status != WRPC_OK) return status;
        for (int32_t i = 0; i < COUNT(kParameters); ++i) {
            const WRPFParameter *p = &kParameters[i];
            /* Target rows are left out because the mode is already in the view record. The -1 for
               the view kind is not consulted, as the mode decides. */
            if (!(p->flags & WRPF_TARGET) && WRPF_Reads(p, toInt32(mode), -1))
                apply(p, values->value[i], p->modeField, lens, view, sampling);
        }
        /* The lens record leaves with its defaults: the modes' circle is written to the view
           record's centerX, centerY and radius as whole pixels. */
        return WRPC_OK;
    }
    WRPC_DefaultView(view);
    /* The kind has to be in the record before the loops below, which read view->kind to decide
       which rows apply. If no view was given, the default kind stays. */
    apply(WRPF_FindParameter("view"), values->value[WRPF_ParameterIndex(WRPF_FindParameter("view"))],
          WRPF_FindParameter("view")->viewField, lens, view, sampling);
    /* The circle and the lens first; then the fields the circle gives unless given. */
    for (int pass = 0; pass < 2; ++pass) {
        /* Falls between the passes so that it sees the given center, radius and lens-fov from pass
           0, while pass 1 can still replace its focal and principal results. With radius 500,
           lens-fov 180 and focal 400, fx goes from the default to 318.3 here and then to 400. */
        if (pass == 1) WRPF_LensFromCircle(lens);
        for (int32_t i = 0; i < COUNT(kParameters); ++i) {
            const WRPFParameter *p = &kParameters[i];
            /* The double negation turns the flag's 0x08 into 1, comparable with `pass`: pass 0
               takes the rows without WRPF_FROM_CIRCLE, pass 1 those with it, here focal and
               principal. Each row is thus handled in one pass, whatever its place in the table. */
            if ((p->flags & WRPF_TARGET) || !!(p->flags & WRPF_FROM_CIRCLE) != pass) continue;
            if (WRPF_Reads(p, -1, view->kind)) apply(p, values->value[i], p->viewField, lens, view, sampling);
        }
    }
    return WRPC_OK;
}
