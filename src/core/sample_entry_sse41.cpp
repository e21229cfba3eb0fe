// The entry rule of maps with a fill value at SSE4.1 (sample_entry_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "sample_entry_simd.inl"
