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

void copyLuma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t* entry = ctx.lumaMap;
    for (int32_t y = 0; y < ctx.dstHeight; ++y) {
        uint8_t* out = dst.planeY + static_cast<std::ptrdiff_t>(y) * dst.strideY;
        for (int32_t x = 0; x < ctx.dstWidth; ++x) out[x] = src.planeY[entry[x]];
        entry += ctx.dstWidth;
    }
}

void copyPlanarChroma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t chromaWidth = ctx.dstWidth / 2;
    const int32_t* entry = ctx.chromaMap;
    for (int32_t j = 0; j < ctx.dstHeight / 2; ++j) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(j) * dst.strideUV;
        uint8_t* outU = dst.planeU + row;
        uint8_t* outV = dst.planeV + row;
        for (int32_t i = 0; i < chromaWidth; ++i) {
            outU[i] = src.planeU[entry[i]];
            outV[i] = src.planeV[entry[i]];
        }
        entry += chromaWidth;
    }
}

void copySemiPlanarChroma(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    const int32_t chromaWidth = ctx.dstWidth / 2;
    const int32_t* entry = ctx.chromaMap;
    for (int32_t j = 0; j < ctx.dstHeight / 2; ++j) {
        uint8_t* out = dst.planeU + static_cast<std::ptrdiff_t>(j) * dst.strideUV;
        for (int32_t i = 0; i < chromaWidth; ++i) {
            const uint8_t* pair = src.planeU + (static_cast<std::ptrdiff_t>(entry[i]) & ~std::ptrdiff_t{1});
            out[2 * i] = pair[0];
            out[2 * i + 1] = pair[1];
        }
        entry += chromaWidth;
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
