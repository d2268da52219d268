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

}  // namespace ombrix::ui::detail
