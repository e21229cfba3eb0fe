// The map-entry rule's vectors for level sse41 (see map_entry_simd.inl).
#if defined(__x86_64__) || defined(_M_X64)
#define WRP_SIMD_LEVEL 2
#define WRP_SIMD_NAMESPACE sse41
#include "map_entry_simd.inl"
#endif
