#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace platform {

// An allocator for large arrays that are filled as soon as they are taken (a log's decoded
// values): from 2 MiB on, the memory comes from the system marked for huge pages (where the
// system allows them), so that filling tens of MiB costs a page fault every 2 MiB instead of
// every 4 KiB; on a virtual machine those faults cost more than the filling itself. Smaller
// requests go to the ordinary heap.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kLargeBytes = std::size_t{2} << 20;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeBytes) return std::allocator<T>{}.allocate(n);
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without huge pages the memory is as good
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeBytes)
            std::allocator<T>{}.deallocate(p, n);
        else
            munmap(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform
