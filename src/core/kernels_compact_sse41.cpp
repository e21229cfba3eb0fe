// The compact kernels' windows at SSE4.1 (kernels_compact_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "kernels_compact_simd.inl"
