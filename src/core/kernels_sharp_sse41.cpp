// The sharper kernels' rows at SSE4.1 (kernels_sharp_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "kernels_sharp_simd.inl"
