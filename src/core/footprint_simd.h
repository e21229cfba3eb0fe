// The footprint kernel's rounding, shared by its C form and its vector
// forms (footprint_simd.inl), and the vector forms' table: 8-bit planes of
// one sample a pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/footprint.h"

namespace wrp {

// Both are static, as the vector forms' bodies are: each translation unit,
// built for its own instruction set, keeps its own copy.
//
// The share of column (or row) k of the window that [from, to) covers, in 1/64.
static inline uint32_t footprintCoverage(int32_t from, int32_t to, int32_t k) {
    const int32_t a = from > k * kFootprintUnit ? from : k * kFootprintUnit;
    const int32_t b = to < (k + 1) * kFootprintUnit ? to : (k + 1) * kFootprintUnit;
    return b > a ? static_cast<uint32_t>(b - a) : 0u;
}

// 1/n for the box's sides in 1/64 (n = 1 .. 1024).
inline constexpr std::array<double, kFootprintWindow * kFootprintUnit + 1> kFootprintReciprocals = [] {
    std::array<double, kFootprintWindow * kFootprintUnit + 1> r{};
    for (std::size_t n = 1; n < r.size(); ++n) r[n] = 1.0 / static_cast<double>(n);
    return r;
}();

// The sum of weighed samples over the box's area (in 1/64^2), rounded to
// the nearest value: two products of doubles, rounded as written on every
// level and machine.
static inline uint32_t footprintMean(uint64_t sum, const FootprintBox& box) {
    const double mean = static_cast<double>(sum) * kFootprintReciprocals[box.right - box.left] *
                        kFootprintReciprocals[box.bottom - box.top];
    return static_cast<uint32_t>(mean + 0.5);
}

// The image circle of the box rule in float32 (its inverse radii rounded
// once), or none: the same numbers for the C form and the vector forms.
struct FootprintRim {
    bool present;
    float centreX, centreY, inverseX, inverseY, inverseMin;
    explicit FootprintRim(const RimEllipse* e)
        : present(e != nullptr),
          centreX(e != nullptr ? static_cast<float>(e->centreX) : 0.0f),
          centreY(e != nullptr ? static_cast<float>(e->centreY) : 0.0f),
          inverseX(e != nullptr ? static_cast<float>(1.0 / e->radiusX) : 0.0f),
          inverseY(e != nullptr ? static_cast<float>(1.0 / e->radiusY) : 0.0f),
          inverseMin(inverseX > inverseY ? inverseX : inverseY) {}
    float radius2(float x, float y) const {
        const float u = (x - centreX) * inverseX, v = (y - centreY) * inverseY;
        return u * u + v * v;
    }
};

using FootprintPlaneForm = void (*)(const FootprintRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                    uint8_t* out, std::ptrdiff_t outStride);

void footprintPlane_SSE2(const FootprintRows&, const uint8_t*, std::ptrdiff_t, uint8_t*, std::ptrdiff_t);
void footprintPlane_AVX2(const FootprintRows&, const uint8_t*, std::ptrdiff_t, uint8_t*, std::ptrdiff_t);

// C: the generic form (null here); the x86-64 levels their vectors.
constexpr KernelForms<FootprintPlaneForm> kFootprintPlaneForms = {
    nullptr, WRP_X86_FORM(footprintPlane_SSE2, nullptr), WRP_X86_FORM(footprintPlane_SSE2, nullptr),
    WRP_AVX2_FORM(footprintPlane_AVX2, WRP_X86_FORM(footprintPlane_SSE2, nullptr)), nullptr};

// The footprint rule (footprintBoxesOfRow) on `count` samples of a run (a
// multiple of 8), eight a vector, in the C form's float32 operations and
// order: the same records. Returns how many are the kernel's.
using FootprintBoxesForm = int32_t (*)(const PlaneLayout& plane, const FootprintRim& rim, const float* X,
                                       const float* Y, const float* cornersX, const float* cornersY, int32_t count,
                                       FootprintBox* boxes);
int32_t footprintBoxes_AVX2(const PlaneLayout&, const FootprintRim&, const float*, const float*, const float*,
                            const float*, int32_t, FootprintBox*);
constexpr KernelForms<FootprintBoxesForm> kFootprintBoxesForms = {
    nullptr, nullptr, nullptr, WRP_AVX2_FORM(footprintBoxes_AVX2, nullptr), nullptr};

}  // namespace wrp
