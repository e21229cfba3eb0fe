// The row loops built for AVX2 (rows.h); no FMA, so they give the C form's bits.
#define WRP_SIMD_LEVEL 3
#include "lens/rows_simd.inl"
