#include "main/allocator.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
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
// How much of the heap above its top is kept ready, and in what steps.
constexpr size_t kReadyAhead = size_t{8} << 20;
constexpr size_t kReadyStep = size_t{2} << 20;
// How often the heap's top is looked at: soon after it moved, less often
// the longer it stays.
constexpr long kLookSoonMs = 20;
constexpr long kLookLateMs = 1000;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// On this kind of machine every first touch of a fresh 4 KiB page costs
// tens of microseconds, more than the work most small allocations do, and
// start-up touches tens of megabytes. Huge pages cost a fraction of that per
// byte. The heap is grown once by `kHugePageHeap` (address space only: pages
// are still mapped as they are touched) and that range is asked to use huge
// pages. Only a hint: where the system refuses, the heap works as before.
// Returns the range asked to use huge pages, empty when none.
std::pair<uintptr_t, uintptr_t> grow_heap_on_huge_pages() {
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
    if (first == 0 || end <= first) return {};
    const uintptr_t start = (first + page - 1) / page * page;
    if (end <= start ||
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) {
        return {};
    }
    return {start, end};
}

void sleep_ms(long ms) {
    timespec t{.tv_sec = ms / 1000, .tv_nsec = (ms % 1000) * 1'000'000};
    ::nanosleep(&t, nullptr);
}

// Still, a huge page's first touch costs milliseconds here (2 MiB zeroed),
// and a growing heap touches one every few megabytes: a frame that happens
// to take it, or that doubles a large buffer, stalls for it. So a thread of
// its own maps the huge pages just above the heap's top before the
// interface thread gets there. It changes no byte (MADV_POPULATE_WRITE only
// maps the pages) and takes the heap's lock only to read where its top is,
// so it cannot race with the heap's owner; it touches no object of the
// program, so it may run on while the process exits. Between three
// quarters of `kReadyAhead` and all of it is ready at a time: resident
// memory the heap has not used yet, enough for a frame that doubles the
// few buffers of a long answer at once. Where the system refuses, the
// thread ends and the heap works as before.
void keep_heap_ready_ahead(uintptr_t start, uintptr_t end) {
    std::thread([start, end] {
        uintptr_t ready_to = start;
        uintptr_t last_top = 0;
        long wait = kLookSoonMs;
        while (ready_to < end) {
            // The main arena's top chunk runs up to the break.
            const auto brk = reinterpret_cast<uintptr_t>(::sbrk(0));
            const uintptr_t top = brk - mallinfo2().keepcost;
            if (top >= start && ready_to < top + kReadyAhead / 4 * 3) {
                // Huge page by huge page, from the one the top is in (the
                // range's ends are page boundaries).
                const uintptr_t to = std::min(end, (top + kReadyAhead) / kReadyStep * kReadyStep);
                uintptr_t at = std::max(ready_to, top / kReadyStep * kReadyStep);
                for (; at < to; at += kReadyStep) {
                    const size_t len = std::min(kReadyStep, to - at);
                    if (::madvise(reinterpret_cast<void*>(at), len, MADV_POPULATE_WRITE) != 0) {
                        return;
                    }
                }
                ready_to = std::max(ready_to, to);
            }
            wait = top != last_top ? kLookSoonMs : std::min(wait * 2, kLookLateMs);
            last_top = top;
            sleep_ms(wait);
        }
    }).detach();
}

}  // namespace

void configure_allocator() {
    // The freed top of the heap stays: giving it back and growing again
    // would map fresh small pages.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHugePageHeap));
    // Large blocks (a long answer's text) come from this heap as well: the
    // allocator maps a block of its own only when the top cannot hold it,
    // and the top is padded by `kHeapGrowthStep`.
    const auto [start, end] = grow_heap_on_huge_pages();
    if (start < end) keep_heap_ready_ahead(start, end);
}

}  // namespace ombrix::app
