/*
 * Asks the kernel to back a buffer of at least 1 MiB with huge pages and, where supported, to
 * fault them in early. Both are hints, so failures are ignored.
 */
#include "ombrix/core/large_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ombrix::core {

void prepare_large_buffer(char* data, size_t size) {
    constexpr size_t kMinimum = size_t{1} << 20;
    if (data == nullptr || size < kMinimum) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Only whole pages inside the buffer may be advised.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    // With 4096-byte pages, a start of 5000 rounds up to 8192, while the end rounds down.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
    if (end <= start) return;
    void* first = reinterpret_cast<void*>(start);
    const size_t length = end - start;
    ::madvise(first, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(first, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace ombrix::core
