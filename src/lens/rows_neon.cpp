// The row loops built for NEON (rows.h), vectorised by the compiler; rows.cpp, their C
// form, is built without vectorisation on aarch64. No fused multiply-add, so both give the
// same bits.
#define WRP_SIMD_LEVEL 4
#include "lens/rows_simd.inl"
