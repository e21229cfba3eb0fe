/* Prints the parameter and name tables as JSON, for the tests that check a
 * front end against them (python/tests/test_vocabulary.py). */
#include <math.h>
#include <stdio.h>

#include "wrp_frontend.h"

/* Prints one JSON object with the name tables, the alias tables and the parameter rows. The first
   two share one printer, which takes the function that supplies the rows. The strings here are the
   JSON keys and are picked by table number, so their order must follow the WRPF_NAMES_ numbers. */
static const char *const kTables[WRPF_NAMES_COUNT] = {"lens",          "view",   "mount", "interpolation",
                                                      "format",        "mode",   "circle", "layout",
                                                      "antialias"};

/* "key": {"lens": [[0, "equidistant"], ...], ...}, from WRPF_Names or WRPF_Aliases. */
static void tables(const char *key, const WRPFName *(*rowsOf)(int32_t table, int32_t *count)) {
    printf("\"%s\": {", key);
    for (int32_t t = 0; t < WRPF_NAMES_COUNT; ++t) {
        int32_t count = 0;
        /* The count is set through the pointer, and a table left at zero prints as an empty list. */
        const WRPFName *rows = rowsOf(t, &count);
        printf("%s\"%s\": [", t ? ", " : "", kTables[t]);
        for (int32_t i = 0; i < count; ++i)
            printf("%s[%d, \"%s\"]", i ? ", " : "", rows[i].value, rows[i].name);
        printf("]");
    }
    printf("}");
}

int main(void) {
    printf("{");
    tables("names", WRPF_Names);
    printf(", ");
    tables("aliases", WRPF_Aliases);
    printf(", \"parameters\": [");
    int32_t count = 0;
    const WRPFParameter *rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter *p = &rows[i];
        /* A row's table number is looked up only for a WRPF_CHOICE; other types print an empty
           string. %.17g has enough digits to read back the same double. */
        printf(
            "%s{\"name\": \"%s\", \"type\": %d, \"names\": \"%s\", \"count\": %d, \"required\": %d, "
            "\"min\": %.17g, \"max\": %.17g, \"above_min\": %s, \"varies\": %s, \"target\": %s, "
            "\"modes\": %u, \"views\": %u, \"defaults\": [",
            i ? ", " : "", p->name, p->type, p->type == WRPF_CHOICE ? kTables[p->names] : "", p->count,
            p->required, p->min, p->max, (p->flags & WRPF_ABOVE_MIN) ? "true" : "false",
            (p->flags & WRPF_VARIES) ? "true" : "false", (p->flags & WRPF_TARGET) ? "true" : "false",
            (unsigned)p->modes, (unsigned)p->views);
        /* The first NaN ends the defaults, as JSON has no NaN: a row of two values holding 5 and
           NaN prints [5], and one starting with NaN prints []. */
        for (int32_t j = 0; j < p->count && !isnan(p->defaults[j]); ++j)
            printf("%s%.17g", j ? ", " : "", p->defaults[j]);
        printf("]}");
    }
    printf("]}\n");
    return 0;
}
