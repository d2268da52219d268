/*
 * Checks a list whose copies share their items until one copy changes. The tests compare item
 * addresses to see what is shared and values to see what a list holds, since values alone would
 * also match after a full copy. They also cover changes at chunk edges and use with the standard
 * range algorithms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>

#include "ombrix/canvas/cow_list.hpp"

namespace cow_list_test {

using ombrix::canvas::CowList;

namespace {

CowList<std::string> numbered(int count) {
    CowList<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(std::to_string(i));
    return list;
}

std::vector<std::string> items(const CowList<std::string>& list) {
    return {list.begin(), list.end()};
}

}  // namespace

TEST(CowListTest, CopiesShareItemsUntilOneIsEdited) {
    auto a = numbered(200);
    auto b = a;
    // Both lists are non-const, so this also shows that reading with [] does not split them.
    EXPECT_EQ(&a[150], &b[150]);
    b.edit(150) = "changed";
    EXPECT_EQ(a[150], "150");
    EXPECT_EQ(b[150], "changed");
    EXPECT_NE(a, b);
    // Items of other chunks stay shared, and so do the rest of this chunk's.
    EXPECT_EQ(&a[10], &b[10]);
    EXPECT_EQ(&a[151], &b[151]);
    // Gives b a separate item with the same text as a's, so the lists must be equal again without
    // sharing it.
    b.edit(150) = "150";
    EXPECT_EQ(a, b);
}

TEST(CowListTest, EditOfAnUnsharedItemChangesItInPlace) {
    auto a = numbered(3);
    const std::string* before = &a[1];
    a.edit(1) = "x";
    // A sole owner has nobody to protect, so edit() must not move the item to a new address.
    EXPECT_EQ(&a[1], before);
}

TEST(CowListTest, InsertAndEraseAcrossChunkBoundaries) {
    // Indexes on both sides of 64, plus the last item and the end. For 129 the erase leaves 129
    // items, so the insert appends; 130 skips the erase and the list grows to 131.
    struct Case {
        size_t index;
    } cases[] = {{0}, {63}, {64}, {65}, {129}, {130}};
    for (const auto& c : cases) {
        auto list = numbered(130);
        // Holds a share of every item during the changes, to prove that they do not reach another
        // copy.
        auto original = list;
        std::vector<std::string> expected = items(list);
        if (c.index < 130) {
            list.erase(c.index);
            expected.erase(expected.begin() + static_cast<long>(c.index));
            EXPECT_EQ(items(list), expected) << "erase " << c.index;
        }
        list.insert(c.index > list.size() ? list.size() : c.index, "new");
        expected.insert(expected.begin() + static_cast<long>(std::min(c.index, expected.size())),
                        "new");
        EXPECT_EQ(items(list), expected) << "insert " << c.index;
        EXPECT_EQ(list.size(), expected.size());
        EXPECT_EQ(items(original), items(numbered(130))) << "the copy is untouched";
    }
}

static_assert(std::random_access_iterator<CowList<std::string>::const_iterator>);
static_assert(std::ranges::random_access_range<const CowList<std::string>>);

TEST(CowListTest, WorksWithRangeAlgorithms) {
    auto list = numbered(150);
    auto it = std::ranges::find(list, "140");
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it - list.begin(), 140);
    // Only "0" to "9" have one character.
    EXPECT_EQ(std::ranges::count_if(list, [](const std::string& s) { return s.size() == 1; }), 10);
}

TEST(CowListTest, EqualityComparesValuesNotIdentity) {
    // Two lists built separately share no items, so equality has to look at the values.
    EXPECT_EQ(numbered(100), numbered(100));
    EXPECT_NE(numbered(100), numbered(99));
    auto a = numbered(5);
    a.set(4, "other");
    EXPECT_NE(a, numbered(5));
    EXPECT_EQ(CowList<std::string>{}, CowList<std::string>{});
}
}  // namespace cow_list_test
