// The core's own outcomes. Each front door turns them into its public codes
// once, at its edge, through a table checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wrp {

enum class Status : int32_t {
    Ok = 0,
    UnknownMode,            // a mode number outside 0..17
    UnknownFormat,          // a pixel format the maps have no chroma layout for
    OddPairStride,          // interleaved chroma pairs on rows of an odd stride
    OutputExceedsCapacity,  // more output samples than the maps hold
    OffsetRange,            // a source offset the maps could store does not fit int32
    InvalidView,            // a view point or an angle that gives no view
    Count
};

constexpr int32_t kStatusCount = static_cast<int32_t>(Status::Count);

// One row per status: what a door answers for it. A door's table lists every
// status in the enum's order; statusTableIsComplete() proves it at compile time.
struct StatusRow {
    Status status;
    int32_t code;
};

template <std::size_t N>
constexpr bool statusTableIsComplete(const StatusRow (&rows)[N]) {
    if (N != static_cast<std::size_t>(kStatusCount)) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].status) != i) return false;
    return true;
}

}  // namespace wrp
