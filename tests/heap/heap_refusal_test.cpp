// Creation when the heap refuses, and the library's use of the heap: every
// refused allocation yields its status and leaves nothing held, and only
// creation allocates.
#include <gtest/gtest.h>

#include "counting_heap.h"
#include "frames.h"
#include "support.h"

using wrp_test::heapCounters;
using wrp_test::resetHeap;

namespace {

WRPManager* const kUntouched = reinterpret_cast<WRPManager*>(0x5a5a);

}  // namespace

// Refuses the first, second, ... allocation of a creation until one
// succeeds: the handle's own allocation yields -21, a memory block's -1.
TEST(HeapRefusal, EveryRefusedAllocationHoldsNothing) {
    for (const WRPCreateParam param : {WRPCreateParam{0, 0}, WRPCreateParam{64, 48}}) {
        int64_t refusedAllocations = 0;
        for (int64_t refuse = 1;; ++refuse) {
            resetHeap(refuse);
            WRPManager* handle = kUntouched;
            const int32_t status = WRP_CreateHandle(&param, &handle);
            if (heapCounters().refusals == 0) {  // the creation needed fewer allocations
                ASSERT_EQ(status, WRP_OK);
                WRP_DestroyHandle(handle);
                EXPECT_EQ(heapCounters().live(), 0);
                break;
            }
            ++refusedAllocations;
            EXPECT_EQ(status, refuse == 1 ? WRP_ERR_NULL : WRP_ERR_HEAP)
                << param.width << " x " << param.height << ", allocation " << refuse << " refused";
            EXPECT_EQ(handle, kUntouched) << "handleOut written on failure";
            EXPECT_EQ(heapCounters().live(), 0) << "allocation " << refuse << " refused";
        }
        // The handle, block 0 and block 1.
        EXPECT_EQ(refusedAllocations, 3);
    }
}

TEST(HeapRefusal, RefusedCapacitiesHoldNothing) {
    for (const WRPCreateParam param :
         {WRPCreateParam{16384, 16384}, WRPCreateParam{2147483647, 2}, WRPCreateParam{-1, 5}}) {
        resetHeap();
        WRPManager* handle = kUntouched;
        EXPECT_EQ(WRP_CreateHandle(&param, &handle), WRP_ERR_CAPACITY);
        EXPECT_EQ(handle, kUntouched);
        EXPECT_EQ(heapCounters().live(), 0) << param.width << " x " << param.height;
    }
}

TEST(HeapRefusal, CreateDestroyCyclesHoldNothing) {
    resetHeap();
    for (int32_t cycle = 0; cycle < 200; ++cycle) {
        const WRPCreateParam param{cycle % 37, (cycle * 7) % 53};
        WRPManager* handle = nullptr;
        ASSERT_EQ(WRP_CreateHandle(&param, &handle), WRP_OK);
        ASSERT_EQ(WRP_DestroyHandle(handle), WRP_OK);
        ASSERT_EQ(heapCounters().live(), 0) << "cycle " << cycle;
    }
    EXPECT_EQ(heapCounters().allocations, 600);
}

// Initialisations, refused ones included, and frame corrections take
// nothing from the heap, in every mode and both layouts.
TEST(HeapRefusal, OnlyCreationAllocates) {
    resetHeap();
    {
        wrp_test::Handle h(64, 48);
        ASSERT_EQ(h.createStatus(), WRP_OK);
        const int64_t afterCreation = heapCounters().allocations;
        for (int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_SEMI_PLANAR}) {
            wrp_test::Frame src(format, 97, 71), dst(format, 64, 48);
            WRPCorrectionInfo info = wrp_test::defaultInfo(97, 71, 64, 48, format);
            info.src = src.image;
            for (int32_t mode = -1; mode <= WRP_MODE_COUNT; ++mode) {
                const int32_t status = h.init(mode, info);
                if (status != WRP_OK) continue;
                wrp_test::StdoutCapture quiet;
                EXPECT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst.image), WRP_OK);
            }
            WRPCorrectionInfo tooLarge = info;
            tooLarge.dst.width = 65;
            EXPECT_EQ(h.init(0, tooLarge), WRP_ERR_OUTPUT_EXCEEDS_CAPACITY);
        }
        EXPECT_EQ(heapCounters().allocations, afterCreation);
    }
    EXPECT_EQ(heapCounters().live(), 0);
}
