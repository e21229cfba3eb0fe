// The name of a body's entry point at the level its stub defines as
// WRP_SIMD_LEVEL: name_C (0, or none), name_SSE2 (1), name_SSE41 (2),
// name_AVX2 (3), name_NEON (4). See cpu.h.
#pragma once

#if !defined(WRP_SIMD_LEVEL) || WRP_SIMD_LEVEL == 0
#  define WRP_SIMD_FORM(name) name##_C
#elif WRP_SIMD_LEVEL == 1
#  define WRP_SIMD_FORM(name) name##_SSE2
#elif WRP_SIMD_LEVEL == 2
#  define WRP_SIMD_FORM(name) name##_SSE41
#elif WRP_SIMD_LEVEL == 3
#  define WRP_SIMD_FORM(name) name##_AVX2
#elif WRP_SIMD_LEVEL == 4
#  define WRP_SIMD_FORM(name) name##_NEON
#endif
