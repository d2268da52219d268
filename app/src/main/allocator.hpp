#pragma once

namespace ombrix::app {

// Start-up reads every note of the vault into memory, a few kilobytes at a
// time on several threads. Growing the heap in large steps instead of page
// by page saves thousands of system calls; called once at process start.
void configure_allocator();

}  // namespace ombrix::app
