// The sample kernels' bilinear vectors at AVX2 (kernels_samples_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "kernels_samples_simd.inl"
