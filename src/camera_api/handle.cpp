// Creation: every map of the capacity in one block of memory.
#include "handle.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

#include "core/checked.h"

namespace wrp::camera {

namespace {

// Byte counts are kept below 2^31, so that every index into the maps fits int32.
constexpr int64_t kMaxMapBytes = INT32_MAX;

// Rounds a non-negative byte count up to a multiple of 64: 1 gives 64, 64 stays 64, 65 gives 128.
constexpr int64_t roundUp64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

struct MapLayout {
    // Compact heads for bilinear blocks of 16 entries, which outnumber nearest ones of 32; offsets
    // for rows of whole nearest blocks, which hold the bilinear ones.
    int64_t lumaEntries, chromaEntries, lumaRows, chromaRows, lumaBlocks, chromaBlocks, lumaOffsets,
        chromaOffsets;

    // Entries and weights of both planes, the spans, then the compact
    // blocks' heads and offsets of both planes, each array on 64 bytes.
    static int64_t entriesBytes(int64_t entries) { return roundUp64(entries * 4); }
    static int64_t spanBytes(int64_t rows) { return roundUp64(rows * int64_t{sizeof(RowSpan)}); }
    static int64_t headBytes(int64_t blocks) { return roundUp64(blocks * int64_t{sizeof(CompactBlock)}); }
    static int64_t offsetBytes(int64_t offsets) { return roundUp64(offsets * 2); }
    // The whole block, or -1 when it would not fit int64.
    int64_t totalBytes() const {
        int64_t luma, chroma, total, compact;
        const int64_t limit = INT64_MAX / 128;  // entries * 4 * 2, blocks * 64 and the rounding stay clear
        for (int64_t n : {lumaEntries, chromaEntries, lumaRows, chromaRows, lumaBlocks, chromaBlocks,
                          lumaOffsets, chromaOffsets})
            if (n > limit) return -1;
        if (!addChecked(entriesBytes(lumaEntries), entriesBytes(chromaEntries), luma) ||
            !mulChecked(luma, 2, chroma) || !addChecked(chroma, spanBytes(lumaRows), total) ||
            !addChecked(total, spanBytes(chromaRows), total))
            return -1;
        compact = headBytes(lumaBlocks) + offsetBytes(lumaOffsets) + headBytes(chromaBlocks) +
                  offsetBytes(chromaOffsets);
        if (!addChecked(total, compact, total)) return -1;
        return total;
    }
};

// Chroma maps for the largest chroma grid, 4:2:2's.
MapLayout layoutOfCapacity(int32_t width, int32_t height) {
    const int64_t chromaWidth = chromaSize(width);
    return {int64_t{width} * height, chromaWidth * height, height, height,
            int64_t{bilinearBlocksOf(width)} * height,
            int64_t{bilinearBlocksOf(static_cast<int32_t>(chromaWidth))} * height,
            int64_t{compactBlocksOf(width)} * kCompactBlock * height,
            int64_t{compactBlocksOf(static_cast<int32_t>(chromaWidth))} * kCompactBlock * height};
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
    maps.chroma.entries = reinterpret_cast<int32_t*>(take(layout.entriesBytes(layout.chromaEntries)));
    maps.chroma.weights = reinterpret_cast<uint32_t*>(take(layout.entriesBytes(layout.chromaEntries)));
    maps.luma.spans = reinterpret_cast<RowSpan*>(take(MapLayout::spanBytes(layout.lumaRows)));
    maps.chroma.spans = reinterpret_cast<RowSpan*>(take(MapLayout::spanBytes(layout.chromaRows)));
    for (MapSet* set : {&maps.luma, &maps.chroma}) {
        const bool luma = set == &maps.luma;
        set->blocks = reinterpret_cast<CompactBlock*>(
            take(MapLayout::headBytes(luma ? layout.lumaBlocks : layout.chromaBlocks)));
        set->offsets = reinterpret_cast<uint16_t*>(
            take(MapLayout::offsetBytes(luma ? layout.lumaOffsets : layout.chromaOffsets)));
    }
    return maps;
}

// The footprint records of every entry of the capacity's maps, and a byte
// per output row: a block of its own, whose indexes are not held to int32.
int64_t footprintBytesOf(const MapLayout& layout) {
    const int64_t boxes = roundUp64((layout.lumaEntries + layout.chromaEntries) * int64_t{sizeof(FootprintBox)});
    return boxes + roundUp64(layout.lumaRows);
}

Footprints placeFootprints(char* memory, const MapLayout& layout) {
    Footprints f{};
    f.luma = reinterpret_cast<FootprintBox*>(memory);
    f.chroma = f.luma + layout.lumaEntries;
    f.rows = reinterpret_cast<uint8_t*>(memory) +
             roundUp64((layout.lumaEntries + layout.chromaEntries) * int64_t{sizeof(FootprintBox)});
    return f;
}

}  // namespace

int32_t createHandle(int32_t capacityWidth, int32_t capacityHeight, WRPCHandle** handleOut) {
    if (capacityWidth <= 0 || capacityHeight <= 0 || capacityWidth > WRPC_MAX_SIDE ||
        capacityHeight > WRPC_MAX_SIDE || int64_t{capacityWidth} * capacityHeight > WRPC_MAX_AREA)
        return WRPC_ERR_CAPACITY;
    const MapLayout layout = layoutOfCapacity(capacityWidth, capacityHeight);
    const int64_t mapBytes = layout.totalBytes();
    if (mapBytes < 0 || mapBytes > kMaxMapBytes) return WRPC_ERR_CAPACITY;

    void* handleMemory = std::malloc(sizeof(WRPCHandle));
    if (handleMemory == nullptr) return WRPC_ERR_HEAP;
    // Zeroed: a span or entry read before any build reads zeros, never garbage.
    void* memory = std::calloc(static_cast<std::size_t>(mapBytes), 1);
    if (memory == nullptr) {
        std::free(handleMemory);
        return WRPC_ERR_HEAP;
    }
    const int64_t footprintBytes = footprintBytesOf(layout);
    if (footprintBytes > static_cast<int64_t>(SIZE_MAX / 2)) {
        std::free(memory);
        std::free(handleMemory);
        return WRPC_ERR_CAPACITY;
    }
    void* footprintMemory = std::calloc(static_cast<std::size_t>(footprintBytes), 1);
    if (footprintMemory == nullptr) {
        std::free(memory);
        std::free(handleMemory);
        return WRPC_ERR_HEAP;
    }
    WRPCHandle* handle = new (handleMemory) WRPCHandle();
    handle->capacityWidth = capacityWidth;
    handle->capacityHeight = capacityHeight;
    handle->memory = memory;
    handle->maps = placeMaps(static_cast<char*>(memory), layout);
    handle->footprintMemory = footprintMemory;
    handle->footprints = placeFootprints(static_cast<char*>(footprintMemory), layout);
    *handleOut = handle;
    return WRPC_OK;
}

void destroyHandle(WRPCHandle* handle) {
    if (handle == nullptr) return;
    std::free(handle->memory);
    std::free(handle->footprintMemory);
    handle->~WRPCHandle();
    std::free(handle);
}

}  // namespace wrp::camera
