// Every spelling that can name one file falls in one group, so an update
// that looks at a changed file's group finds everything the change touches.

#include "ombrix/graph/name_groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace name_groups_test {

using ombrix::graph::NameGroups;

namespace {

struct Spellings {
    const char* what;
    std::vector<std::string> same;  // all in the group of the first
};

TEST(NameGroupsTest, EverySpellingOfAFileSharesItsGroup) {
    const std::vector<Spellings> cases = {
        {"stem, name, paths, letter case",
         {"Plan", "plan", "Plan.md", "PLAN.MD", "notes/Plan", "Notes/plan.md", "/notes/Plan",
          "./Plan"}},
        {"a name with dots keeps what comes before the first",
         {"v1.2 notes.md", "v1.2 notes", "V1"}},
        {"a canvas by stem or name", {"Board.canvas", "board"}},
        {"full Unicode case, a final sigma before the extension",
         {"ΟΔΟΣ.md", "οδος", "ΟΔΟΣ", "Οδοσ.md"}},
        {"non-ASCII names", {"笔记.md", "笔记", "资料/笔记"}},
    };
    for (const Spellings& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& spelling : c.same) {
            EXPECT_EQ(NameGroups::key_of(spelling), NameGroups::key_of(c.same.front())) << spelling;
        }
    }
    EXPECT_NE(NameGroups::key_of("Plan"), NameGroups::key_of("Plans"));
    EXPECT_NE(NameGroups::key_of("Plan/Other"), NameGroups::key_of("Plan"));
}

TEST(NameGroupsTest, LookupsFindWhatWasFiledBeforeAndAfterTidying) {
    NameGroups groups;
    const uint32_t plan = NameGroups::key_of("Plan");
    const uint32_t other = NameGroups::key_of("Other");
    auto ids_of = [&](uint32_t group) {
        std::vector<uint32_t> ids;
        groups.for_each(group, [&](uint32_t id) { ids.push_back(id); });
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    // Enough to be sorted in, then a few more that stay unsorted.
    for (uint32_t id = 0; id < 200; ++id) groups.add(id % 2 == 0 ? plan : other, id);
    groups.add(plan, 4);  // filed twice
    groups.tidy();
    groups.add(plan, 1000);
    groups.add(other, 1001);
    groups.tidy();
    const std::vector<uint32_t> in_plan = ids_of(plan);
    EXPECT_EQ(in_plan.size(), 101u);
    EXPECT_TRUE(std::ranges::all_of(in_plan, [](uint32_t id) { return id % 2 == 0; }));
    EXPECT_TRUE(groups.contains(plan, 1000));
    EXPECT_TRUE(groups.contains(other, 1001));
    EXPECT_FALSE(groups.contains(plan, 1001));
    EXPECT_EQ(groups.size(), 202u);
    groups.clear();
    EXPECT_TRUE(ids_of(plan).empty());
}

}  // namespace
}  // namespace name_groups_test
