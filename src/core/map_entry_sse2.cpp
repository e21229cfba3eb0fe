// The map-entry rule's vectors for level sse2 (see map_entry_simd.inl).
#if defined(__x86_64__) || defined(_M_X64)
#define WRP_SIMD_LEVEL 1
#define WRP_SIMD_NAMESPACE sse2
#include "map_entry_simd.inl"
#endif
