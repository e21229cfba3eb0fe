/* Prints the parameter and name tables as JSON, for the tests that check a
 * front end against them (python/tests/test_vocabulary.py). */
#include <math.h>
#include <stdio.h>

#include "wrp_frontend.h"

static void names(const char *key, const WRPFName *rows, int32_t count) {
    printf("\"%s\": [", key);
    for (int32_t i = 0; i < count; ++i) printf("%s[%d, \"%s\"]", i ? ", " : "", rows[i].value, rows[i].name);
    printf("]");
}

int main(void) {
    static const char *const tables[WRPF_NAMES_COUNT] = {"lens", "view", "mount", "interpolation", "format", "mode"};
    printf("{\"names\": {");
    for (int32_t t = 0; t < WRPF_NAMES_COUNT; ++t) {
        int32_t count = 0;
        const WRPFName *rows = WRPF_Names(t, &count);
        printf("%s", t ? ", " : "");
        names(tables[t], rows, count);
    }
    printf("}, \"aliases\": {");
    for (int32_t t = 0; t < WRPF_NAMES_COUNT; ++t) {
        int32_t count = 0;
        const WRPFName *rows = WRPF_Aliases(t, &count);
        printf("%s", t ? ", " : "");
        names(tables[t], rows, count);
    }
    printf("}, \"parameters\": [");
    int32_t count = 0;
    const WRPFParameter *rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter *p = &rows[i];
        printf("%s{\"name\": \"%s\", \"type\": %d, \"names\": \"%s\", \"count\": %d, \"required\": %d, "
               "\"min\": %.17g, \"max\": %.17g, \"above_min\": %s, \"varies\": %s, \"target\": %s, "
               "\"modes\": %u, \"views\": %u, \"defaults\": [",
               i ? ", " : "", p->name, p->type, p->type == WRPF_CHOICE ? tables[p->names] : "", p->count,
               p->required, p->min, p->max, (p->flags & WRPF_ABOVE_MIN) ? "true" : "false",
               (p->flags & WRPF_VARIES) ? "true" : "false", (p->flags & WRPF_TARGET) ? "true" : "false",
               (unsigned)p->modes, (unsigned)p->views);
        for (int32_t j = 0; j < p->count && !isnan(p->defaults[j]); ++j)
            printf("%s%.17g", j ? ", " : "", p->defaults[j]);
        printf("]}");
    }
    printf("]}\n");
    return 0;
}
