#include "correct.h"

#include <cstddef>

#include "console.h"
#include "maps/dispatch.h"

namespace wrp {

namespace {

int32_t checkFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    if (src.format != dst.format) return WRP_ERR_FORMAT;
    if (src.width != ctx.srcWidth || src.height != ctx.srcHeight || dst.width != ctx.dstWidth ||
        dst.height != ctx.dstHeight || src.strideY != ctx.srcStrideY ||
        src.strideUV != ctx.srcStrideUV)
        return WRP_ERR_GEOMETRY_MISMATCH;
    const ChromaLayout layout = chromaLayoutOfFormat(dst.format);
    if (layout == ChromaLayout::None) return WRP_ERR_FORMAT;
    // Entries built for one chroma layout address other bytes in the other.
    if (ctx.layout != ChromaLayout::None && layout != ctx.layout) return WRP_ERR_FORMAT;
    return WRP_OK;
}

// The copies read every size and pointer into locals first: the byte stores
// may alias anything, and would otherwise force a reload per sample.

void copyLuma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t width = ctx.dstWidth, height = ctx.dstHeight;
    const uint8_t* const in = src.planeY;
    const std::ptrdiff_t outStride = dst.strideY;
    uint8_t* out = dst.planeY;
    const int32_t* entry = ctx.lumaMap;
    for (int32_t y = 0; y < height; ++y, out += outStride, entry += width)
        for (int32_t x = 0; x < width; ++x) out[x] = in[entry[x]];
}

void copyPlanarChroma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t width = ctx.dstWidth / 2, height = ctx.dstHeight / 2;
    const uint8_t* const inU = src.planeU;
    const uint8_t* const inV = src.planeV;
    const std::ptrdiff_t outStride = dst.strideUV;
    uint8_t* outU = dst.planeU;
    uint8_t* outV = dst.planeV;
    const int32_t* entry = ctx.chromaMap;
    for (int32_t j = 0; j < height; ++j, outU += outStride, outV += outStride, entry += width)
        for (int32_t i = 0; i < width; ++i) {
            outU[i] = inU[entry[i]];
            outV[i] = inV[entry[i]];
        }
}

// Each entry is rounded down to an even offset, the start of its pair.
void copySemiPlanarChroma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t width = ctx.dstWidth / 2, height = ctx.dstHeight / 2;
    const uint8_t* const in = src.planeU;
    const std::ptrdiff_t outStride = dst.strideUV;
    uint8_t* out = dst.planeU;
    const int32_t* entry = ctx.chromaMap;
    for (int32_t j = 0; j < height; ++j, out += outStride, entry += width)
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(entry[i]) & ~std::ptrdiff_t{1});
            out[2 * i] = pair[0];
            out[2 * i + 1] = pair[1];
        }
}

}  // namespace

int32_t correctFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t status = checkFrame(ctx, src, dst);
    if (status != WRP_OK) return status;
    announceCorrectedFrame();
    copyLuma(ctx, src, dst);
    if (chromaLayoutOfFormat(dst.format) == ChromaLayout::Planar)
        copyPlanarChroma(ctx, src, dst);
    else
        copySemiPlanarChroma(ctx, src, dst);
    return WRP_OK;
}

}  // namespace wrp
