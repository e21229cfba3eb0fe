/*
 * Creates, initialises and destroys handles. createHandle sizes block 0 from the capacity,
 * allocates both blocks and has placeContext lay the context and maps into it. initialiseHandle
 * later works on a copy of that context and writes it back last. Once the handle's own memory
 * exists, each failure in createHandle leaves through destroyHandle, which copes with blocks that
 * have no base yet.
 */
#include "handle.h"

#include <cstring>
#include <new>

#include "correct.h"
#include "heap.h"
#include "maps/dispatch.h"

WRPManager::~WRPManager() {
    for (WRPMemBlock& block : blocks) {
        if (block.base != nullptr) {
            void* heapPointer;
            // The base is not the address the heap returned; that one was stored just before it by
            // allocateBlock and has to be read back for the release.
            std::memcpy(&heapPointer, static_cast<char*>(block.base) - sizeof heapPointer,
                        sizeof heapPointer);
            wrp::heapRelease(heapPointer);
        }
        block = WRPMemBlock{};
    }
    context = nullptr;  // it lived in block 0
}

namespace wrp {

namespace {

// Takes size + alignment + 8 bytes and carves an aligned base out of them,
// with the heap pointer stored in the 8 bytes just before the base.
bool allocateBlock(WRPMemBlock& block) {
    // Rounding up moves the base by at most alignment - 1 bytes, so `size` bytes still fit behind
    // it. An empty block requests 136 bytes and so gets a real base, which checkBlock demands.
    const std::size_t request =
        static_cast<std::size_t>(block.size) + static_cast<std::size_t>(block.alignment) + 8;
    void* heapPointer = heapAllocate(request);
    if (heapPointer == nullptr) return false;
    const uintptr_t alignment = static_cast<uintptr_t>(block.alignment);
    const uintptr_t first = reinterpret_cast<uintptr_t>(heapPointer) + 8;
    // With a heap pointer of 1000, first is 1008 and base (1008 + 127) / 128 * 128 = 1024; the
    // pointer is then stored at 1016. Starting from first keeps those 8 bytes inside the
    // allocation.
    const uintptr_t base = (first + alignment - 1) / alignment * alignment;
    std::memcpy(reinterpret_cast<void*>(base - 8), &heapPointer, sizeof heapPointer);
    block.base = reinterpret_cast<void*>(base);
    return true;
}

// A size of 0 passes, as block 1 needs.
int32_t checkBlock(const WRPMemBlock& block) {
    if (block.alignment != kBlockAlignment) return WRP_ERR_BLOCK_ALIGNMENT;
    if (block.size % kBlockAlignment != 0) return WRP_ERR_BLOCK_SIZE_GRANULE;
    if (block.base == nullptr) return WRP_ERR_BLOCK_NO_BASE;
    if (reinterpret_cast<uintptr_t>(block.base) % kBlockAlignment != 0) return WRP_ERR_BLOCK_MISALIGNED;
    return WRP_OK;
}

}  // namespace

int32_t placeContext(WRPManager& handle, const WRPCreateParam& param, int64_t mapBytes, int64_t block0Size) {
    for (const WRPMemBlock& block : handle.blocks) {
        const int32_t status = checkBlock(block);
        if (status != WRP_OK) return status;
    }
    WRPMemBlock& block0 = handle.blocks[0];
    // Checked before the context is constructed, which would otherwise write past the block.
    if (block0.size < static_cast<int32_t>(sizeof(CorrectionContext))) return WRP_ERR_BLOCK_TOO_SMALL;

    auto* ctx = new (block0.base) CorrectionContext{};
    ctx->capacityWidth = param.width;
    ctx->capacityHeight = param.height;
    ctx->lumaMap = reinterpret_cast<int32_t*>(static_cast<char*>(block0.base) + kMapsOffset);
    // mapBytes is a multiple of 128 and the luma map starts at 256, so both maps are 128-byte
    // aligned.
    ctx->chromaMap = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(ctx->lumaMap) + mapBytes);

