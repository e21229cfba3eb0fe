// The footprint kernel at SSE2 (footprint_simd.inl).
#define WRP_SIMD_LEVEL 1
#include "footprint_simd.inl"
