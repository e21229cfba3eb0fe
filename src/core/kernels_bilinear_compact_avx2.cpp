// The compact bilinear kernel at AVX2: a block of 16 a pass (kernels_bilinear_compact_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "kernels_bilinear_compact_simd.inl"
