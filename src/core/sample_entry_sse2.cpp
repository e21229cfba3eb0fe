// The entry rule of maps with a fill value at SSE2 (sample_entry_simd.inl).
#define WRP_SIMD_LEVEL 1
#include "sample_entry_simd.inl"
