// The compact kernels' windows at AVX2, two halves a shuffle (kernels_compact_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "kernels_compact_simd.inl"
