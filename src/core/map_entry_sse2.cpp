// The map-entry rule's vectors at SSE2 (map_entry_simd.inl).
#define WRP_SIMD_LEVEL 1
#include "map_entry_simd.inl"
