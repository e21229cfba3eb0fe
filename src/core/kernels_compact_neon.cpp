// The compact kernels' windows at NEON (kernels_compact_simd.inl).
#define WRP_SIMD_LEVEL 4
#include "kernels_compact_simd.inl"
