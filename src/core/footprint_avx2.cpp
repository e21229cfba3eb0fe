// The footprint kernel at AVX2 (footprint_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "footprint_simd.inl"
