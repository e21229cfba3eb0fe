// The instruction-set levels a test forces one at a time: the C forms and every
// level this machine runs (up to its highest x86-64 level, or NEON on aarch64).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cpu.h"

namespace wrp_test {

inline std::vector<wrp::SimdLevel> levelsHere() {
    std::vector<wrp::SimdLevel> levels;
    for (int32_t l = 0; l < wrp::kSimdLevelCount; ++l)
        if (wrp::simdLevelRuns(static_cast<wrp::SimdLevel>(l))) levels.push_back(static_cast<wrp::SimdLevel>(l));
    return levels;
}

inline std::string nameOf(wrp::SimdLevel level) {
    const char* names[] = {"C", "SSE2", "SSE4.1", "AVX2", "NEON"};
    static_assert(sizeof names / sizeof names[0] == wrp::kSimdLevelCount, "a name for every level");
    return names[static_cast<int32_t>(level)];
}

}  // namespace wrp_test
