/*
 * Rebuilds a correction's command-line words by walking the shared parameter table, so a new table
 * row is printed without a change here.
 */
#include "option_words.h"

#include <cmath>
#include <cstdio>

#include "options.h"

namespace wrp_cli {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::vector<std::string> correctOptionWords(const Target& target, const CorrectionParams& params,
                                            Size outSize) {
    std::vector<std::string> words;
    if (target.mode)
        words.push_back("--mode " + std::to_string(*target.mode));
    else
        words.push_back(std::string("--view ") + viewKindName(target.viewKind));
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        // Target rows are skipped because the mode or view was written above; a mode of -1 stands
        // for none.
        if ((p.flags & WRPF_TARGET) || !WRPF_IsGiven(&params.values(), &p) ||
            !WRPF_Reads(&p, target.mode.value_or(-1), target.viewKind))
            continue;
        std::string values;
        for (int32_t j = 0; j < p.count; ++j) {
            const double v = params.value(p.name, j);
            // NaN marks a value that was not given, which ends the list: the optional tail is left
            // out.
            if (std::isnan(v)) break;
            // A choice without a name in its table is printed as its number.
            const char* name =
                p.type == WRPF_CHOICE ? WRPF_NameOf(p.names, static_cast<int32_t>(v)) : nullptr;
            values += (j ? "," : "") + (name ? std::string(name) : number(v));
        }
        words.push_back(std::string("--") + p.name + " " + values);
    }
    words.push_back("--out-size " + std::to_string(outSize.width) + "x" + std::to_string(outSize.height));
    return words;
}

}  // namespace wrp_cli
