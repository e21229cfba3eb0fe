// The instruction-set levels a test forces one at a time: the C forms up to the
// highest this machine runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cpu.h"

namespace wrp_test {

inline std::vector<wrp::SimdLevel> levelsHere() {
    std::vector<wrp::SimdLevel> levels;
    for (int32_t l = 0; l <= static_cast<int32_t>(wrp::detectSimdLevel()); ++l)
        levels.push_back(static_cast<wrp::SimdLevel>(l));
    return levels;
}

inline std::string nameOf(wrp::SimdLevel level) {
    const char* names[] = {"C", "SSE2", "SSE4.1", "AVX2"};
    return names[static_cast<int32_t>(level)];
}

}  // namespace wrp_test
