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

// A function built for AVX2 (8 float32 lanes, 4 double lanes) or SSE4.1 in
// a file built for the baseline, run only when the detected level has it;
// what is inlined into it is vectorised for that set too. Never with FMA: a
// fused multiply-add rounds once where the maps round twice.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define WRP_CPU_X86_64 1
#define WRP_TARGET_AVX2 __attribute__((target("avx2")))
#define WRP_TARGET_SSE41 __attribute__((target("sse4.1")))
#define WRP_ALWAYS_INLINE __attribute__((always_inline))
#else
#define WRP_TARGET_AVX2
#define WRP_TARGET_SSE41
#define WRP_ALWAYS_INLINE
#endif

// The highest level this machine runs (Scalar off x86-64).
SimdLevel detectSimdLevel();

}  // namespace wrp
