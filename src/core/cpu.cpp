#include "cpu.h"

#if defined(__unix__) || defined(__APPLE__)
#  include <unistd.h>
#endif
#if defined(__linux__)
#  include <fcntl.h>

#  include <cstdio>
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

#if defined(__linux__)

namespace {

// The first line of a small text file into `text` (no allocation: the maps'
// memory is all a handle takes); false when it cannot be read.
bool readLine(const char* path, char* text, int32_t capacity) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = read(fd, text, static_cast<std::size_t>(capacity - 1));
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    for (ssize_t i = 0; i < n; ++i)
        if (text[i] == '\n') text[i] = '\0';
    return true;
}

// "32768K" (the kernel's form), "8M" or bytes; 0 when unreadable.
int64_t bytesOf(const char* text) {
    int64_t value = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && value < (int64_t{1} << 40); ++c) value = 10 * value + (*c - '0');
    if (c == text) return 0;
    if (*c == 'K') return value << 10;
    if (*c == 'M') return value << 20;
    if (*c == 'G') return value << 30;
    return value;
}

// The largest data or unified cache the kernel lists for cpu0 (its
// cacheinfo, read from the processor's own cache descriptions); 0 where it
// lists none. Preferred to sysconf's level-3 figure, which some hypervisors'
// processor descriptions inflate (384 MiB reported for a 32 MiB cache).
int64_t lastLevelFromSysfs() {
    int64_t largest = 0;
    int32_t largestLevel = 0;
    for (int32_t index = 0; index < 16; ++index) {
        char path[96], text[64];
        const auto field = [&](const char* name) {
            std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/%s", index, name);
            return readLine(path, text, sizeof text);
        };
        if (!field("type")) break;
        if (text[0] == 'I') continue;  // Instruction
        if (!field("level")) continue;
        const int32_t level = text[0] - '0';
        if (!field("size")) continue;
        const int64_t bytes = bytesOf(text);
        if (level >= largestLevel && bytes > 0) {
            largest = bytes;
            largestLevel = level;
        }
    }
    return largest;
}

}  // namespace

#endif

CacheSizes detectCacheSizes() {
    CacheSizes sizes = kDefaultCacheSizes;
#if defined(_SC_LEVEL1_DCACHE_SIZE) && defined(_SC_LEVEL2_CACHE_SIZE)
    const long level1 = sysconf(_SC_LEVEL1_DCACHE_SIZE), level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    // Zero or -1 where the system does not know; sizes beyond int32 are not caches of one core.
    if (level1 >= 4096 && level1 <= (1L << 30)) sizes.level1Bytes = static_cast<int32_t>(level1);
    if (level2 >= level1 && level2 <= (1L << 30)) sizes.level2Bytes = static_cast<int32_t>(level2);
#endif
    int64_t lastLevel = 0;
#if defined(__linux__)
    lastLevel = lastLevelFromSysfs();
#endif
#if defined(_SC_LEVEL3_CACHE_SIZE)
    if (lastLevel == 0) lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE);
#endif
    if (lastLevel >= sizes.level2Bytes && lastLevel <= (int64_t{1} << 30))
        sizes.lastLevelBytes = static_cast<int32_t>(lastLevel);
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
