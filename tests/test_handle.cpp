// Handle lifecycle: creation, the memory table, the size rule, destruction.
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

using wrp_test::Handle;

TEST(Handle, NullPointersAreRefused) {
    // This made-up address is only compared, never followed. It would change if a failed creation
    // stored anything, even null.
    WRPManager* handle = reinterpret_cast<WRPManager*>(0x1);
    const WRPCreateParam param{16, 16};
    EXPECT_EQ(WRP_CreateHandle(nullptr, &handle), WRP_ERR_NULL);
    EXPECT_EQ(WRP_CreateHandle(&param, nullptr), WRP_ERR_NULL);
    EXPECT_EQ(handle, reinterpret_cast<WRPManager*>(0x1)) << "handleOut written on failure";

    // A working handle and valid structures leave exactly one argument null in each of the calls
    // on this handle, so the status can be put down to that argument.
    Handle h(16, 16);
    const WRPCorrectionInfo info = wrp_test::defaultInfo(16, 16, 16, 16);
    WRPImage image = info.src;
    EXPECT_EQ(WRP_InitialCorrectionInfo(nullptr, 0, &info), WRP_ERR_NULL);
    EXPECT_EQ(WRP_InitialCorrectionInfo(h.get(), 0, nullptr), WRP_ERR_NULL);
    EXPECT_EQ(WRP_ProcessCorrection(nullptr, nullptr, &image, &image), WRP_ERR_NULL);
    EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, nullptr, &image), WRP_ERR_NULL);
    EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &image, nullptr), WRP_ERR_NULL);
}

TEST(Handle, DestroyingNullIsAccepted) { EXPECT_EQ(WRP_DestroyHandle(nullptr), WRP_OK); }

TEST(Handle, MemoryTableAndMapPlacement) {
    // 100 x 10 entries = 4000 bytes, rounded up to M = 4096.
    Handle h(100, 10);
    ASSERT_EQ(h.createStatus(), WRP_OK);
    const WRPManager& m = *h.get();
    const auto base = reinterpret_cast<uintptr_t>(m.blocks[0].base);
    // The block holds 256 bytes for the context, then two maps of M bytes each: 8448 in total.
    EXPECT_EQ(m.blocks[0].size, 2 * 4096 + 256);
    EXPECT_EQ(m.blocks[0].alignment, 128);
    EXPECT_EQ(base % 128, 0u);
    // The second block is empty but still gets an aligned base, because placing the context checks
    // the table entries of both blocks.
    EXPECT_EQ(m.blocks[1].size, 0);
    EXPECT_EQ(m.blocks[1].alignment, 128);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.blocks[1].base) % 128, 0u);
    // The context sits at the very start of block 0, the luma map 256 bytes after it and the
    // chroma map another M bytes on.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.context), base);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.context().lumaMap), base + 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.context().chromaMap), base + 256 + 4096);
    EXPECT_EQ(h.context().capacityWidth, 100);
    EXPECT_EQ(h.context().capacityHeight, 10);
    // The source and output sizes stay zero until the first initialisation; only the capacity is
    // known at creation.
    EXPECT_EQ(h.context().srcWidth, 0);
    EXPECT_EQ(h.context().dstWidth, 0);
}

TEST(Handle, SizeRule) {
    // The largest capacity has W*H <= 268,435,264 entries; block 0 then stays
    // at or below 2,147,482,623 bytes. Checked without allocating gigabytes.
    EXPECT_EQ(wrp::mapBytesForCapacity(16383, 16384) * 2 + wrp::kMapsOffset, 2147352832);
    EXPECT_LE(wrp::mapBytesForCapacity(16383, 16384) * 2 + wrp::kMapsOffset, wrp::kMaxBlock0Size);
    // This is the exact limit. 268435264 entries take 1073741056 bytes, already a multiple of 128,
    // for a total of 2147482368. One more entry rounds each map up by 128 bytes and the total
    // becomes 2147482624, one byte over the maximum.
    EXPECT_LE(wrp::mapBytesForCapacity(268435264, 1) * 2 + wrp::kMapsOffset, wrp::kMaxBlock0Size);
    EXPECT_GT(wrp::mapBytesForCapacity(268435265, 1) * 2 + wrp::kMapsOffset, wrp::kMaxBlock0Size);

    const struct {
        int32_t width, height, status;
    } refused[] = {
        {16384, 16384, WRP_ERR_CAPACITY},
        {268435265, 1, WRP_ERR_CAPACITY},
        {2147483647, 2147483647, WRP_ERR_CAPACITY},  // no overflow on the way
        {-1, 16, WRP_ERR_CAPACITY},                  // a negative capacity is refused
        {16, -1, WRP_ERR_CAPACITY},
    };
    for (const auto& c : refused) {
        // Starting from null lets the last check see that a refused creation leaves the output
        // pointer alone.
        WRPManager* handle = nullptr;
        const WRPCreateParam param{c.width, c.height};
        EXPECT_EQ(WRP_CreateHandle(&param, &handle), c.status) << c.width << " x " << c.height;
        EXPECT_EQ(handle, nullptr);
    }
}

