/* Named layouts, explicit lists of views, and tours through presets: the
 * front ends' words for several views in one output (wrp_frontend.h). */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wrp_frontend.h"

/* An angle in (-180, 180]. */
static double wrapDegrees(double degrees) {
    /* fmod keeps the sign of its first argument, so a lies strictly between -360 and 360 and a
       single correction below is enough: 270 becomes -90, and -180 becomes 180. */
    double a = fmod(degrees, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    return a;
}

static WRPCLayoutView rectangle(const WRPCView *view, int32_t interpolation, int32_t x, int32_t y, int32_t w,
                                int32_t h) {
    WRPCLayoutView v;
    /* Zeroes whatever the assignments below do not set, so no field of the returned view is
       indeterminate. */
    memset(&v, 0, sizeof v);
    v.view = *view;
    v.interpolation = interpolation;
    v.x = x, v.y = y, v.width = w, v.height = h;
    return v;
}

/* Copies all of the first view and changes its yaw alone, so kind, mount, pitch and field of view
   carry over to the views of a layout. */
static WRPCView turned(const WRPCView *first, double yawStep) {
    WRPCView v = *first;
    v.yawDegrees = wrapDegrees(first->yawDegrees + yawStep);
    return v;
}

/* An equirect strip of hfov degrees over w x h pixels, slid to the first
 * view's pitch as far as its vertical field allows. */
static WRPCView panorama(const WRPCView *first, double hfovDegrees, double yawStep, int32_t w, int32_t h) {
    WRPCView v = turned(first, yawStep);
    v.kind = WRPC_VIEW_EQUIRECT;
    v.pitchDegrees = 0.0;
    v.hfovDegrees = hfovDegrees;
    /* Gives both axes the same degrees per pixel until the cap: 360 degrees over 1920 x 270 yields
       50.625, while 1920 x 540 would yield 101.25 and is held at 90. */
    v.vfovDegrees = fmin(hfovDegrees * h / w, 90.0);
    /* The furthest the strip's centre can move before an edge passes a pole. With a 90-degree
       vertical field reach is 45, so a first pitch of 60 becomes an elevation of 45. */
    const double reach = 90.0 - v.vfovDegrees / 2.0;
    v.elevationDegrees = fmax(-reach, fmin(reach, first->pitchDegrees));
    return v;
}

/* Fills views from index 0 with at most four entries, for which the caller must have room. On an
   error neither views nor *viewCount is written. */
int32_t WRPF_MakeLayout(int32_t layout, const WRPCView *first, int32_t interpolation, int32_t dstWidth,
                        int32_t dstHeight, WRPCLayoutView *views, int32_t *viewCount) {
    if (!first || !views || !viewCount) return WRPC_ERR_NULL;
    if (layout <= WRPF_LAYOUT_NONE || layout > WRPF_LAYOUT_DOUBLE_PANORAMA) return WRPC_ERR_LAYOUT;
    /* Below 4 a half would round down to nothing: 3 / 2 / 2 * 2 is 0. */
    if (dstWidth < 4 || dstHeight < 4) return WRPC_ERR_SIZE;
    /* Splits on even columns and rows: the first part rounded down to even. */
    const int32_t halfW = dstWidth / 2 / 2 * 2, halfH = dstHeight / 2 / 2 * 2;
    /* The second part takes the remainder, so the two always cover the output: a width of 1918
       splits into 958 and 960. */
    const int32_t restW = dstWidth - halfW, restH = dstHeight - halfH;
    const int32_t i = interpolation;
    int32_t n = 0;
    switch (layout) {
        case WRPF_LAYOUT_2X2:
            /* k % 2 picks the column and k / 2 the row, so yaw grows left to right, then top to
               bottom: 0, 90, 180 and 270 degrees from the first view. */
            for (int32_t k = 0; k < 4; ++k) {
                const WRPCView v = turned(first, 90.0 * k);
                views[n++] = rectangle(&v, i, k % 2 ? halfW : 0, k / 2 ? halfH : 0, k % 2 ? restW : halfW,
                                       k / 2 ? restH : halfH);
            }
            break;
        case WRPF_LAYOUT_1X2:
            for (int32_t k = 0; k < 2; ++k) {
                const WRPCView v = turned(first, 180.0 * k);
                views[n++] = rectangle(&v, i, k ? halfW : 0, 0, k ? restW : halfW, dstHeight);
            }
            break;
        case WRPF_LAYOUT_2X1:
            for (int32_t k = 0; k < 2; ++k) {
                const WRPCView v = turned(first, 180.0 * k);
                views[n++] = rectangle(&v, i, 0, k ? halfH : 0, dstWidth, k ? restH : halfH);
            }
            break;
        case WRPF_LAYOUT_1_PLUS_3: {
            const WRPCView top = panorama(first, 360.0, 0.0, dstWidth, halfH);
            views[n++] = rectangle(&top, i, 0, 0, dstWidth, halfH);
            /* Rounded down to even like the halves, with the last view taking what is left: 1918
               gives 638, 638 and 642. */
            const int32_t third = dstWidth / 3 / 2 * 2;
            for (int32_t k = 0; k < 3; ++k) {
                const WRPCView v = turned(first, 120.0 * k);
                views[n++] = rectangle(&v, i, k * third, halfH, k < 2 ? third : dstWidth - 2 * third, restH);
            }
            break;
        }
        case WRPF_LAYOUT_DOUBLE_PANORAMA:
            for (int32_t k = 0; k < 2; ++k) {
                /* The strip's own height goes in, because the vertical field is derived from it
                   and the two strips may differ by a few rows. */
                const WRPCView v = panorama(first, 180.0, 180.0 * k, dstWidth, k ? restH : halfH);
                views[n++] = rectangle(&v, i, 0, k ? halfH : 0, dstWidth, k ? restH : halfH);
            }
            break;
    }
    *viewCount = n;
    return WRPC_OK;
}

/* ---- Explicit lists ------------------------------------------------------ */

static int32_t refuse(char *error, size_t errorSize, int32_t view, const char *word, size_t length,
                      const char *why) {
    /* A length of 0 means there is no word to quote. The view index counts from 0 and the message
       from 1. */
    if (error && errorSize > 0 && length > 0)
        snprintf(error, errorSize, "view %d: \"%.*s\": %s", (int)view + 1, (int)length, word, why);
    else if (error && errorSize > 0)
        snprintf(error, errorSize, "view %d: %s", (int)view + 1, why);
    return WRPC_ERR_LAYOUT;
}

/* The number of `value` (length bytes), whole when `whole`: 1, or 0. */
static int numberOf(const char *value, size_t length, int whole, double *out) {
    /* The word is a slice of a longer text without its own terminator, so it is copied to let the
       check on *end tell whether strtod used all of it. Words of 64 bytes or more are refused, not
       cut short. */
    char buffer[64];
    if (length == 0 || length >= sizeof buffer) return 0;
    memcpy(buffer, value, length);
    buffer[length] = '\0';
    char *end = NULL;
    const double d = strtod(buffer, &end);
    /* Refuses trailing characters, as in "90deg", and also "inf" and "nan", which strtod accepts. */
    if (*end != '\0' || !isfinite(d)) return 0;
    /* The range test keeps the caller's conversion to int32_t defined. Whole is judged by value,
       not spelling, so "1e3" passes as 1000. */
    if (whole && (d != floor(d) || fabs(d) > 2147483647.0)) return 0;
    *out = d;
    return 1;
}

/* Takes a terminated copy because WRPF_ValueOf compares with strcmp; *out is written only when the
   name is found. */
static int nameOf(int32_t table, const char *value, size_t length, int32_t *out) {
    char buffer[64];
    if (length == 0 || length >= sizeof buffer) return 0;
    memcpy(buffer, value, length);
    buffer[length] = '\0';
    return WRPF_ValueOf(table, buffer, out);
}

/* The length must match too: strncmp alone would take "y" for "yaw", whose table is searched
   before the one holding "y". */
static int keyIs(const char *key, size_t length, const char *name) {
    return strlen(name) == length && strncmp(key, name, length) == 0;
}

/* One key=value word into *v: NULL, or why it is refused. */
static const char *applyWord(const char *word, size_t length, WRPCLayoutView *v, int *sized) {
    /* Splits at the first '=' and stays within the word; a second '=' ends up in the value, which
       then fails its own check. */
    const char *equals = memchr(word, '=', length);
    if (!equals) return "not key=value";
    const size_t keyLength = (size_t)(equals - word), valueLength = length - keyLength - 1;
    const char *value = equals + 1;
    /* Offsets into WRPCView, not WRPCLayoutView. The fields listed must be doubles, since a
       double's bytes are copied to the offset. */
    static const struct {
        const char *key;
        size_t offset;
    } angles[] = {
        {"yaw", offsetof(WRPCView, yawDegrees)},   {"pitch", offsetof(WRPCView, pitchDegrees)},
        {"roll", offsetof(WRPCView, rollDegrees)}, {"hfov", offsetof(WRPCView, hfovDegrees)},
        {"vfov", offsetof(WRPCView, vfovDegrees)}, {"elevation", offsetof(WRPCView, elevationDegrees)},
    };
    for (size_t a = 0; a < sizeof angles / sizeof angles[0]; ++a)
        if (keyIs(word, keyLength, angles[a].key)) {
            double d;
            if (!numberOf(value, valueLength, 0, &d)) return "not a number";
            memcpy((char *)&v->view + angles[a].offset, &d, sizeof d);
            return NULL;
        }
    /* Offsets into WRPCLayoutView, of int32_t fields. The bit records that a required side was
       given; x and y carry 0 because they may be left out and then stay 0. */
    static const struct {
        const char *key;
        size_t offset;
        int bit;
    } sides[] = {
        {"x", offsetof(WRPCLayoutView, x), 0},
        {"y", offsetof(WRPCLayoutView, y), 0},
        {"width", offsetof(WRPCLayoutView, width), 1},
        {"height", offsetof(WRPCLayoutView, height), 2},
    };
    for (size_t s = 0; s < sizeof sides / sizeof sides[0]; ++s)
        if (keyIs(word, keyLength, sides[s].key)) {
            double d;
            if (!numberOf(value, valueLength, 1, &d)) return "not a whole number";
            const int32_t n = (int32_t)d;
            memcpy((char *)v + sides[s].offset, &n, sizeof n);
            *sized |= sides[s].bit;
            return NULL;
        }
    /* The table number both selects the names to search and decides which field receives the
       value, so a new row here also needs an assignment below. */
    static const struct {
        const char *key;
        int32_t table;
    } names[] = {
        {"kind", WRPF_NAMES_VIEW}, {"mount", WRPF_NAMES_MOUNT}, {"interpolation", WRPF_NAMES_INTERPOLATION}};
    for (size_t k = 0; k < sizeof names / sizeof names[0]; ++k)
        if (keyIs(word, keyLength, names[k].key)) {
            int32_t n;
            if (!nameOf(names[k].table, value, valueLength, &n)) return "not a name of its kind";
            if (names[k].table == WRPF_NAMES_VIEW) v->view.kind = n;
            if (names[k].table == WRPF_NAMES_MOUNT) v->view.mount = n;
            if (names[k].table == WRPF_NAMES_INTERPOLATION) v->interpolation = n;
            return NULL;
        }
    return "unknown key (x, y, width, height, kind, mount, interpolation, yaw, pitch, roll, hfov, vfov, "
           "elevation)";
}

/* Returns WRPC_OK only if every view parses. After a refusal *viewCount is unchanged, though views
   may already hold the entries read before the fault. Views are numbered by those that contain
   words, so blank lines and pure comments do not count. */
int32_t WRPF_ParseViews(const char *text, const WRPCView *base, int32_t interpolation, WRPCLayoutView *views,
                        int32_t *viewCount, char *error, size_t errorSize) {
    if (!text || !base || !views || !viewCount) return WRPC_ERR_NULL;
    if (error && errorSize > 0) error[0] = '\0';
    int32_t n = 0;
    const char *p = text;
    while (*p) {
        /* One view: up to a newline or ';', a comment cut off. */
        const char *end = p;
        while (*end && *end != '\n' && *end != ';') ++end;
        /* Searching only up to `end` keeps a '#' in a later view from cutting this one. */
        const char *stop = memchr(p, '#', (size_t)(end - p));
        if (!stop) stop = end;
        /* Starts again from base for every view, so keys left out take the base's values and
           nothing carries over from the view before. A key given twice keeps its last value. */
        WRPCLayoutView v = rectangle(base, interpolation, 0, 0, 0, 0);
        int sized = 0, words = 0;
        for (const char *w = p; w < stop;) {
            while (w < stop && isspace((unsigned char)*w)) ++w;
            const char *wordEnd = w;
            while (wordEnd < stop && !isspace((unsigned char)*wordEnd)) ++wordEnd;
            /* Only blanks were left before stop. */
            if (wordEnd == w) break;
            /* Tested at a view's first word rather than at its separator, so blank lines after the
               last permitted view do no harm, and views[n] is never written past WRPC_MAX_VIEWS
               entries. */
            if (words++ == 0 && n == WRPC_MAX_VIEWS)
                return refuse(error, errorSize, n, w, 0, "too many views");
            const char *why = applyWord(w, (size_t)(wordEnd - w), &v, &sized);
            if (why) return refuse(error, errorSize, n, w, (size_t)(wordEnd - w), why);
            w = wordEnd;
        }
        if (words > 0) {
            /* 3 is the width bit 1 and the height bit 2 together. */
            if (sized != 3) return refuse(error, errorSize, n, p, 0, "width and height are required");
            views[n++] = v;
        }
        /* Steps over the separator but stays on the terminator, which ends the outer loop. */
        p = *end ? end + 1 : end;
    }
    if (n == 0) {
        if (error && errorSize > 0) snprintf(error, errorSize, "no view given");
        return WRPC_ERR_LAYOUT;
    }
    *viewCount = n;
    return WRPC_OK;
}

/* ---- Tours ---------------------------------------------------------------- */

int32_t WRPF_TourView(const WRPFPreset *presets, int32_t presetCount, double dwellSeconds, double moveSeconds,
                      double seconds, WRPCView *view) {
    if (!presets || !view) return WRPC_ERR_NULL;
    /* Written as !(x >= 0) so that NaN is refused along with negative numbers. */
    if (presetCount < 1 || !(seconds >= 0.0) || !isfinite(seconds) || !(dwellSeconds >= 0.0) ||
        !(moveSeconds >= 0.0) || !isfinite(dwellSeconds + moveSeconds))
        return WRPC_ERR_SIZE;
    /* One leg is the stay at a preset followed by the move to the next. With a leg of 0 or a
       single preset the code below is skipped and the view is presets[0]. */
    const double leg = dwellSeconds + moveSeconds;
    int32_t from = 0;
    double s = 0.0; /* of the move from `from` to the next, eased */
    if (leg > 0.0 && presetCount > 1) {
        /* The tour repeats after one leg per preset. With a dwell of 6, a move of 4 and three
           presets, 47 seconds gives t = 17, from = 1 and within = 7: one second into the move from
           preset 1 to preset 2. */
        const double t = fmod(seconds, leg * presetCount);
        from = (int32_t)(t / leg);
        if (from >= presetCount) from = presetCount - 1; /* rounding at the period's end */
        const double within = t - from * leg;
        if (within > dwellSeconds && moveSeconds > 0.0) {
            /* Continuing that example, u is 0.25 and s becomes 0.0625 * 2.5 = 0.15625. The curve
               has zero slope at both ends, so the view starts and stops gently. */
            const double u = fmin(1.0, (within - dwellSeconds) / moveSeconds);
            s = u * u * (3.0 - 2.0 * u);
        }
    }
    /* The modulo makes the last preset lead back to the first. */
    const WRPFPreset *a = &presets[from], *b = &presets[(from + 1) % presetCount];
    /* Wrapping the difference takes the shorter way round: from 170 to -170 it is 20 degrees, not
       -340, and halfway the yaw is 180. */
    const double turn = wrapDegrees(b->yawDegrees - a->yawDegrees);
    /* Only yaw, pitch and horizontal field are written; the caller must have set the rest of
       *view. */
    view->yawDegrees = wrapDegrees(a->yawDegrees + s * turn);
    view->pitchDegrees = a->pitchDegrees + s * (b->pitchDegrees - a->pitchDegrees);
    view->hfovDegrees = a->hfovDegrees + s * (b->hfovDegrees - a->hfovDegrees);
    return WRPC_OK;
}
