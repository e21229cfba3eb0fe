// The entry rule of maps with a fill value at AVX2 (sample_entry_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "sample_entry_simd.inl"
