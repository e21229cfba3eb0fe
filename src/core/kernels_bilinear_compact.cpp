// The compact form of bilinear byte planes (kernels_compact.h): the C form,
// the table of the level's forms and the entry point.
#include <cstring>

#include "kernels_bilinear.h"
#include "kernels_bilinear_compact_simd.h"
#include "kernels_compact.h"

namespace wrp {

namespace {

void copyPlanesBilinearCompact_C(const CompactBilinearRows& map, const BilinearPlanes& planes,
                                 std::ptrdiff_t inStride, std::ptrdiff_t outStride) {
    copyBilinearCompactRows(map, planes, inStride, outStride, [](const BilinearBlock&) {});
}

// Windows where SSE4.1 and NEON have byte shuffles, whole blocks at AVX2.
constexpr KernelForms<CompactBilinearPlanesCopy> kForms = {
    copyPlanesBilinearCompact_C, copyPlanesBilinearCompact_C,
    WRP_COPY_FORM(copyPlanesBilinearCompact_SSE41, copyPlanesBilinearCompact_C),
    WRP_AVX2_FORM(copyPlanesBilinearCompact_AVX2,
                  WRP_COPY_FORM(copyPlanesBilinearCompact_SSE41, copyPlanesBilinearCompact_C)),
    WRP_NEON_FORM(copyPlanesBilinearCompact_NEON, copyPlanesBilinearCompact_C)};

}  // namespace

void copyPlaneBilinearCompact(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                              uint8_t* out, std::ptrdiff_t outStride, uint8_t fill) {
    kernelForLevel(kForms, map.level)(map, {1, {in, nullptr}, {out, nullptr}, {fill, 0}}, inStride, outStride);
}

void copyPlanePairBilinearCompact(const CompactBilinearRows& map, const uint8_t* inU, const uint8_t* inV,
                                  std::ptrdiff_t inStride, uint8_t* outU, uint8_t* outV, std::ptrdiff_t outStride,
                                  uint8_t fillU, uint8_t fillV) {
    kernelForLevel(kForms, map.level)(map, {2, {inU, inV}, {outU, outV}, {fillU, fillV}}, inStride, outStride);
}

}  // namespace wrp
