// The instruction-set levels the map builders have code for, and the
// detection of the highest one this processor and its operating system run.
// Nothing is cached: initialisation asks each time (a few cpuid
// instructions), and the level travels as a parameter so that tests can
// force each one.
#pragma once

#include <cstdint>

namespace wrp {

enum class SimdLevel : int32_t {
    Scalar = 0,  // plain C++, one sample at a time
    Sse2 = 1,    // 4 lanes; every x86-64 processor
    Sse41 = 2,   // 4 lanes with floor and 32-bit multiplies in one instruction
    Avx2 = 3,    // 8 lanes
};

// The highest level this machine runs (Scalar off x86-64).
SimdLevel detectSimdLevel();

}  // namespace wrp
