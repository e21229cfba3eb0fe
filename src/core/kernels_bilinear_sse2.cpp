// The bilinear kernels' vectors at SSE2 (kernels_bilinear_simd.inl).
#define WRP_SIMD_LEVEL 1
#include "kernels_bilinear_simd.inl"
