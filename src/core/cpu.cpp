#include "cpu.h"

#if defined(__unix__) || defined(__APPLE__)
#  include <unistd.h>
#endif

#if defined(__x86_64__) || defined(_M_X64)
#  if defined(_MSC_VER) && !defined(__clang__)
#    include <immintrin.h>
#    include <intrin.h>
#  else
#    include <cpuid.h>
#  endif
#  define WRP_X86_64 1
#endif

namespace wrp {

#ifdef WRP_X86_64

namespace {

struct CpuidRegisters {
    uint32_t eax, ebx, ecx, edx;
};

CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidRegisters r{};
#  if defined(_MSC_VER) && !defined(__clang__)
    int regs[4];
    __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
    r = {static_cast<uint32_t>(regs[0]), static_cast<uint32_t>(regs[1]), static_cast<uint32_t>(regs[2]),
         static_cast<uint32_t>(regs[3])};
#  else
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#  endif
    return r;
}

// The register state the operating system saves on a context switch
// (XCR0); AVX registers are usable only when it saves the upper halves.
uint64_t savedRegisterState() {
#  if defined(_MSC_VER) && !defined(__clang__)
    return _xgetbv(0);
#  else
    uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
#  endif
}

}  // namespace

SimdLevel detectSimdLevel() {
    const uint32_t maxLeaf = cpuid(0, 0).eax;
    if (maxLeaf < 1) return SimdLevel::Sse2;
    const CpuidRegisters leaf1 = cpuid(1, 0);
    const bool sse41 = (leaf1.ecx >> 19) & 1;
    if (!sse41) return SimdLevel::Sse2;
    const bool osSavesAvx = ((leaf1.ecx >> 27) & 1) /* OSXSAVE */ && ((leaf1.ecx >> 28) & 1) /* AVX */ &&
                            (savedRegisterState() & 0x6) == 0x6;  // SSE and AVX state
    if (osSavesAvx && maxLeaf >= 7 && ((cpuid(7, 0).ebx >> 5) & 1)) return SimdLevel::Avx2;
    return SimdLevel::Sse41;
}

#elif defined(__aarch64__) || defined(_M_ARM64)

// NEON (Advanced SIMD) is part of ARMv8-A: no query. A level beyond it (SVE,
// the dot products) would be read from getauxval(AT_HWCAP) here.
SimdLevel detectSimdLevel() { return SimdLevel::Neon; }

#elif WRP_SIMD_WASM

// A module built for SIMD128 loads only where SIMD128 runs; its copy
// kernels' forms stand at the SSE levels.
SimdLevel detectSimdLevel() { return SimdLevel::Sse41; }

#else

SimdLevel detectSimdLevel() { return SimdLevel::C; }

#endif

CacheSizes detectCacheSizes() {
    CacheSizes sizes = kDefaultCacheSizes;
#if defined(_SC_LEVEL1_DCACHE_SIZE) && defined(_SC_LEVEL2_CACHE_SIZE)
    const long level1 = sysconf(_SC_LEVEL1_DCACHE_SIZE), level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    // Zero or -1 where the system does not know; sizes beyond int32 are not caches of one core.
    if (level1 >= 4096 && level1 <= (1L << 30)) sizes.level1Bytes = static_cast<int32_t>(level1);
    if (level2 >= level1 && level2 <= (1L << 30)) sizes.level2Bytes = static_cast<int32_t>(level2);
#endif
    return sizes;
}

bool simdLevelRuns(SimdLevel level) {
    const SimdLevel here = detectSimdLevel();
    if (level == SimdLevel::C || level == here) return true;
    // Below the detected x86-64 level, every narrower x86-64 one.
    const bool x86 = level != SimdLevel::Neon && here != SimdLevel::Neon;
    return x86 && static_cast<int32_t>(level) < static_cast<int32_t>(here);
}

}  // namespace wrp
