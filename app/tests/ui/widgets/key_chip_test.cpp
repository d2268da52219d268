/*
 * Checks how a shortcut label is split into groups of key chips, with key names replaced by the
 * text shown.
 */
#include "ui/widgets/key_chip.hpp"

#include <gtest/gtest.h>

namespace ombrix::app::widgets::key_chip_test {
namespace {

TEST(KeyChipTest, ChipTexts) {
    using Groups = std::vector<std::vector<std::string>>;
    struct Case {
        const char* label;
        Groups chips;
    };
    // Only a slash with spaces around it parts two groups, so "Cmd+/" stays one group. An empty
    // part still gives a chip: "Cmd+" ends in an empty one.
    const Case cases[] = {
        {"Cmd+Shift+P", {{"Ctrl", "Shift", "P"}}},
        {"Cmd+B / Cmd+\\", {{"Ctrl", "B"}, {"Ctrl", "\\"}}},
        {"Cmd+/", {{"Ctrl", "/"}}},
        {"Alt+Up", {{"Alt", "↑"}}},
        {"Ctrl+Enter", {{"Ctrl", "↵"}}},  // Ctrl and Cmd are one key on Linux
        {"Option+Left", {{"Alt", "←"}}},
        {"Esc", {{"Esc"}}},
        {"cmd+k", {{"cmd", "k"}}},  // case-sensitive names
        {"Cmd+", {{"Ctrl", ""}}},
        {"", {{""}}},
        {" Shift + Tab ", {{"Shift", "⇥"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(shortcut_chip_texts(c.label), c.chips) << c.label;
}

}  // namespace
}  // namespace ombrix::app::widgets::key_chip_test
