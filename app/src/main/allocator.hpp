#pragma once

namespace ombrix::app {

// Start-up reads every note of the vault into memory, a few kilobytes at a
// time on several threads, and builds the first frame from many small
// allocations. Growing the heap in large steps instead of page by page saves
// thousands of system calls, and backing its first part with huge pages
// saves a page fault per 4 KiB touched; a thread of its own maps those huge
// pages a few megabytes ahead of the heap's use, so that the interface
// thread rarely waits for one. Called once at process start.
void configure_allocator();

}  // namespace ombrix::app
