#pragma once

namespace ombrix::app {

// Start-up reads every note of the vault into memory, a few kilobytes at a
// time on several threads, and builds the first frame from many small
// allocations. Growing the heap in large steps instead of page by page saves
// thousands of system calls, and backing its first part with huge pages
// saves a page fault per 4 KiB touched; called once at process start.
void configure_allocator();

}  // namespace ombrix::app
