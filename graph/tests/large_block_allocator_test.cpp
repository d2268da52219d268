/*
 * Checks that stored values survive when a container's memory grows past the size at which blocks
 * are mapped directly, for a vector using LargeBlockAllocator and for FlatIdTable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ombrix/graph/flat_id_table.hpp"
#include "ombrix/graph/large_block_allocator.hpp"

namespace large_block_allocator_test {

using ombrix::graph::FlatIdTable;
using ombrix::graph::LargeBlockAllocator;

TEST(LargeBlockAllocatorTest, VectorKeepsItsValuesAcrossTheDirectMappingThreshold) {
    // Grows from heap blocks into mapped ones and is copied between them.
    std::vector<uint64_t, LargeBlockAllocator<uint64_t>> values;
    // Ends at 600,000 values of 8 bytes, 4.8 MB.
    for (uint64_t i = 0; i < 600'000; ++i) values.push_back(i * 7);
    for (uint64_t i = 0; i < values.size(); i += 997) ASSERT_EQ(values[i], i * 7);
    auto copy = values;
    // Clearing alone keeps the capacity; the copy must not depend on this storage.
    values.clear();
    values.shrink_to_fit();
    EXPECT_EQ(copy.size(), 600'000u);
    EXPECT_EQ(copy.back(), 599'999u * 7);
}

TEST(FlatIdTableTest, ReserveKeepsEntriesAndLaterInsertsFindable) {
    // Accepts every candidate, so the keys themselves must differ.
    auto unique = [](uint32_t) { return true; };
    FlatIdTable table;
    for (uint32_t i = 0; i < 1000; ++i) table.find_or_insert(uint64_t{i} * 31, unique, i);
    table.reserve(200'000);  // large enough to be mapped directly
    for (uint32_t i = 1000; i < 150'000; ++i) table.find_or_insert(uint64_t{i} * 31, unique, i);
    EXPECT_EQ(table.size(), 150'000u);
    for (uint32_t i = 0; i < 150'000; i += 101) ASSERT_EQ(table.find(uint64_t{i} * 31, unique), i);
    // 7 is no multiple of 31, so it was never inserted.
    EXPECT_FALSE(table.find(7, unique).has_value());
    // Key 155 already holds 5; the new value 99 is dropped.
    auto [value, inserted] = table.find_or_insert(31 * 5, unique, 99);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(value, 5u);
}
}  // namespace large_block_allocator_test
