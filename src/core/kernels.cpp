#include "kernels.h"

#include <cstring>

namespace wrp {

namespace {

// Eight gathered bytes leave in one 64-bit store, four pairs likewise: the
// loads are independent, so they overlap, and the store port sees an eighth
// of the traffic of byte stores. Bytes are assembled in memory order (the
// lowest address in the lowest byte) on little-endian machines; elsewhere
// they are stored one by one.
constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

constexpr int32_t kBlock = 8;  // samples per 64-bit store

inline void store64(uint8_t* out, uint64_t bytes) {
    if (kLittleEndian) {
        std::memcpy(out, &bytes, sizeof bytes);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bytes >> (8 * i));
    }
}

// Bytes in[e[0]] .. in[e[7]], the first in the lowest byte.
inline uint64_t gather8(const uint8_t* in, const int32_t* e) {
    return uint64_t{in[e[0]]} | uint64_t{in[e[1]]} << 8 | uint64_t{in[e[2]]} << 16 |
           uint64_t{in[e[3]]} << 24 | uint64_t{in[e[4]]} << 32 | uint64_t{in[e[5]]} << 40 |
           uint64_t{in[e[6]]} << 48 | uint64_t{in[e[7]]} << 56;
}

// The pair an entry addresses, as one 16-bit value in memory order.
inline uint64_t pairAt(const uint8_t* in, int32_t entry) {
    const uint8_t* pair = in + (static_cast<std::ptrdiff_t>(entry) & ~std::ptrdiff_t{1});
    if (kLittleEndian) {
        uint16_t bytes;
        std::memcpy(&bytes, pair, sizeof bytes);
        return bytes;
    }
    return uint64_t{pair[0]} | uint64_t{pair[1]} << 8;
}

inline uint64_t gather4Pairs(const uint8_t* in, const int32_t* e) {
    return pairAt(in, e[0]) | pairAt(in, e[1]) << 16 | pairAt(in, e[2]) << 32 | pairAt(in, e[3]) << 48;
}

}  // namespace

// The copies read every size and pointer into locals first: the stores may
// alias anything, and would otherwise force a reload per sample.

void copyPlaneNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    const int32_t blocked = width - width % kBlock;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += width) {
        int32_t x = 0;
        for (; x < blocked; x += kBlock) store64(out + x, gather8(in, entry + x));
        for (; x < width; ++x) out[x] = in[entry[x]];
    }
}

void copyPlanePairNearest(const MapRows& map, const uint8_t* inU, const uint8_t* inV, uint8_t* outU,
                          uint8_t* outV, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    const int32_t blocked = width - width % kBlock;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, outU += outStride, outV += outStride, entry += width) {
        int32_t x = 0;
        for (; x < blocked; x += kBlock) {
            // One load of each entry serves both planes.
            int32_t e[kBlock];
            std::memcpy(e, entry + x, sizeof e);
            store64(outU + x, gather8(inU, e));
            store64(outV + x, gather8(inV, e));
        }
        for (; x < width; ++x) {
            const int32_t e = entry[x];
            outU[x] = inU[e];
            outV[x] = inV[e];
        }
    }
}

void copyPairsNearest(const MapRows& map, const uint8_t* in, uint8_t* out, std::ptrdiff_t outStride) {
    const int32_t width = map.width, rows = map.rows;
    constexpr int32_t kPairs = 4;  // pairs per 64-bit store
    const int32_t blocked = width - width % kPairs;
    const int32_t* entry = map.entries;
    for (int32_t y = 0; y < rows; ++y, out += outStride, entry += width) {
        int32_t x = 0;
        for (; x < blocked; x += kPairs) store64(out + 2 * x, gather4Pairs(in, entry + x));
        for (; x < width; ++x) {
            const uint64_t pair = pairAt(in, entry[x]);
            out[2 * x] = static_cast<uint8_t>(pair);
            out[2 * x + 1] = static_cast<uint8_t>(pair >> 8);
        }
    }
}

}  // namespace wrp
