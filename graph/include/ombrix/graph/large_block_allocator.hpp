#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace ombrix::graph {

// An allocator for the graph's big flat arrays (edge slots, hash tables).
// Blocks of a megabyte or more are mapped directly, asked for huge pages and
// filled in one call, instead of taking one page fault per 4 KiB page as the
// arrays are first written; smaller blocks come from the usual heap.
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;

    static constexpr size_t kDirectBytes = size_t{1} << 20;
    static constexpr size_t kHugePage = size_t{2} << 20;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        const size_t bytes = count * sizeof(T);
        if (bytes < kDirectBytes) return std::allocator<T>{}.allocate(count);
        const size_t length = mapped_length(bytes);
        void* block =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        // Both are hints: without huge pages or the populate call the block
        // still works, page by page.
        ::madvise(block, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        ::madvise(block, length, MADV_POPULATE_WRITE);
#endif
        return static_cast<T*>(block);
    }

    void deallocate(T* block, size_t count) noexcept {
        const size_t bytes = count * sizeof(T);
        if (bytes < kDirectBytes) {
            std::allocator<T>{}.deallocate(block, count);
            return;
        }
        ::munmap(block, mapped_length(bytes));
    }

    template <typename U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
        return true;
    }

private:
    static size_t mapped_length(size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

}  // namespace ombrix::graph
