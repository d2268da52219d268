#pragma once

#include <cstddef>

namespace ombrix::core {

// Readies a large buffer that is about to be written from start to end (a
// text of many megabytes built in place): asks for huge pages and maps all
// of its pages in one call, instead of one page fault per 4 KiB as the
// writing first touches them. Buffers under a megabyte are left alone.
// Only a hint: where the system refuses, the buffer works as before. The
// contents are unchanged.
void prepare_large_buffer(char* data, size_t size);

}  // namespace ombrix::core
