// The map-entry rule of maps with a fill value: a real source position in a
// plane's own pixels becomes the offset of its nearest sample, or the offset
// of its bilinear neighbourhood and two weights; a position off the plane
// (or NaN) becomes the fill entry. floorToInt32 is the rule of map_entry.h.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/kernels_bilinear.h"
#include "core/map_entry.h"

namespace wrp {

// A source plane as the maps address it.
struct PlaneLayout {
    int32_t width, height;   // samples
    int32_t stride;          // bytes from one row to the next
    int32_t bytesPerSample;  // 1, or 2 for interleaved pairs
};

// Offset of the sample whose pixel holds (X, Y), or kFillEntry.
inline int32_t nearestEntry(const PlaneLayout& plane, float X, float Y) {
    const int32_t sx = floorToInt32(X);
    const int32_t sy = floorToInt32(Y);
    // INT32_MIN from a NaN fails the test too.
    if (sx < 0 || sx >= plane.width || sy < 0 || sy >= plane.height) return kFillEntry;
    return sx * plane.bytesPerSample + sy * plane.stride;
}

// Top-left sample and weight of one axis: the grid coordinate X - 0.5 split
// into a cell and a fraction, the cell kept so that both of its samples lie
// in 0..size-1 (the edge sample then carries all the weight). size >= 2.
struct BilinearAxis {
    int32_t first;
    uint32_t weight;  // of the second sample, 0..kBilinearWeightOne
};

inline BilinearAxis bilinearAxis(float position, int32_t size) {
    const double grid = static_cast<double>(position) - 0.5;
    double cell = std::floor(grid);
    double fraction = grid - cell;
    if (cell < 0.0) {
        cell = 0.0;
        fraction = 0.0;
    } else if (cell > size - 2) {
        cell = size - 2;
        fraction = 1.0;
    }
    const double scaled = fraction * kBilinearWeightOne + 0.5;
    return {static_cast<int32_t>(cell), static_cast<uint32_t>(scaled)};
}

// Offset of the neighbourhood of (X, Y) and its weights, or kFillEntry
// (weights then 0) for a position off the plane. The plane is at least 2x2.
inline int32_t bilinearEntry(const PlaneLayout& plane, float X, float Y, uint32_t& weights) {
    weights = 0;
    if (nearestEntry(plane, X, Y) == kFillEntry) return kFillEntry;
    const BilinearAxis ax = bilinearAxis(X, plane.width);
    const BilinearAxis ay = bilinearAxis(Y, plane.height);
    weights = packBilinearWeights(ax.weight, ay.weight);
    return ax.first * plane.bytesPerSample + ay.first * plane.stride;
}

}  // namespace wrp
