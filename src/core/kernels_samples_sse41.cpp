// The 10-bit words' bilinear vectors at SSE4.1 (kernels_samples_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "kernels_samples_simd.inl"
