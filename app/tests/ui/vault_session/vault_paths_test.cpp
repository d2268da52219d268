#include <gtest/gtest.h>

#include "ui/vault_session/vault_paths.hpp"
#include "ui/window_fixture.hpp"

namespace vault_paths_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

TEST(FindMdByStem, FirstNoteOfTheNameInTreeOrder) {
    fs::path root = unique_temp_dir("stems");
    write_text(root / "Area" / "topic.md", "");
    write_text(root / "Area" / "Deep" / "v1.2 notes.md", "");
    write_text(root / "Topic.md", "");
    write_text(root / "Board.canvas", "{}");
    write_text(root / "plain", "");
    write_text(root / "Ünïcode.md", "");
    write_text(root / std::string("bad\xff name.md"), "");
    vault::FileTreeNode tree = vault::file_tree::scan(root);

    struct Case {
        std::string_view name;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        // Folders come first in the tree, so the note inside one wins.
        {"TOPIC", root / "Area" / "topic.md"},
        // Only the last extension is the file's.
        {"v1.2 notes", root / "Area" / "Deep" / "v1.2 notes.md"},
        {"v1", std::nullopt},
        {"v1.2 notes.md", std::nullopt},
        // Only Markdown notes have note names.
        {"Board", std::nullopt},
        {"plain", std::nullopt},
        {"Ünïcode", root / "Ünïcode.md"},
        // Letters other than ASCII are compared as written.
        {"üNÏCODE", std::nullopt},
        {"bad\xff name", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_md_by_stem(tree, c.name), c.found) << c.name;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace vault_paths_test
