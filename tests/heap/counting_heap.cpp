/*
 * Serves the library's heap calls from malloc and free, while both functions update file-level
 * counters that resetHeap clears before a measured run.
 */
#include "counting_heap.h"

#include <cstdlib>

#include "interface/heap.h"

namespace {

wrp_test::HeapCounters counters;
int64_t refuseAt = 0;
int64_t requests = 0;

}  // namespace

namespace wrp_test {

void resetHeap(int64_t refuseAllocation) {
    counters = HeapCounters{};
    refuseAt = refuseAllocation;
    requests = 0;
}

HeapCounters heapCounters() { return counters; }

}  // namespace wrp_test

namespace wrp {

void* heapAllocate(std::size_t bytes) {
    // Requests count from 1, refused ones included, so refuseAt 0 matches none and 2 refuses just
    // the second.
    if (++requests == refuseAt) {
        ++counters.refusals;
        return nullptr;
    }
    void* pointer = std::malloc(bytes);
    if (pointer != nullptr) ++counters.allocations;
    return pointer;
}

void heapRelease(void* pointer) {
    if (pointer != nullptr) ++counters.releases;
    std::free(pointer);
}

}  // namespace wrp
