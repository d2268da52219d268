// Memory a large piece of work freed goes back to the system.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/core/release_memory.hpp"

namespace ombrix::core::release_memory_test {
namespace {

// The resident set size of this process in KiB, from /proc.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(ReleaseMemory, FreedSmallBlocksLeaveTheResidentSize) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library's allocator keeps freed memory";
#endif
    // 128 MiB in blocks too small for their own mappings, touched, then all
    // freed but the last, which keeps the allocator from giving the space
    // back by itself.
    constexpr size_t kBlock = 4096;
    constexpr size_t kBlocks = (size_t{128} << 20) / kBlock;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(kBlocks);
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::make_unique<char[]>(kBlock));
        blocks.back()[0] = 1;
        blocks.back()[kBlock - 1] = 1;
    }
    std::unique_ptr<char[]> last = std::move(blocks.back());
    blocks.pop_back();
    blocks.clear();
    blocks.shrink_to_fit();
    const long held = resident_kib();
    release_free_memory();
    const long released = resident_kib();
    ASSERT_GT(held, 0);
    EXPECT_LT(released, held - 64 * 1024) << "held " << held << " KiB, then " << released;
}

}  // namespace
}  // namespace ombrix::core::release_memory_test
