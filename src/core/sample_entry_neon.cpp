// The entry rule of maps with a fill value at NEON (sample_entry_simd.inl).
#define WRP_SIMD_LEVEL 4
#include "sample_entry_simd.inl"
