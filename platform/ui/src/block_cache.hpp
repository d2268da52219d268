#pragma once

// Memory for the objects a frame builds and drops by the hundred (elements
// and their input handlers). Freed blocks wait on a per-thread list by size
// and serve the next request of that size, so a steady frame takes nothing
// from the general heap.

#include <cstddef>

namespace ombrix::ui::detail {

// A block of at least `size` bytes aligned like `::operator new`.
void* take_block(std::size_t size);
// Returns a block from `take_block(size)` with the same `size`.
void give_block(void* block, std::size_t size) noexcept;

// A standard allocator over the blocks, for `std::allocate_shared` of
// per-frame state.
template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(take_block(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { give_block(p, n * sizeof(T)); }
    template <typename U>
    friend bool operator==(const BlockAllocator&, const BlockAllocator<U>&) {
        return true;
    }
};

}  // namespace ombrix::ui::detail
