// The positions of perspective rows in C (virtual_camera_rows.inl).
#define WRP_SIMD_LEVEL 0
#include "virtual_camera_rows.inl"
