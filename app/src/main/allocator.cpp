#include "main/allocator.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ombrix::app {

namespace {

constexpr size_t kHeapGrowthStep = size_t{64} << 20;
// The part of the heap set up at once: what start-up and the first frames
// of a large vault allocate on the interface thread.
constexpr size_t kHugePageHeap = size_t{256} << 20;
// Below the mmap threshold, so the blocks come from the heap.
constexpr size_t kProbeBlock = size_t{96} << 10;
constexpr int kMaxProbes = 4096;

// On this kind of machine every first touch of a fresh 4 KiB page costs
// tens of microseconds, more than the work most small allocations do, and
// start-up touches tens of megabytes. Huge pages cost a fraction of that per
// byte. The heap is grown once by `kHugePageHeap` (address space only: pages
// are still mapped as they are touched) and that range is asked to use huge
// pages. Only a hint: where the system refuses, the heap works as before.
void grow_heap_on_huge_pages() {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    mallopt(M_TOP_PAD, static_cast<int>(kHugePageHeap));
    const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
    std::vector<void*> probes;
    probes.reserve(kMaxProbes);
    uintptr_t first = 0;
    while (probes.size() < kMaxProbes) {
        void* block = std::malloc(kProbeBlock);
        if (!block) break;
        probes.push_back(block);
        if (first == 0) first = reinterpret_cast<uintptr_t>(block);
        if (reinterpret_cast<uintptr_t>(::sbrk(0)) != before) break;
    }
    const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
    for (void* block : probes) std::free(block);
    mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowthStep));
    if (first == 0 || end <= first) return;
    const uintptr_t start = (first + page - 1) / page * page;
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

void configure_allocator() {
    // The freed top of the heap stays: giving it back and growing again
    // would map fresh small pages.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHugePageHeap));
    grow_heap_on_huge_pages();
}

}  // namespace ombrix::app
