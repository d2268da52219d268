/*
 * Replays key presses at a prompt against CommandHistory and compares what the prompt would show
 * after them. Scripts of steps go through run, which builds a new history for the script; the last
 * test reads the cursor and the entries directly. The order of steps matters, because stepping
 * keeps a position and the draft typed before the first Up, and recording a command ends both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/terminal/command_history.hpp"

namespace command_history_test {

using ombrix::terminal::CommandHistory;

namespace {

// One step of a session at the prompt: record a command, or press Up or
// Down with the prompt holding `prompt`, and what the prompt shows after.
struct Step {
    enum Kind { Record, Up, Down } kind;
    std::string text;                   // the command, or the prompt's text before Up
    std::optional<std::string> expect;  // Up/Down: the new prompt text, none: unchanged
};

// A Down ignores the step's text and a Record ignores its expected value, so the tables leave
// those empty.
void run(const char* name, std::vector<Step> steps, size_t capacity = 500) {
    CommandHistory history(capacity);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        std::optional<std::string> got;
        switch (s.kind) {
            case Step::Record:
                history.record(s.text);
                continue;
            case Step::Up:
                got = history.older(s.text);
                break;
            case Step::Down:
                got = history.newer();
                break;
        }
        EXPECT_EQ(got, s.expect) << name << ", step " << i;
    }
}

}  // namespace

TEST(CommandHistoryTest, SteppingTable) {
    using S = Step;
    run("empty history keeps the prompt",
        {{S::Up, "typed", std::nullopt}, {S::Down, "", std::nullopt}});
    run("up walks back and stops at the oldest", {{S::Record, "ls", {}},
                                                  {S::Record, "git status", {}},
                                                  {S::Up, "", "git status"},
                                                  {S::Up, "", "ls"},
                                                  {S::Up, "", std::nullopt}});
    // The draft is taken at the first Up alone: the second Up passes an empty prompt, yet stepping
    // down past pwd still gives back "half typed".
    run("down walks forward and gives the draft back past the newest",
        {{S::Record, "ls", {}},
         {S::Record, "pwd", {}},
         {S::Up, "half typed", "pwd"},
         {S::Up, "", "ls"},
         {S::Down, "", "pwd"},
         {S::Down, "", "half typed"},
         {S::Down, "", std::nullopt}});
    // If recording did not end the stepping, the Down would return the empty draft, which is not
    // the same as no value.
    run("recording ends the stepping", {{S::Record, "ls", {}},
                                        {S::Up, "", "ls"},
                                        {S::Record, "echo hi", {}},
                                        {S::Down, "", std::nullopt},
                                        {S::Up, "", "echo hi"}});
    // Only the newest entry counts for a repeat: " ls " is dropped right after ls, but the ls
    // after pwd is kept, leaving ls, pwd, ls.
    run("blank input and a repeat of the newest add nothing; input is trimmed",
        {{S::Record, "ls", {}},
         {S::Record, "   ", {}},
         {S::Record, " ls ", {}},
         {S::Record, "pwd", {}},
         {S::Record, "ls", {}},
         {S::Up, "", "ls"},
         {S::Up, "", "pwd"},
         {S::Up, "", "ls"},
         {S::Up, "", std::nullopt}});
    run("the oldest entries go past the capacity",
        {{S::Record, "a", {}},
         {S::Record, "b", {}},
         {S::Record, "c", {}},
         {S::Up, "", "c"},
         {S::Up, "", "b"},
         {S::Up, "", std::nullopt}},
        2);
}

TEST(CommandHistoryTest, CursorFollowsTheSteps) {
    CommandHistory history;
    history.record("a");
    history.record("b");
    EXPECT_EQ(history.cursor(), std::nullopt);
    (void)history.older("");
    // Entries are numbered from the oldest, so the first step back lands on b at 1 and the next on
    // a at 0.
    EXPECT_EQ(history.cursor(), 1u);
    (void)history.older("");
    EXPECT_EQ(history.cursor(), 0u);
    (void)history.newer();
    (void)history.newer();
    EXPECT_EQ(history.cursor(), std::nullopt);
    EXPECT_EQ(history.entries(), (std::deque<std::string>{"a", "b"}));
}
}  // namespace command_history_test