TEST(Handle, ZeroCapacityHoldsOnlyTheContext) {
    // One zero side is enough: 0 x 5000 has no entries, just like 0 x 0.
    for (const WRPCreateParam param : {WRPCreateParam{0, 0}, WRPCreateParam{0, 5000}}) {
        Handle h(param.width, param.height);
        ASSERT_EQ(h.createStatus(), WRP_OK);
        EXPECT_EQ(h.get()->blocks[0].size, 256);
        // With M = 0 both maps begin right behind the context, so their pointers coincide.
        EXPECT_EQ(h.context().lumaMap, h.context().chromaMap);
    }
}

TEST(Handle, ReinitialisationReplacesGeometry) {
    Handle h(64, 64);
    ASSERT_EQ(h.init(0, wrp_test::defaultInfo(100, 80, 64, 16)), WRP_OK);
    // The second call changes mode, sizes and format together, so a value left over from the first
    // one would show in the checks below.
    ASSERT_EQ(h.init(3, wrp_test::defaultInfo(90, 70, 32, 32, WRP_FORMAT_SEMI_PLANAR)), WRP_OK);
    EXPECT_EQ(h.context().srcWidth, 90);
    EXPECT_EQ(h.context().dstWidth, 32);
    EXPECT_EQ(h.context().layout, wrp::ChromaLayout::SemiPlanar);
}

TEST(Handle, HeapPointerSitsJustBeforeEachBase) {
    Handle h(33, 7);
    for (const WRPMemBlock& block : h.get()->blocks) {
        void* heapPointer;
        // The 8 bytes in front of an aligned base store the pointer the heap returned. Anything
        // that moves the base must keep this slot filled.
        std::memcpy(&heapPointer, static_cast<char*>(block.base) - 8, sizeof heapPointer);
        const auto distance = reinterpret_cast<uintptr_t>(block.base) - reinterpret_cast<uintptr_t>(heapPointer);
        EXPECT_GE(distance, 8u);
        // The distance is the 8-byte slot plus at most 127 bytes of alignment, so it stays below
        // 136.
        EXPECT_LT(distance, 8u + 128u);
    }
}

// Creation fills the memory table itself, so codes -3 to -7 only show when a
// table is spoiled by hand; the checks run block by block in a fixed order.
TEST(Handle, ContextPlacementChecksTheTableInOrder) {
    // Each row of 1024 bytes is a multiple of 128, so aligning the array aligns the second row as
    // well.
    alignas(128) static uint8_t storage[2][1024];
    void* aligned0 = storage[0];
    void* aligned1 = storage[1];
    void* misaligned = storage[1] + 8;
    // 4 x 4 entries are 64 bytes, rounded up to 128. Block 0 therefore needs 256 + 2 * 128 = 512
    // bytes; 384 would hold the context and only one map.
    const WRPCreateParam param{4, 4};  // M = 128
    const struct {
        const char* name;
        WRPMemBlock block0, block1;
        // The required size is passed separately from the table, so the size rule can be tried
        // with 2147482624, one above the maximum, while the blocks themselves stay small.
        int64_t block0Size;
        int32_t status;
    } cases[] = {
        {"fits", {aligned0, 512, 128}, {aligned1, 0, 128}, 512, WRP_OK},
        {"alignment", {aligned0, 512, 64}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_ALIGNMENT},
        {"size granule", {aligned0, 500, 128}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_SIZE_GRANULE},
        {"no base", {nullptr, 512, 128}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_NO_BASE},
        {"misaligned", {aligned0, 512, 128}, {misaligned, 0, 128}, 512, WRP_ERR_BLOCK_MISALIGNED},
        {"block 0 checked before block 1", {nullptr, 512, 128}, {aligned1, 0, 64}, 512, WRP_ERR_BLOCK_NO_BASE},
        {"alignment before size", {aligned0, 500, 64}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_ALIGNMENT},
        {"too small for the context", {aligned0, 128, 128}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_TOO_SMALL},
        {"too small for the maps", {aligned0, 384, 128}, {aligned1, 0, 128}, 512, WRP_ERR_BLOCK_TOO_SMALL},
        {"block 1 negative", {aligned0, 512, 128}, {aligned1, -128, 128}, 512, WRP_ERR_BLOCK_TOO_SMALL},
        {"size rule", {aligned0, 512, 128}, {aligned1, 0, 128}, 2147482624, WRP_ERR_CAPACITY},
    };
    for (const auto& c : cases) {
        // A new manager per case keeps a context placed by an earlier row from hiding a refusal
        // that should leave it null.
        WRPManager manager;
        manager.blocks[0] = c.block0;
        manager.blocks[1] = c.block1;
        EXPECT_EQ(wrp::placeContext(manager, param, 128, c.block0Size), c.status) << c.name;
        EXPECT_EQ(manager.context != nullptr, c.status == WRP_OK) << c.name;
        manager.blocks[0] = manager.blocks[1] = WRPMemBlock{};  // storage is not the heap's
    }
}
