// The process heap behind the handle and its memory blocks. A thin layer of
// its own so that the platform's allocator is named in one place.
#pragma once

#include <cstddef>

namespace wrp {

void* heapAllocate(std::size_t bytes);  // null when the heap refuses
void heapRelease(void* pointer);        // accepts null

}  // namespace wrp
