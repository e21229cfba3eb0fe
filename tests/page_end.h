// A buffer whose last byte sits flush against an inaccessible page: reading
// or writing one byte past it faults instead of passing unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace wrp_test {

// Maps enough whole pages for the data plus one more, makes that last page inaccessible, and
// places the data so that it ends where that page begins. The start is therefore page-aligned only
// when the size is a multiple of the page size, and data() is null when the mapping failed.
// Copying is deleted because the destructor releases the mapping, which must have one owner.
class PageEndBuffer {
public:
    explicit PageEndBuffer(size_t bytes) : bytes_(bytes) {
        const size_t page = pageSize();
        const size_t dataPages = (bytes + page - 1) / page;
        mapped_ = (dataPages + 1) * page;
#ifdef _WIN32
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, mapped_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        if (base_) VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
#else
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
        if (base_) mprotect(base_ + dataPages * page, page, PROT_NONE);
#endif
        // With 4096-byte pages, 5000 bytes take two data pages, and data_ starts at 8192 - 5000 =
        // 3192.
        if (base_) data_ = base_ + dataPages * page - bytes;
    }
    ~PageEndBuffer() {
#ifdef _WIN32
        // MEM_RELEASE needs the original base address and size 0, which is why base_ is kept
        // beside data_.
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_) munmap(base_, mapped_);
#endif
    }
    PageEndBuffer(const PageEndBuffer&) = delete;
    PageEndBuffer& operator=(const PageEndBuffer&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return bytes_; }

private:
    static size_t pageSize() {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

    size_t bytes_;
    size_t mapped_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

}  // namespace wrp_test
