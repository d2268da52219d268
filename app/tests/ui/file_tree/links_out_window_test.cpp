// A note that is a link out of the vault: listed in the tree, never read
// when it is opened.

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::links_out_window_test {
namespace {

using testing::write_text;

class LinksOutWindow : public testing::WindowFixture {};

TEST_F(LinksOutWindow, ANoteLinkedOutIsListedButOpeningItReadsNothing) {
    write_text(dir / "outside" / "cfg.md", "secret configuration\n");
    fs::create_symlink("../outside/cfg.md", vault_dir / "cfg.md");
    open();
    const auto& children = w().vault.tree().children;
    auto link = std::ranges::find_if(children, [](const auto& n) { return n.name == "cfg.md"; });
    ASSERT_NE(link, children.end());
    EXPECT_EQ(link->node_type, vault::NodeType::Other);

    const fs::path path = link->path;
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, path, link->node_type, cx);
    });
    EXPECT_NE(w().doc->path, path);
    EXPECT_EQ(w().doc->other_text.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::app::links_out_window_test
