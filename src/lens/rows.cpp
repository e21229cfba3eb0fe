// The row loops in C (rows.h), vectorised as the compiler sees fit for the
// build's baseline; rows_avx2.cpp builds the same loops for AVX2.
#define WRP_SIMD_LEVEL 0
#include "lens/rows_simd.inl"
