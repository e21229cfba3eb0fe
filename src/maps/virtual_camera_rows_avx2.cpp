// The positions of perspective rows at AVX2 (virtual_camera_rows.inl).
#define WRP_SIMD_LEVEL 3
#include "virtual_camera_rows.inl"
