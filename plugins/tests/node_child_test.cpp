#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "node_child.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/testing/process_watch.hpp"

namespace node_child_test {

using namespace ombrix;

// The reaper of orphaned processes, which other threads of the program run
// whenever one of their children ends, leaves a plugin's child to its owner:
// finishing the child still reports how it ended.
TEST(NodeChildTest, TheOrphanReaperLeavesTheExitToTheOwner) {
    struct Case {
        const char* script;
        const char* status;
    } cases[] = {
        {"exit 3", "exit status 3"},
        {"exit 0", "exit status 0"},
        {"kill -s KILL $$", "signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto child =
            plugins::detail::NodeChild::start({.program = "/bin/sh", .args = {"-c", c.script}});
        ASSERT_TRUE(child.has_value()) << child.error().full_message();
        ASSERT_TRUE(ombrix::testing::all_ended({child->pid()}, ombrix::testing::kEndBound))
            << "the child did not end";
        core::reap_orphans();
        EXPECT_EQ(child->finish(std::chrono::milliseconds(0)), c.status);
    }
}

}  // namespace node_child_test
