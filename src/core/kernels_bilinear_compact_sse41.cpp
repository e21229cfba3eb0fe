// The compact bilinear kernel at SSE4.1: windows and byte shuffles (kernels_bilinear_compact_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "kernels_bilinear_compact_simd.inl"
