// The map-entry rule's vectors at SSE4.1 (map_entry_simd.inl).
#define WRP_SIMD_LEVEL 2
#include "map_entry_simd.inl"
