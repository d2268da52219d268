/*
 * Drives a NodeSelection through short scripts of edits and checks that its ordered ids and its
 * membership lookup still agree. Each table row pairs an edit with the ids it must leave. The loop
 * runs the edit on a fresh selection, then holds ids(), size() and contains() against that one
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/canvas/node_selection.hpp"

namespace node_selection_test {

using ombrix::canvas::NodeSelection;

TEST(NodeSelectionTest, KeepsOrderAndMembershipTogether) {
    using Ids = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(NodeSelection&)> change;
        Ids ids;
    } cases[] = {
        {"adds in order, repeats ignored",
         [](NodeSelection& s) {
             s.add("a");
             s.add("b");
             EXPECT_FALSE(s.add("a"));
         },
         {"a", "b"}},
        {"assign drops later repeats",
         [](NodeSelection& s) {
             s.assign({"c", "a", "c", "b"});
         },
         {"c", "a", "b"}},
        {"remove from the middle",
         [](NodeSelection& s) {
             s.assign({"a", "b", "c"});
             EXPECT_TRUE(s.remove("b"));
             EXPECT_FALSE(s.remove("b"));
         },
         {"a", "c"}},
        {"removed ids can come back at the end",
         [](NodeSelection& s) {
             s.assign({"a", "b"});
             s.remove("a");
             s.add("a");
         },
         {"b", "a"}},
        {"remove_if keeps the others' order",
         [](NodeSelection& s) {
             s.assign({"a1", "b", "a2", "c"});
             // The matches a1 and a2 stand on both sides of b, so the survivors must close up over
             // two gaps and still read b, c.
             s.remove_if([](const std::string& id) { return id.starts_with("a"); });
         },
         {"b", "c"}},
        {"clear",
         [](NodeSelection& s) {
             s.assign({"a", "b"});
             s.clear();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeSelection s;
        c.change(s);
        EXPECT_EQ(s.ids(), c.ids);
        EXPECT_EQ(s.size(), c.ids.size());
        for (const auto& id : c.ids) EXPECT_TRUE(s.contains(id)) << id;
        // Holds each id the scripts use, so removed ids are asked about too: after clear, a and b
        // must both answer false.
        for (const char* gone : {"a", "a1", "a2", "b", "c"}) {
            bool listed = std::find(c.ids.begin(), c.ids.end(), gone) != c.ids.end();
            EXPECT_EQ(s.contains(gone), listed) << gone;
        }
    }
}
}  // namespace node_selection_test
