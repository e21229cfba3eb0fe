// The compact form of bilinear byte planes (kernels_compact.h): the C form,
// the table of the level's forms and the entry point.
#include <cstring>

#include "kernels_bilinear.h"
#include "kernels_bilinear_compact_simd.h"
#include "kernels_compact.h"

namespace wrp {

namespace {

void copyPlaneBilinearCompact_C(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                uint8_t* out, std::ptrdiff_t outStride, uint8_t fill) {
    const std::ptrdiff_t blocksPerRow = bilinearBlocksOf(map.width);
    for (int32_t y = 0; y < map.rows; ++y, out += outStride) {
        const CompactBlock* blocks = map.blocks + y * blocksPerRow;
        const uint16_t* offsets = map.offsets + y * blocksPerRow * kBilinearBlock;
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
        copyBilinearCompactRow(blocks, offsets, map.entries + first, map.weights + first, map.width, in,
                               inStride, out, fill, [](const BilinearBlock&) {});
    }
}

// Windows where SSE4.1 has byte shuffles, whole blocks at AVX2; NEON runs the C form.
constexpr KernelForms<CompactBilinearCopy> kForms = {
    copyPlaneBilinearCompact_C, copyPlaneBilinearCompact_C,
    WRP_X86_FORM(copyPlaneBilinearCompact_SSE41, copyPlaneBilinearCompact_C),
    WRP_AVX2_FORM(copyPlaneBilinearCompact_AVX2,
                  WRP_X86_FORM(copyPlaneBilinearCompact_SSE41, copyPlaneBilinearCompact_C)),
    copyPlaneBilinearCompact_C};

}  // namespace

void copyPlaneBilinearCompact(const CompactBilinearRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                              uint8_t* out, std::ptrdiff_t outStride, uint8_t fill) {
    kernelForLevel(kForms, map.level)(map, in, inStride, out, outStride, fill);
}

}  // namespace wrp
