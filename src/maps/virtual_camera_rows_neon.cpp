// The positions of perspective rows at NEON (virtual_camera_rows.inl), vectorised by the
// compiler; virtual_camera_rows.cpp, their C form, is built without vectorisation on aarch64.
#define WRP_SIMD_LEVEL 4
#include "virtual_camera_rows.inl"
