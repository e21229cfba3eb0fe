// A heap for tests that counts the library's allocations and releases and
// refuses one chosen allocation. It replaces src/interface/heap.cpp at link
// time; the shipped library keeps the plain process heap.
#pragma once

#include <cstdint>

namespace wrp_test {

struct HeapCounters {
    int64_t allocations = 0;  // granted
    int64_t releases = 0;     // of non-null pointers
    int64_t refusals = 0;
    int64_t live() const { return allocations - releases; }
};

// Counters since the last reset; refuses the allocation numbered
// `refuseAllocation` (1 = the first after the reset, 0 = none).
void resetHeap(int64_t refuseAllocation = 0);
HeapCounters heapCounters();

}  // namespace wrp_test
