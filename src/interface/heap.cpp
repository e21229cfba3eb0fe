/*
 * Wraps malloc and free, so returned memory is uninitialised until written.
 */
#include "heap.h"

#include <cstdlib>

namespace wrp {

void* heapAllocate(std::size_t bytes) { return std::malloc(bytes); }

void heapRelease(void* pointer) { std::free(pointer); }

}  // namespace wrp
