// The instruction-set levels the kernels have forms for, and the detection
// of the highest one this processor and its operating system run. Nothing is
// cached: a caller detects once when it builds its maps, keeps the level
// with them, and passes it to every kernel; tests force each level.
//
// One pattern for every kernel with vector forms:
// - the C form, `name_C`, in the kernel's own file; it builds everywhere and
//   is the meaning of the kernel;
// - one SIMD body, `name_simd.inl`, written once over the lane-width types of
//   core/simd_lanes.h, everything in it with internal linkage (no out-of-line
//   copy built for a wider set can stand in for a narrower one at link time);
// - one stub per level, `name_sse2.cpp`, `name_sse41.cpp`, `name_avx2.cpp`,
//   `name_neon.cpp`, that defines WRP_SIMD_LEVEL, includes the body and names
//   its entry points `name_SSE2`, `name_SSE41`, `name_AVX2`, `name_NEON`.
//   CMake (wrp_simd_sources) builds an x86 stub with its level's instruction
//   set, and only on x86-64; a NEON stub only on aarch64. Where the
//   compiler vectorises the C form itself, the body is the C form's loop and
//   the C form is its stub at level 0;
// - one table per kernel, indexed by SimdLevel (KernelForms, kernelForLevel),
//   that names the form each level runs (WRP_KERNEL_FORMS for a kernel with
//   every form); a level with no form of its own runs the widest form below
//   it, which is also what stands in where a stub is not built.
// Never with FMA: a fused multiply-add rounds once where the C forms round
// twice, and every level must give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

// A table's entry for an x86-64 form: the form where its stub is built, the
// given stand-in elsewhere. AVX2 stubs are not built by GCC for Windows,
// which does not align the stack for spills of 32-byte registers.
#if defined(__x86_64__) || defined(_M_X64)
#  define WRP_SIMD_X86                1
#  define WRP_X86_FORM(form, standIn) form
#else
#  define WRP_SIMD_X86                0
#  define WRP_X86_FORM(form, standIn) standIn
#endif
// WebAssembly with SIMD128 (Emscripten): the copy kernels' SSE bodies,
// which Emscripten's intrinsic headers turn into SIMD128 instructions, stand
// at the SSE levels; every other table names its C form there.
#if defined(__EMSCRIPTEN__) && defined(__wasm_simd128__)
#  define WRP_SIMD_WASM                1
#  define WRP_COPY_FORM(form, standIn) form
#else
#  define WRP_SIMD_WASM                0
#  define WRP_COPY_FORM(form, standIn) WRP_X86_FORM(form, standIn)
#endif
#if WRP_SIMD_X86 && !(defined(_WIN32) && defined(__GNUC__) && !defined(__clang__))
#  define WRP_AVX2_FORM(form, standIn) form
#else
#  define WRP_AVX2_FORM(form, standIn) standIn
#endif
// The same for an aarch64 form (NEON is part of every ARMv8-A processor).
#if defined(__aarch64__) || defined(_M_ARM64)
#  define WRP_SIMD_ARM64               1
#  define WRP_NEON_FORM(form, standIn) form
#else
#  define WRP_SIMD_ARM64               0
#  define WRP_NEON_FORM(form, standIn) standIn
#endif

// The table of a kernel with a form at every level: name_C, name_SSE2,
// name_SSE41, name_AVX2 (SSE4.1's where no AVX2 stub is built), name_NEON.
#define WRP_KERNEL_FORMS(name)                                                           \
  {                                                                                      \
    name##_C, WRP_X86_FORM(name##_SSE2, name##_C), WRP_X86_FORM(name##_SSE41, name##_C), \
        WRP_AVX2_FORM(name##_AVX2, WRP_X86_FORM(name##_SSE41, name##_C)),                \
        WRP_NEON_FORM(name##_NEON, name##_C)                                             \
  }

namespace wrp {

// The x86-64 levels in order of width: a level runs on every processor that
// runs the next. NEON is aarch64's and runs there only; C runs everywhere.
enum class SimdLevel : int32_t {
    C = 0,      // the C forms, one sample at a time as the compiler sees fit
    Sse2 = 1,   // 4 lanes; every x86-64 processor
    Sse41 = 2,  // 4 lanes with floor, blends, byte shuffles and 32-bit multiplies in one instruction
    Avx2 = 3,   // 8 lanes
    Neon = 4,   // 4 lanes; every aarch64 processor
    Count
};

constexpr int32_t kSimdLevelCount = static_cast<int32_t>(SimdLevel::Count);

// The highest level this machine runs: an x86-64 level, NEON on aarch64,
// SSE4.1 for a WebAssembly build with SIMD128 (whose copy kernels have
// those forms), C elsewhere.
SimdLevel detectSimdLevel();

// The data caches of one core, in bytes, as the operating system reports
// them; 32 KiB and 256 KiB where it does not (the smallest of current
// x86-64 and aarch64 cores). The last level (the largest data or unified
// cache, shared between cores) is 0 where the system does not say. Read
// once, with the level, when maps are built.
struct CacheSizes {
    int32_t level1Bytes, level2Bytes, lastLevelBytes;
};
constexpr CacheSizes kDefaultCacheSizes{32 * 1024, 256 * 1024, 0};
CacheSizes detectCacheSizes();

// Whether this build and this machine run `level` (the C forms always).
bool simdLevelRuns(SimdLevel level);

// The forms of one kernel, one per level in SimdLevel's order.
template <typename Function>
using KernelForms = Function[kSimdLevelCount];

// A table written out by hand that stops before a level (one made before
// the level was added) leaves its entry null: that level runs the C form.
template <typename Function>
constexpr Function kernelForLevel(const KernelForms<Function>& forms, SimdLevel level) {
    const Function form = forms[static_cast<std::size_t>(level)];
    return form != nullptr ? form : forms[0];
}

}  // namespace wrp
