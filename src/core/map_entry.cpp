#include "map_entry.h"

#include <algorithm>

#include "map_entry_simd.h"

namespace wrp {

namespace {

bool fitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// An offset a + b*stride over 0 <= a <= aMax, 0 <= b <= bMax is linear in
// both, so its extremes sit at the corners.
bool cornersFitInt32(int64_t aMax, int64_t bMax, int64_t stride) {
    return fitsInt32(aMax) && fitsInt32(bMax * stride) && fitsInt32(aMax + bMax * stride);
}

int32_t storePositionVectors_C(const MapWriter&, ChromaLayout, int32_t, int32_t, int32_t, const float*,
                               const float*) {
    return 0;  // one pixel at a time, by storePositionRun
}

constexpr KernelForms<StorePositionVectors> kStorePositionVectors = WRP_KERNEL_FORMS(storePositionVectors);

}  // namespace

template <ChromaLayout Layout>
void storePositionRun(const MapWriter& m, int32_t y, int32_t x0, int32_t count, const float* X,
                      const float* Y) {
    // The vectors take chroma from fixed lanes: they start at an even column.
    int32_t done = 0;
    if ((x0 & 1) != 0 && count > 0) {
        storePosition<Layout>(m, x0, y, X[0], Y[0]);
        done = 1;
    }
    const StorePositionVectors vectors = kernelForLevel(kStorePositionVectors, m.level);
    done += vectors(m, Layout, y, x0 + done, count - done, X + done, Y + done);
    for (int32_t i = done; i < count; ++i) storePosition<Layout>(m, x0 + i, y, X[i], Y[i]);
}

template void storePositionRun<ChromaLayout::Planar>(const MapWriter&, int32_t, int32_t, int32_t,
                                                     const float*, const float*);
template void storePositionRun<ChromaLayout::SemiPlanar>(const MapWriter&, int32_t, int32_t, int32_t,
                                                         const float*, const float*);

bool sourceOffsetsFitInt32(const MapGeometry& ctx, ChromaLayout layout) {
    // Nothing passes the range test of an empty source: every entry is 0.
    if (ctx.srcWidth <= 0 || ctx.srcHeight <= 0) return true;
    const int64_t sxMax = ctx.srcWidth - 1;
    const int64_t syMax = ctx.srcHeight - 1;
    if (!cornersFitInt32(sxMax, syMax, ctx.srcStrideY)) return false;
    const int64_t chromaXMax = layout == ChromaLayout::Planar ? sxMax / 2 : sxMax;
    return cornersFitInt32(chromaXMax, syMax / 2, ctx.srcStrideUV);
}

}  // namespace wrp
