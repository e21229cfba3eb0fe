// The source positions of a run of pixels of one output row of a perspective
// view, for each geometry, one form per level (virtual_camera_rows.inl). The
// compiler vectorises the loops at the level they are built for; their
// operations (float32 and double arithmetic, square roots, divisions,
// conversions) round the same in every lane width, so every form gives the
// same positions.
#pragma once

#include <cstdint>

#include "core/cpu.h"

namespace wrp {

// What every row reads: the orientation's pan and the output's size.
struct VirtualCameraFrame {
    float cosPan, sinPan;
    double width, height;
    float widthF;  // width as float32, the divisor of the column offsets
};

// Outward and Inward: the tilted ray's squared components and half its height.
struct AxisRowTerms {
    float ry2, rz2, halfRy;
};

// PanTilt: the tilted ray, panned about the frame's vertical axis.
struct PanTiltRowTerms {
    float ry2, rzSinPan, rzCosPan;
    double ry;
};

using AxisRowPositions = void (*)(const VirtualCameraFrame& frame, const AxisRowTerms& row, int32_t x0,
                                  int32_t count, float* X, float* Y);
using PanTiltRowPositions = void (*)(const VirtualCameraFrame& frame, const PanTiltRowTerms& row, int32_t x0,
                                     int32_t count, float* X, float* Y);

#define WRP_DECLARE_VIEW_ROWS(level)                                                                         \
  void outwardRowPositions_##level(const VirtualCameraFrame&, const AxisRowTerms&, int32_t, int32_t, float*, \
                                   float*);                                                                  \
  void inwardRowPositions_##level(const VirtualCameraFrame&, const AxisRowTerms&, int32_t, int32_t, float*,  \
                                  float*);                                                                   \
  void panTiltRowPositions_##level(const VirtualCameraFrame&, const PanTiltRowTerms&, int32_t, int32_t,      \
                                   float*, float*);
WRP_DECLARE_VIEW_ROWS(C)
WRP_DECLARE_VIEW_ROWS(AVX2)
WRP_DECLARE_VIEW_ROWS(NEON)
#undef WRP_DECLARE_VIEW_ROWS

// The forms by level: SSE2 and SSE4.1 run the C form, which x86-64 builds for SSE2.
// (aarch64 builds the C form without vectorisation: NEON is the vector form there.)
constexpr KernelForms<AxisRowPositions> kOutwardRowPositions = {
    outwardRowPositions_C, outwardRowPositions_C, outwardRowPositions_C,
    WRP_AVX2_FORM(outwardRowPositions_AVX2, outwardRowPositions_C),
    WRP_NEON_FORM(outwardRowPositions_NEON, outwardRowPositions_C)};
constexpr KernelForms<AxisRowPositions> kInwardRowPositions = {
    inwardRowPositions_C, inwardRowPositions_C, inwardRowPositions_C,
    WRP_AVX2_FORM(inwardRowPositions_AVX2, inwardRowPositions_C),
    WRP_NEON_FORM(inwardRowPositions_NEON, inwardRowPositions_C)};
constexpr KernelForms<PanTiltRowPositions> kPanTiltRowPositions = {
    panTiltRowPositions_C, panTiltRowPositions_C, panTiltRowPositions_C,
    WRP_AVX2_FORM(panTiltRowPositions_AVX2, panTiltRowPositions_C),
    WRP_NEON_FORM(panTiltRowPositions_NEON, panTiltRowPositions_C)};

}  // namespace wrp
