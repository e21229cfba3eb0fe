// The window copy at SSE4.1 (kernels_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "kernels_simd.inl"
