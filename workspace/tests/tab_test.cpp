/*
 * Checks how a tab gets its kind and title from a path, and when two tabs count as showing the
 * same content. The path is kept as given even if no title can be taken from it.
 */
#include <gtest/gtest.h>

#include "ombrix/workspace/tab.hpp"

namespace ombrix::workspace::tab_test {
namespace {

struct ForPathCase {
    const char* path;
    // Position in the variant behind ItemKind, so reordering its alternatives breaks this table.
    size_t kind_index;
    const char* title;
};

TEST(TabItem, ForPathChoosesKindByExtension) {
    // The extension is compared without regard to case, and only the last one counts, so
    // diagram.excalidraw.md is a note. A name that only starts with a dot has no extension and is
    // used whole. Paths with no usable file name, or a name that is not UTF-8, fall back to
    // "Untitled".
    const ForPathCase cases[] = {
        {"Notes/Plan.CANVAS", 1, "Plan"},
        {"/v/diagram.excalidraw.md", 0, "diagram.excalidraw"},
        {"/v/sketch.draw", 2, "sketch"},
        {"/v/table.Base", 3, "table"},
        {"/v/README", 0, "README"},
        {"/v/.hidden", 0, ".hidden"},
        {"", 0, "Untitled"},
        {"/", 0, "Untitled"},
        {"/v/..", 0, "Untitled"},
        {"/v/bad\xff.md", 0, "Untitled"},
    };
    core::UuidGenerator ids(1);
    for (const auto& c : cases) {
        TabItem tab = TabItem::for_path(ids, c.path);
        EXPECT_EQ(tab.kind.value.index(), c.kind_index) << c.path;
        EXPECT_EQ(tab.title, c.title) << c.path;
        EXPECT_FALSE(tab.is_dirty);
        EXPECT_FALSE(tab.is_pinned);
        ASSERT_TRUE(tab.kind.file_path());
        EXPECT_EQ(*tab.kind.file_path(), std::filesystem::path(c.path));
    }
}

TEST(TabItem, NamedConstructorsUseTheirOwnFallbackTitles) {
    core::UuidGenerator ids(2);
    EXPECT_EQ(TabItem::canvas(ids, "/").title, "Untitled Canvas");
    EXPECT_EQ(TabItem::drawing(ids, "").title, "Untitled Drawing");
    EXPECT_EQ(TabItem::base(ids, "/x/..").title, "Untitled Base");
    // drawing fixes the kind whatever the extension, whereas note still chooses by it and makes a
    // canvas here.
    EXPECT_TRUE(TabItem::drawing(ids, "/v/a.md").kind.is<ItemKind::Drawing>());
    EXPECT_TRUE(TabItem::note(ids, "/v/a.canvas").kind.is<ItemKind::Canvas>());
    TabItem chat = TabItem::ai_chat(ids);
    EXPECT_EQ(chat.title, "ACP Agent");
    EXPECT_FALSE(chat.kind.is_file());
    EXPECT_EQ(TabItem::terminal(ids).title, "终端");
    EXPECT_NE(TabItem::terminal(ids).id, TabItem::terminal(ids).id);
}

TEST(ItemKind, SameContentComparesPathsByComponent) {
    ItemKind a = ItemKind::Note{"/v/a.md"};
    EXPECT_TRUE(a.same_content(ItemKind::Note{"/v//a.md"}));
    // A standard path keeps "." as a component of its own, so plain path equality would not be
    // enough here. The ".." below is not resolved.
    EXPECT_TRUE(a.same_content(ItemKind::Note{"/v/./a.md"}));
    EXPECT_FALSE(a.same_content(ItemKind::Note{"/v/x/../a.md"}));
    EXPECT_FALSE(a.same_content(ItemKind::Note{"/v/A.md"}));
    EXPECT_FALSE(a.same_content(ItemKind::Drawing{"/v/a.md"}));
    EXPECT_TRUE(ItemKind(ItemKind::Terminal{}).same_content(ItemKind::Terminal{}));
    EXPECT_TRUE(ItemKind(ItemKind::GraphView{}).same_content(ItemKind::GraphView{}));
    // The focal_note belongs to the content, so graph views of different notes are separate tabs.
    EXPECT_FALSE(ItemKind(ItemKind::GraphView{"a"}).same_content(ItemKind::GraphView{}));
    EXPECT_TRUE(ItemKind(ItemKind::GraphView{"a"}).same_content(ItemKind::GraphView{"a"}));
}

}  // namespace
}  // namespace ombrix::workspace::tab_test
