// The map-entry rule's vectors at NEON (map_entry_simd.inl).
#define WRP_SIMD_LEVEL 4
#include "map_entry_simd.inl"
