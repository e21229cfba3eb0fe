// Creation: every map of the capacity in one block of memory.
#include "handle.h"

#include <cstdlib>
#include <new>

namespace wrp::camera {

namespace {

// Byte counts are kept below 2^31, so that every index into the maps fits int32.
constexpr int64_t kMaxMapBytes = INT32_MAX;

constexpr int64_t roundUp64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

struct MapLayout {
    int64_t lumaEntries, chromaEntries, lumaRows, chromaRows;

    // Entries and weights of both planes, then the spans, each array on 64 bytes.
    int64_t entriesBytes(int64_t entries) const { return roundUp64(entries * 4); }
    int64_t totalBytes() const {
        return 2 * entriesBytes(lumaEntries) + 2 * entriesBytes(chromaEntries) +
               roundUp64(lumaRows * int64_t{sizeof(RowSpan)}) +
               roundUp64(chromaRows * int64_t{sizeof(RowSpan)});
    }
};

// Chroma maps for the largest chroma grid, 4:2:2's.
MapLayout layoutOfCapacity(int32_t width, int32_t height) {
    const int64_t chromaWidth = chromaSize(width);
    return {int64_t{width} * height, chromaWidth * height, height, height};
}

Maps placeMaps(char* memory, const MapLayout& layout) {
    Maps maps{};
    char* next = memory;
    const auto take = [&next](int64_t bytes) {
        char* here = next;
        next += bytes;
        return here;
    };
    maps.luma.entries = reinterpret_cast<int32_t*>(take(layout.entriesBytes(layout.lumaEntries)));
    maps.luma.weights = reinterpret_cast<uint32_t*>(take(layout.entriesBytes(layout.lumaEntries)));
    maps.chroma.entries =
        reinterpret_cast<int32_t*>(take(layout.entriesBytes(layout.chromaEntries)));
    maps.chroma.weights =
        reinterpret_cast<uint32_t*>(take(layout.entriesBytes(layout.chromaEntries)));
    maps.luma.spans = reinterpret_cast<RowSpan*>(take(roundUp64(layout.lumaRows * int64_t{sizeof(RowSpan)})));
    maps.chroma.spans = reinterpret_cast<RowSpan*>(take(roundUp64(layout.chromaRows * int64_t{sizeof(RowSpan)})));
    return maps;
}

}  // namespace

int32_t createHandle(int32_t capacityWidth, int32_t capacityHeight, WRPCHandle** handleOut) {
    if (capacityWidth <= 0 || capacityHeight <= 0) return WRPC_ERR_CAPACITY;
    const MapLayout layout = layoutOfCapacity(capacityWidth, capacityHeight);
    if (layout.totalBytes() > kMaxMapBytes) return WRPC_ERR_CAPACITY;

    void* handleMemory = std::malloc(sizeof(WRPCHandle));
    if (handleMemory == nullptr) return WRPC_ERR_HEAP;
    // Zeroed: a span or entry read before any build reads zeros, never garbage.
    void* memory = std::calloc(static_cast<std::size_t>(layout.totalBytes()), 1);
    if (memory == nullptr) {
        std::free(handleMemory);
        return WRPC_ERR_HEAP;
    }
    WRPCHandle* handle = new (handleMemory) WRPCHandle();
    handle->capacityWidth = capacityWidth;
    handle->capacityHeight = capacityHeight;
    handle->memory = memory;
    handle->maps = placeMaps(static_cast<char*>(memory), layout);
    *handleOut = handle;
    return WRPC_OK;
}

void destroyHandle(WRPCHandle* handle) {
    if (handle == nullptr) return;
    std::free(handle->memory);
    handle->~WRPCHandle();
    std::free(handle);
}

}  // namespace wrp::camera
