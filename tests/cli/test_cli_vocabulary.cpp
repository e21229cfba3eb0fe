// The tool's options against the front ends' parameter table: every row is
// an option with the table's value word and range, takes the ends of its
// range and refuses a value beyond them, and every name of the name tables
// (older spellings included) is taken where the row takes names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_support.h"
#include "wrp_frontend.h"

using namespace wrp_cli_test;

namespace {

using Args = std::vector<std::string>;

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A value for every value of the row: "v,v".
std::string repeated(const WRPFParameter& p, const std::string& value) {
    std::string text = value;
    for (int32_t j = 1; j < p.count; ++j) text += "," + value;
    return text;
}

// A target that reads the row: its first mode, else a flat view.
Args targetReading(const WRPFParameter& p) {
    for (int mode = 0; mode < WRPF_MODE_COUNT; ++mode)
        if (WRPF_Reads(&p, mode, -1)) return {"--mode", std::to_string(mode)};
    return {"--view", "flat"};
}

ToolRun correctWith(const std::string& dir, const WRPFParameter& p, const std::string& value) {
    Args args = {"correct", "in.y4m", "out.y4m", "-q"};
    if (std::string(p.name) != "mode" && std::string(p.name) != "view") {
        const Args target = targetReading(p);
        args.insert(args.end(), target.begin(), target.end());
    }
    args.push_back(std::string("--") + p.name);
    args.push_back(value);
    return runTool(dir, args);
}

}  // namespace

TEST(Vocabulary, EveryRowIsAnOptionWithTheTablesWordsAndRange) {
    const std::string dir = testDirectory();
    writeFile(dir + "/in.y4m", y4mStream(coordinateFrames(64, 48, Layout::I420)));
    ToolRun help = runTool(dir, {"--help"});
    ASSERT_EQ(help.status, 0);
    // The help's words, the column breaks undone.
    std::string words;
    for (const char c : unixLines(help.out))
        if (!(c == ' ' || c == '\n') || (!words.empty() && words.back() != ' ')) words += c == '\n' ? ' ' : c;
    help.out = words;
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        SCOPED_TRACE(p.name);
        EXPECT_NE(help.out.find(std::string("--") + p.name + " " + p.valueWord), std::string::npos);
        if (p.type == WRPF_CHOICE) {
            int32_t n = 0, aliases = 0;
            const WRPFName* names = WRPF_Names(p.names, &n);
            const WRPFName* old = WRPF_Aliases(p.names, &aliases);
            for (int32_t k = 0; k < n + aliases; ++k) {
                const char* name = k < n ? names[k].name : old[k - n].name;
                const ToolRun run = correctWith(dir, p, name);
                EXPECT_NE(run.status, 2) << name << ": " << run.err;
            }
            const ToolRun unknown = correctWith(dir, p, "no-such-name");
            EXPECT_EQ(unknown.status, 2);
            continue;
        }
        char range[96];
        WRPF_RangeText(&p, range, sizeof range);
        // The range printed in the help is the table's.
        EXPECT_NE(help.out.find(range), std::string::npos) << range;
        // The ends of the range pass the range check (other checks, or the
        // library, may still refuse a combination); beyond them the tool
        // refuses with the option's name.
        const bool aboveMin = (p.flags & WRPF_ABOVE_MIN) != 0;
        const auto refusedForRange = [](const ToolRun& run) {
            return run.status == 2 && (run.err.find("out of range") != std::string::npos ||
                                       run.err.find("is not above") != std::string::npos);
        };
        for (const double inside : {aboveMin ? p.min + 1 : p.min, p.max}) {
            const ToolRun run = correctWith(dir, p, repeated(p, numberText(inside)));
            EXPECT_FALSE(refusedForRange(run)) << inside << ": " << run.err;
        }
        for (const double outside : {aboveMin ? p.min : p.min - 1, p.max + 1}) {
            const ToolRun run = correctWith(dir, p, repeated(p, numberText(outside)));
            EXPECT_EQ(run.status, 2) << outside;
            EXPECT_TRUE(refusedForRange(run)) << outside << ": " << run.err;
            EXPECT_NE(run.err.find(std::string("--") + p.name), std::string::npos) << run.err;
        }
    }
}

// wrp modes lists the mode table's names, in its order.
TEST(Vocabulary, ModesAreTheTablesModes) {
    const std::string dir = testDirectory();
    const ToolRun modes = runTool(dir, {"modes"});
    ASSERT_EQ(modes.status, 0);
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(WRPF_NAMES_MODE, &count);
    for (int32_t mode = 0; mode < count; ++mode) {
        char line[64];
        std::snprintf(line, sizeof line, "  %2d  %s ", mode, names[mode].name);
        EXPECT_NE(modes.out.find(line), std::string::npos) << line;
    }
}
