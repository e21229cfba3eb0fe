// The map-entry rule over whole vectors of positions, written once over the
// lane-width types of simd_lanes.h and built at each level by its stub
// (map_entry_sse2.cpp, map_entry_sse41.cpp, map_entry_avx2.cpp,
// map_entry_neon.cpp). The scalar
// tail of a run is left to map_entry.cpp, so that nothing here is an inline
// function another file could share.
//
// Each lane gives exactly the entry of storePosition: floor taken in float32
// equals floor taken in double (floor of a float32 is a float32); the
// truncating conversion of the floored value yields INT32_MIN for NaN and
// for anything outside [-2^31, 2^31), as the scalar range test does; the
// range test, the products and the sums are the same 32-bit integer
// operations (initialisation has checked that every offset fits int32).
#include "core/map_entry_simd.h"
#include "core/simd_lanes.h"

namespace wrp {

namespace {

template <bool kSemiPlanar>
int32_t storeRun(const MapWriter& m, int32_t y, int32_t x0, int32_t count, const float* X, const float* Y) {
    const Ints width = broadcast(m.srcWidth), height = broadcast(m.srcHeight), minusOne = broadcast(-1);
    const Ints strideY = broadcast(m.srcStrideY), strideUV = broadcast(m.srcStrideUV);
    int32_t* luma = m.lumaMap + static_cast<std::ptrdiff_t>(y) * m.dstWidth + x0;
    // Odd rows store the odd columns' chroma too; x0 is even.
    int32_t* chroma = nullptr;
    if ((y & 1) != 0) chroma = m.chromaMap + static_cast<std::ptrdiff_t>(y >> 1) * m.chromaWidth + (x0 >> 1);
    const int32_t whole = count - count % kLanes;
    for (int32_t i = 0; i < whole; i += kLanes) {
        Ints sx = floorToInts(loadFloats(X + i));
        Ints sy = floorToInts(loadFloats(Y + i));
        const Ints inside = both(both(greater(sx, minusOne), greater(width, sx)),
                                 both(greater(sy, minusOne), greater(height, sy)));
        sx = both(sx, inside);  // (0, 0) outside the source
        sy = both(sy, inside);
        storeInts(luma + i, add(sx, multiply(sy, strideY)));
        if (chroma != nullptr) {
            const Ints rowStart = multiply(shiftRight<1>(sy), strideUV);
            storeOddLanes(chroma + i / 2, add(kSemiPlanar ? sx : shiftRight<1>(sx), rowStart));
        }
    }
    return whole;
}

}  // namespace

int32_t WRP_SIMD_FORM(storePositionVectors)(const MapWriter& m, ChromaLayout layout, int32_t y, int32_t x0,
                                            int32_t count, const float* X, const float* Y) {
    return layout == ChromaLayout::SemiPlanar ? storeRun<true>(m, y, x0, count, X, Y)
                                              : storeRun<false>(m, y, x0, count, X, Y);
}

}  // namespace wrp
