#include "correct.h"

#include <cstddef>

#include "console.h"
#include "core/kernels.h"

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

// Every plane the copy reads or writes must exist. Luma is touched by any
// non-empty output, chroma only by outputs with a whole 2x2 block, and the
// V planes only by three-plane frames.
bool touchedPlanesPresent(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    if (ctx.dstWidth <= 0 || ctx.dstHeight <= 0) return true;
    if (src.planeY == nullptr || dst.planeY == nullptr) return false;
    if (ctx.dstWidth < 2 || ctx.dstHeight < 2) return true;
    if (src.planeU == nullptr || dst.planeU == nullptr) return false;
    if (chromaLayoutOfFormat(dst.format) == ChromaLayout::SemiPlanar) return true;
    return src.planeV != nullptr && dst.planeV != nullptr;
}

}  // namespace

int32_t correctFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    int32_t status = checkFrame(ctx, src, dst);
    if (status == WRP_OK && !touchedPlanesPresent(ctx, src, dst)) status = WRP_ERR_NULL;
    if (status != WRP_OK) return status;
    announceCorrectedFrame();
    if (ctx.dstWidth <= 0 || ctx.dstHeight <= 0) return WRP_OK;
    // A source without pixels has only its first sample read (every entry
    // is 0): no row of bytes to take windows from.
    const bool pixels = ctx.srcWidth > 0 && ctx.srcHeight > 0;
    const int32_t srcWidth = pixels ? ctx.srcWidth : 0, srcHeight = pixels ? ctx.srcHeight : 0;
    copyPlaneNearest({ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, {ctx.srcStrideY, srcWidth, srcHeight}},
                     src.planeY, dst.planeY, dst.strideY, ctx.copyLevel);
    // Without a whole 2x2 block there is no chroma sample, and the chroma
    // planes may be null: not even a row pointer is formed from them.
    if (ctx.dstWidth < 2 || ctx.dstHeight < 2) return WRP_OK;
    // Odd sources address chroma row (srcHeight - 1) / 2, column (srcWidth - 1) / 2.
    const SourceRows srcChroma{ctx.srcStrideUV, srcWidth / 2 + srcWidth % 2, srcHeight / 2 + srcHeight % 2};
    const MapRows chroma{ctx.chromaMap, ctx.dstWidth / 2, ctx.dstHeight / 2, srcChroma};
    if (chromaLayoutOfFormat(dst.format) == ChromaLayout::Planar)
        copyPlanePairNearest(chroma, src.planeU, src.planeV, dst.planeU, dst.planeV, dst.strideUV,
                             ctx.copyLevel);
    else
        copyPairsNearest(chroma, src.planeU, dst.planeU, dst.strideUV);
    return WRP_OK;
}

}  // namespace wrp
