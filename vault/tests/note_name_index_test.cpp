#include <gtest/gtest.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/note_name_index.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace note_name_index_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// The tree walk the index stands in for: first Markdown note in tree order
// whose stem equals the name, ASCII case ignored.
std::optional<fs::path> walk(const FileTreeNode& node, std::string_view name) {
    if (node.node_type == NodeType::Markdown) {
        std::string stem = node.path.stem().native();
        if (ombrix::core::is_valid_utf8(stem) && ombrix::core::ascii_iequals(stem, name))
            return node.path;
    }
    for (const auto& child : node.children) {
        if (auto found = walk(child, name)) return found;
    }
    return std::nullopt;
}

}  // namespace

TEST(NoteNameIndexTest, AnswersAsTheTreeWalkDoes) {
    TempFolder dir;
    dir.write("Alpha.md", "a");
    dir.write("sub/alpha.md", "nested twin");
    dir.write("sub/deeper/Beta.md", "b");
    dir.write("Über.md", "u");
    dir.write("Gamma.canvas", "{}");
    dir.write("notes.txt", "t");
    Vault vault = open_vault(dir);
    NoteNameIndex index = NoteNameIndex::build(vault.tree());

    const char* names[] = {"Alpha", "ALPHA", "alpha",   "beta", "Über",     "über",     "ÜBER",
                           "Gamma", "notes", "missing", "",     "Alpha.md", "sub/alpha"};
    for (const char* name : names) EXPECT_EQ(index.find(name), walk(vault.tree(), name)) << name;
    // Spot checks of what the walk says.
    // The tree lists folders before files, so the nested twin comes first.
    EXPECT_EQ(index.find("ALPHA"), vault.root() / "sub/alpha.md");
    EXPECT_EQ(index.find("beta"), vault.root() / "sub/deeper/Beta.md");
    EXPECT_FALSE(index.find("über").has_value());   // only ASCII letters fold
    EXPECT_FALSE(index.find("Gamma").has_value());  // canvases are not notes
}

TEST(NoteNameIndexTest, EmptyTreeFindsNothing) {
    NoteNameIndex index = NoteNameIndex::build(FileTreeNode{});
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.find("x").has_value());
}
}  // namespace note_name_index_test
