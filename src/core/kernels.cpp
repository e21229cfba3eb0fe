#include "kernels.h"

namespace wrp {

// The copies read every size and pointer into locals first: the byte stores
// may alias anything, and would otherwise force a reload per sample.

void copyPlaneNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += width)
        for (int32_t x = 0; x < width; ++x) out[x] = in[entry[x]];
}

void copyPlanePairNearest(const MapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                          uint8_t* outV, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, outU += outStride, outV += outStride, entry += width)
        for (int32_t x = 0; x < width; ++x) {
            outU[x] = inU[entry[x]];
            outV[x] = inV[entry[x]];
        }
}

void copyPairsNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += width)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(entry[x]) & ~std::ptrdiff_t{1});
            out[2 * x] = pair[0];
            out[2 * x + 1] = pair[1];
        }
}

}  // namespace wrp