    if (block0Size > kMaxBlock0Size) return WRP_ERR_CAPACITY;
    if (block0Size > block0.size || handle.blocks[1].size < 0) return WRP_ERR_BLOCK_TOO_SMALL;
    // Set only after the last check, so a refused table leaves the context null.
    handle.context = ctx;
    return WRP_OK;
}

int64_t mapBytesForCapacity(int32_t width, int32_t height) {
    // Four bytes per entry: 10 x 10 entries take 400 bytes, rounded up to 512. A zero capacity
    // gives 0.
    return (static_cast<int64_t>(width) * height * 4 + 127) / 128 * 128;
}

int32_t createHandle(const WRPCreateParam& param, WRPManager** handleOut) {
    // A negative capacity would make the block size negative.
    if (param.width < 0 || param.height < 0) return WRP_ERR_CAPACITY;

    void* memory = heapAllocate(sizeof(WRPManager));
    if (memory == nullptr) return WRP_ERR_NULL;
    WRPManager* handle = new (memory) WRPManager();

    // Past this many entries the size rule fails anyway; the cap keeps the
    // byte count clear of int64 overflow.
    const int64_t entries = static_cast<int64_t>(param.width) * param.height;
    const int64_t mapBytes =
        entries > kMaxBlock0Size ? kMaxBlock0Size : mapBytesForCapacity(param.width, param.height);
    // For 640 x 480 each map takes 1228800 bytes and the block 2457856. The limit tested next also
    // keeps the size within int32_t for the table.
    const int64_t block0Size = 2 * mapBytes + kMapsOffset;
    if (block0Size > kMaxBlock0Size) {
        destroyHandle(handle);
        return WRP_ERR_CAPACITY;
    }

    handle->blocks[0] = WRPMemBlock{nullptr, static_cast<int32_t>(block0Size), kBlockAlignment};
    handle->blocks[1] = WRPMemBlock{nullptr, 0, kBlockAlignment};
    for (WRPMemBlock& block : handle->blocks) {
        if (!allocateBlock(block)) {
            destroyHandle(handle);
            return WRP_ERR_HEAP;
        }
    }
    const int32_t status = placeContext(*handle, param, mapBytes, block0Size);
    if (status != WRP_OK) {
        destroyHandle(handle);
        return status;
    }
    // Everything after the context is zero too, the unused bytes before the
    // maps included: no path ever reads an uninitialised entry as an offset,
    // and no byte of the handle is left undefined.
    char* afterContext = static_cast<char*>(handle->blocks[0].base) + sizeof(CorrectionContext);
    std::memset(afterContext, 0, static_cast<std::size_t>(block0Size) - sizeof(CorrectionContext));
    *handleOut = handle;
    return WRP_OK;
}

void destroyHandle(WRPManager* handle) {
    if (handle == nullptr) return;
    // The handle was built by placement new in heap memory, so it is destroyed explicitly, and its
    // blocks released, before its own memory goes back.
    handle->~WRPManager();
    heapRelease(handle);
}

int32_t initialiseHandle(WRPManager& handle, int32_t mode, const WRPCorrectionInfo& info) {
    // Copies the record only: the map pointers still lead to the handle's own maps.
    CorrectionContext candidate = *handle.context;
    normaliseCorrectionInfo(candidate, mode, info);
    const ChromaLayout layout = chromaLayoutOfFormat(info.dst.format);
    const SimdLevel level = detectSimdLevel();
    const Status status = dispatchCorrection(mapGeometryOf(candidate), mode, layout, level);
    if (status != Status::Ok) return wrpStatusOf(status);
    // Must precede frameBytesOf, which counts chroma bytes by the layout and counts none for
    // ChromaLayout::None.
    candidate.layout = layout;
    candidate.copyLevel = level;
    const CacheSizes caches = detectCacheSizes();
    const int64_t frameBytes = frameBytesOf(candidate);
    // Planned after dispatchCorrection has succeeded, since the rows passed here point at the map
    // entries.
    candidate.lumaPlan = chooseCopyPlan(lumaRowsOf(candidate), caches, frameBytes);
    candidate.chromaPlan = chooseCopyPlan(chromaRowsOf(candidate), caches, frameBytes);
    *handle.context = candidate;
    return WRP_OK;
}

}  // namespace wrp
