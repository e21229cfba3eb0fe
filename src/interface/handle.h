// The handle: a two-entry memory table whose block 0 holds the context at
// byte 0 and the two maps from byte 256. Block 1 is empty and kept for the
// table's fixed shape.
#pragma once

#include <cstdint>

#include "context.h"

struct WRPMemBlock {
    void* base;         // aligned to `alignment`; the heap pointer sits in the 8 bytes before it
    int32_t size;       // usable bytes
    int32_t alignment;  // always 128
};

// Callers see only a pointer; nothing derives from it, so its destructor
// need not be virtual.
struct WRPManager final {
    WRPManager() = default;
    WRPManager(const WRPManager&) = delete;
    WRPManager& operator=(const WRPManager&) = delete;
    ~WRPManager();  // releases both blocks

    WRPMemBlock blocks[2] = {};
    wrp::CorrectionContext* context = nullptr;
};

namespace wrp {

constexpr int32_t kBlockAlignment = 128;
constexpr int64_t kMaxBlock0Size = 2147482623;  // 0x7FFFFBFF
constexpr int64_t kMapsOffset = 256;            // context, then room up to the maps

// Bytes of one map for a capacity of width x height entries, rounded up to
// a multiple of 128.
int64_t mapBytesForCapacity(int32_t width, int32_t height);

// Checks the memory table and places the context at the base of block 0,
// with the maps from byte 256. Returns the first failure found.
int32_t placeContext(WRPManager& handle, const WRPCreateParam& param, int64_t mapBytes, int64_t block0Size);

int32_t createHandle(const WRPCreateParam& param, WRPManager** handleOut);
void destroyHandle(WRPManager* handle);

// Normalises `info` into a copy of the context and commits it only when the
// maps were built; every refusal leaves the handle as it was.
int32_t initialiseHandle(WRPManager& handle, int32_t mode, const WRPCorrectionInfo& info);

}  // namespace wrp
