// The row forms of the entry rule of maps with a fill value, written once
// over the lane-width types of simd_lanes.h and built at each level by its
// stub (sample_entry_sse2.cpp, _sse41.cpp, _avx2.cpp, _neon.cpp): the range test as a
// mask (NaN fails it), the truncations, one 16-bit multiply-add for
// x * bytes + y * stride, the fill entry selected where the mask is clear,
// the mask's bits tallied for the row's span and its lanes counted. They
// serve planes whose sample numbers and stride fit 16 bits (the caller
// checks); every lane gives the entry of the C form.
#include "core/sample_entry_simd.h"
#include "core/simd_lanes.h"

namespace wrp {

namespace {

struct Plane {
    Floats scale, width, height;
    Ints factors, fill;

    Plane(const PlaneLayout& p, float s)
        : scale(broadcastFloat(s)),
          width(broadcastFloat(static_cast<float>(p.width))),
          height(broadcastFloat(static_cast<float>(p.height))),
          // bytes | stride << 16, for the multiply-add
          factors(broadcast(static_cast<int32_t>(static_cast<uint32_t>(p.bytesPerSample) |
                                                 (static_cast<uint32_t>(p.stride) << 16)))),
          fill(broadcast(kFillEntry)) {}

    // Scaled positions and the mask of those on the plane. Lanes off it may
    // hold anything from here on (conversions of NaN included): the fill
    // entry and zero weights are selected there.
    Floats inside(const float* X, const float* Y, Floats& x, Floats& y) const {
        x = multiply(loadFloats(X), scale);
        y = multiply(loadFloats(Y), scale);
        const Floats zero = broadcastFloat(0.0f);
        return both(both(atLeast(x, zero), below(x, width)), both(atLeast(y, zero), below(y, height)));
    }
    // The offsets of samples (sx, sy), or the fill entry off the plane.
    Ints entries(Ints sx, Ints sy, Floats inside) const {
        const Ints offset = multiplyAddHalves(either(sx, shiftLeft<16>(sy)), factors);
        return select(asInts(inside), offset, fill);
    }
};

// bilinearCell of kLanes positions on the plane (lanes off it give anything).
Ints bilinearCells(Floats position, Ints lastCell, Ints& weight) {
    constexpr int32_t one = static_cast<int32_t>(kBilinearWeightOne);
    const Floats scaled = multiply(position, broadcastFloat(static_cast<float>(one)));
    const Ints fixed = subtract(truncateToInts(add(scaled, broadcastFloat(0.5f))), broadcast(one / 2));
    const Ints grid = maximum(fixed, broadcast(0));
    const Ints cell = shiftRight<kBilinearWeightBits>(grid);
    const Ints last = greater(cell, lastCell);
    weight = select(last, broadcast(one), both(grid, broadcast(one - 1)));
    return minimum(cell, lastCell);
}

}  // namespace

int32_t WRP_SIMD_FORM(nearestEntryVectors)(const PlaneLayout& plane, const float* X, const float* Y,
                                           float scale, int32_t count, int32_t* entries, SpanTally& tally) {
    const Plane v(plane, scale);
    SpanTally t = tally;  // in registers: the entries' stores cannot touch it
    Ints samples = broadcast(0);
    int32_t done = 0;
    for (; done + kLanes <= count; done += kLanes) {
        Floats x, y;
        const Floats inside = v.inside(X + done, Y + done, x, y);
        storeInts(entries + done, v.entries(truncateToInts(x), truncateToInts(y), inside));
        t.addGroup(laneBits(inside), kLanes);
        samples = subtract(samples, asInts(inside));
    }
    tally = t;
    tally.samples += sumOfLanes(samples);
    return done;
}

int32_t WRP_SIMD_FORM(bilinearEntryVectors)(const PlaneLayout& plane, const float* X, const float* Y,
                                            float scale, int32_t count, int32_t* entries, uint32_t* weights,
                                            SpanTally& tally) {
    const Plane v(plane, scale);
    SpanTally t = tally;
    Ints samples = broadcast(0);
    const Ints lastX = broadcast(plane.width - 2), lastY = broadcast(plane.height - 2);
    int32_t done = 0;
    for (; done + kLanes <= count; done += kLanes) {
        Floats x, y;
        const Floats inside = v.inside(X + done, Y + done, x, y);
        Ints wx, wy;
        const Ints cx = bilinearCells(x, lastX, wx);
        const Ints cy = bilinearCells(y, lastY, wy);
        storeInts(entries + done, v.entries(cx, cy, inside));
        const Ints packed = both(asInts(inside), either(wx, shiftLeft<16>(wy)));
        storeInts(reinterpret_cast<int32_t*>(weights + done), packed);
        t.addGroup(laneBits(inside), kLanes);
        samples = subtract(samples, asInts(inside));
    }
    tally = t;
    tally.samples += sumOfLanes(samples);
    return done;
}

}  // namespace wrp
