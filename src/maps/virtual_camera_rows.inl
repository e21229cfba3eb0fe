// The loops of virtual_camera_rows.h, written once in C and built at each
// level by its stub (virtual_camera_rows.cpp for the C form,
// virtual_camera_rows_avx2.cpp). Every operation is float32 except the
// places marked "double", where the float32 operands are widened and the
// result is rounded once.
#include <cmath>

#include "core/simd_form.h"
#include "maps/virtual_camera_rows.h"

namespace wrp {

namespace {

inline float roundedSqrt(float value) { return static_cast<float>(std::sqrt(static_cast<double>(value))); }

// Outward and Inward: project the tilted ray, then turn the image point by
// the pan. Outward runs the output's Y upward, Inward downward.
template <bool kUpward>
inline void axisRow(const VirtualCameraFrame& f, const AxisRowTerms& r, int32_t x0, int32_t count, float* X,
                    float* Y) {
    for (int32_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(x0 + i) / f.widthF - 0.5f;
        const float length = roundedSqrt((r.ry2 + u * u) + r.rz2);
        const float a = (0.5f * u) / length;
        const float b = r.halfRy / length;
        const double n = a * f.cosPan - b * f.sinPan;  // float32, then widened
        const double m = a * f.sinPan + b * f.cosPan;
        X[i] = static_cast<float>((n + 0.5) * f.width);
        Y[i] = static_cast<float>((kUpward ? 0.5 - m : m + 0.5) * f.height);
    }
}

}  // namespace

void WRP_SIMD_FORM(outwardRowPositions)(const VirtualCameraFrame& f, const AxisRowTerms& r, int32_t x0,
                                        int32_t count, float* X, float* Y) {
    axisRow<true>(f, r, x0, count, X, Y);
}

void WRP_SIMD_FORM(inwardRowPositions)(const VirtualCameraFrame& f, const AxisRowTerms& r, int32_t x0,
                                       int32_t count, float* X, float* Y) {
    axisRow<false>(f, r, x0, count, X, Y);
}

// PanTilt: pan the tilted ray about the frame's vertical axis, then project.
void WRP_SIMD_FORM(panTiltRowPositions)(const VirtualCameraFrame& f, const PanTiltRowTerms& r, int32_t x0,
                                        int32_t count, float* X, float* Y) {
    for (int32_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(x0 + i) / f.widthF - 0.5f;
        const float rx = r.rzSinPan + u * f.cosPan;
        const float rf = r.rzCosPan - u * f.sinPan;
        const double length = roundedSqrt((r.ry2 + rx * rx) + rf * rf);
        // double from here on
        X[i] = static_cast<float>((0.5 * rx / length + 0.5) * f.width);
        Y[i] = static_cast<float>((0.5 * r.ry / length + 0.5) * f.height);
    }
}

}  // namespace wrp
