// The window copy at NEON (kernels_simd.inl).
#define WRP_SIMD_LEVEL 4
#include "kernels_simd.inl"
