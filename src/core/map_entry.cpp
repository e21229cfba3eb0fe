#include "map_entry.h"

#include <algorithm>

namespace wrp {

namespace {

bool fitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// An offset a + b*stride over 0 <= a <= aMax, 0 <= b <= bMax is linear in
// both, so its extremes sit at the corners.
bool cornersFitInt32(int64_t aMax, int64_t bMax, int64_t stride) {
    return fitsInt32(aMax) && fitsInt32(bMax * stride) && fitsInt32(aMax + bMax * stride);
}

}  // namespace

bool sourceOffsetsFitInt32(const CorrectionContext& ctx, ChromaLayout layout) {
    // Nothing passes the range test of an empty source: every entry is 0.
    if (ctx.srcWidth <= 0 || ctx.srcHeight <= 0) return true;
    const int64_t sxMax = ctx.srcWidth - 1;
    const int64_t syMax = ctx.srcHeight - 1;
    if (!cornersFitInt32(sxMax, syMax, ctx.srcStrideY)) return false;
    const int64_t chromaXMax = layout == ChromaLayout::Planar ? sxMax / 2 : sxMax;
    return cornersFitInt32(chromaXMax, syMax / 2, ctx.srcStrideUV);
}

}  // namespace wrp
