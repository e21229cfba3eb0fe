// The sharper kernels' rows at AVX2, two pixels a vector (kernels_sharp_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "kernels_sharp_simd.inl"
