// The map-entry rule's vectors at AVX2 (map_entry_simd.inl).
#define WRP_SIMD_LEVEL 3
#include "map_entry_simd.inl"
