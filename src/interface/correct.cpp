#include "correct.h"

#include <cstddef>
#include <cstdlib>

#include "console.h"
#include "core/kernels.h"

namespace wrp {

namespace {

int32_t checkFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    if (src.format != dst.format) return WRP_ERR_FORMAT;
    if (src.width != ctx.srcWidth || src.height != ctx.srcHeight || dst.width != ctx.dstWidth ||
        dst.height != ctx.dstHeight || src.strideY != ctx.srcStrideY || src.strideUV != ctx.srcStrideUV)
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

// A source without pixels has only its first sample read (every entry is
// 0): no row of bytes to take windows from.
SourceRows sourceOf(const CorrectionContext& ctx, int32_t stride, int32_t subsampling) {
    if (ctx.srcWidth <= 0 || ctx.srcHeight <= 0) return SourceRows{stride, 0, 0};
    // Odd sources address chroma row (srcHeight - 1) / 2, column (srcWidth - 1) / 2.
    const auto samples = [subsampling](int32_t n) { return n / subsampling + n % subsampling; };
    return SourceRows{stride, samples(ctx.srcWidth), samples(ctx.srcHeight)};
}

}  // namespace

MapRows lumaRowsOf(const CorrectionContext& ctx) {
    return MapRows{ctx.lumaMap, ctx.dstWidth, ctx.dstHeight, sourceOf(ctx, ctx.srcStrideY, 1), ctx.lumaPlan};
}

MapRows chromaRowsOf(const CorrectionContext& ctx) {
    return MapRows{ctx.chromaMap, ctx.dstWidth / 2, ctx.dstHeight / 2, sourceOf(ctx, ctx.srcStrideUV, 2),
                   ctx.chromaPlan};
}

int64_t frameBytesOf(const CorrectionContext& ctx) {
    const int64_t luma = int64_t{ctx.dstWidth} * ctx.dstHeight, chroma = luma / 4;
    const int64_t sourceRows = ctx.srcHeight > 0 ? ctx.srcHeight : 0;
    const int64_t chromaPlanes = ctx.layout == ChromaLayout::Planar ? 2 : 1;
    const int64_t chromaBytes = ctx.layout == ChromaLayout::None
                                    ? 0
                                    : 4 * chroma + 2 * chroma +
                                          chromaPlanes * std::abs(int64_t{ctx.srcStrideUV}) * (sourceRows / 2);
    return 4 * luma + luma + std::abs(int64_t{ctx.srcStrideY}) * sourceRows + chromaBytes;
}

int32_t correctFrame(const CorrectionContext& ctx, const WRPImage& src, const WRPImage& dst) {
    int32_t status = checkFrame(ctx, src, dst);
    if (status == WRP_OK && !touchedPlanesPresent(ctx, src, dst)) status = WRP_ERR_NULL;
    if (status != WRP_OK) return status;
    announceCorrectedFrame();
    if (ctx.dstWidth <= 0 || ctx.dstHeight <= 0) return WRP_OK;
    copyPlaneNearest(lumaRowsOf(ctx), src.planeY, dst.planeY, dst.strideY, ctx.copyLevel);
    // Without a whole 2x2 block there is no chroma sample, and the chroma
    // planes may be null: not even a row pointer is formed from them.
    if (ctx.dstWidth < 2 || ctx.dstHeight < 2) return WRP_OK;
    const MapRows chroma = chromaRowsOf(ctx);
    if (chromaLayoutOfFormat(dst.format) == ChromaLayout::Planar)
        copyPlanePairNearest(chroma, src.planeU, src.planeV, dst.planeU, dst.planeV, dst.strideUV,
                             ctx.copyLevel);
    else
        copyPairsNearest(chroma, src.planeU, dst.planeU, dst.strideUV);
    return WRP_OK;
}

}  // namespace wrp
