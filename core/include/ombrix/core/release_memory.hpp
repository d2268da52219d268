#pragma once

namespace ombrix::core {

// Hands the memory the allocator keeps free back to the system, so that
// what a large piece of work allocated and freed (a vault left for another,
// an index built and handed over) leaves the resident size as it was. Takes
// a few milliseconds over a large heap: call it off the interface thread
// once the big frees are done. Does nothing where the allocator cannot.
void release_free_memory();

}  // namespace ombrix::core
