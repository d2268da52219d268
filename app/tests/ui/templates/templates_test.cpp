/*
 * Checks where a template's text ends up and what the template picker offers. In preview the
 * filled text is written to the note's file; in source mode it goes in at the caret and stays
 * unsaved; with no note shown a new one is made. The picker lists the vault's own templates before
 * the built-in ones, and applying one takes the same placeholders. Dates come out as 2025-03-14
 * 09:00, which the expected texts spell out.
 */
#include <fmt/format.h>

#include <fstream>
#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/search/search_state.hpp"
#include "ombrix/vault/templates.hpp"
#include "ui/window_fixture.hpp"

namespace templates_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class TemplatesTest : public WindowFixture {
protected:
    void open_at(const fs::path& note) {
        update([&](AppWindow& win, auto& cx) { open_note(win, note, cx); });
    }
    // Passes the template raw; filling in {{title}}, {{date}} and {{time}} is part of what is
    // tested.
    void apply(std::string_view content) {
        update([&](AppWindow& win, auto& cx) { insert_template(win, content, nullptr, cx); });
    }
    std::string editor_text() {
        std::string text;
        update(
            [&](AppWindow& win, auto& cx) { text = win.editor_text(win.doc->editor, cx.app()); });
        return text;
    }
};

// A header and a body in one template, so the same text can show the header being taken over by a
// note without one and dropped for a note that has its own.
constexpr std::string_view kMeeting =
    "---\ntags:\n  - meeting\n---\n## {{title}} {{date}} {{time}}\n";

TEST_F(TemplatesTest, PreviewInsertTakesTheHeaderAndKeepsTheNotesText) {
    // Odd spacing and an aligned table stay exactly as written.
    std::string body = "# Plan\n\n  - nested\n      - deeper\n\n| a  |  b |\n|:--|--:|";
    write_text(vault_dir / "Plan.md", body);
    open();
    open_at(vault_dir / "Plan.md");
    apply(kMeeting);
    EXPECT_FALSE(w().templates->template_modal_open);
    std::string written = read_text(vault_dir / "Plan.md");
    // The block is optional and is read below, so the test stops here if it is missing.
    ASSERT_TRUE(w().doc->frontmatter_block);
    EXPECT_NE(w().doc->frontmatter_block->find("- meeting"), std::string::npos);
    // The header comes first, then the old text byte for byte. That text has no line break at its
    // end, so one is added before the template's body.
    EXPECT_EQ(written, *w().doc->frontmatter_block + body + "\n## Plan 2025-03-14 09:00\n");
    // Preview writes straight to the file, so nothing is left to save.
    EXPECT_FALSE(w().doc->note_dirty);
}

TEST_F(TemplatesTest, ANoteWithAHeaderKeepsItAndGetsOnlyTheBody) {
    write_text(vault_dir / "Kept.md", "---\ntitle: Kept\n---\n");
    open();
    open_at(vault_dir / "Kept.md");
    apply(kMeeting);
    // A second header would end up as text inside the note, so the template's tags are left out.
    // The note already ends with a line break, and no further one is added.
    EXPECT_EQ(read_text(vault_dir / "Kept.md"),
              "---\ntitle: Kept\n---\n## Kept 2025-03-14 09:00\n");
}

TEST_F(TemplatesTest, SourceModeInsertsAtTheCaretUnsaved) {
    open();
    open_at(vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext&) {
            // An empty range is a caret; here it stands before the first character.
            e.selected_range = ByteRange{0, 0};
        });
    });
    apply("T: {{title}}\n");
    EXPECT_EQ(editor_text(), "T: Beta\n# Beta\n\nBody.\n");
    EXPECT_TRUE(w().doc->note_dirty);
    // The file still has its old text, since source mode leaves saving for later.
    EXPECT_EQ(read_text(vault_dir / "Beta.md"), "# Beta\n\nBody.\n");
}

TEST_F(TemplatesTest, WithNothingOpenANewNumberedNoteIsMade) {
    open();
    update([](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, win.vault.root() / "Alpha.md", vault::NodeType::Other, cx);
        // The view kind is set by hand, so the window counts as showing an image and no note can
        // take the text, although a path is set.
        win.doc->view_kind = ViewKind::Image;
        cx.notify();
    });
    apply("# {{title}}\n{{date}}\n");
    // The rest of the new name is not fixed here, so the file is found by its prefix and the title
    // is then compared with the stem it really has.
    auto made = std::find_if(
        fs::directory_iterator(vault_dir), fs::directory_iterator(),
        [](const auto& e) { return e.path().filename().string().starts_with("模板笔记 "); });
    ASSERT_NE(made, fs::directory_iterator());
    std::string stem = made->path().stem().string();
    EXPECT_EQ(read_text(made->path()), fmt::format("# {}\n2025-03-14\n", stem));
    EXPECT_EQ(w().doc->path, made->path());
}

TEST_F(TemplatesTest, PickerListsTemplatesAndAppliesTheClickedOne) {
    // A blank first line followed by "---x" does not make a header, so the whole text belongs to
    // the body and must be inserted unchanged, blank line included.
    write_text(vault_dir / "Templates" / "Daily Standup.md", "\n---x\n  Yesterday: {{date}}\n");
    open();
    open_at(vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) { open_template_modal(win, cx); });
    auto first = tw->find("template-entry-0");
    ASSERT_TRUE(first);
    // Name, folder and preview line run together in the element's text. The preview keeps its
    // indent and shows the placeholder unfilled.
    EXPECT_EQ(first->text, "Daily StandupTemplates/  Yesterday: {{date}}");
    EXPECT_TRUE(tw->find("template-entry-7"));  // the seven built-ins follow
    EXPECT_FALSE(tw->find("template-entry-8"));
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_template_picker.png").string()));
    tw->click("template-entry-0");
    tw->draw();
    EXPECT_FALSE(w().templates->template_modal_open);
    // Only now is the date filled in, and the template's leading blank line is kept after "Body.".
    EXPECT_EQ(read_text(vault_dir / "Beta.md"),
              "# Beta\n\nBody.\n\n---x\n  Yesterday: 2025-03-14\n");
}

// Templates that are links or too large are named under the list with the
// reason, and never offered.
TEST_F(TemplatesTest, PickerNamesTheTemplatesItDoesNotRead) {
    // The link's target lies outside the vault, in the folder beside it.
    write_text(dir / "outside" / "id_rsa.md", "-----BEGIN KEY-----\n");
    fs::create_directories(vault_dir / "Templates");
    fs::create_symlink(dir / "outside" / "id_rsa.md", vault_dir / "Templates" / "key.md");
    // One byte over the limit is enough to be left out. The stream is a temporary, so the file is
    // closed and complete before the window opens.
    std::ofstream(vault_dir / "Templates" / "huge.md")
        << std::string(ombrix::vault::kMaxTemplateBytes + 1, '\n');
    open();
    open_at(vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) { open_template_modal(win, cx); });
    EXPECT_TRUE(tw->find("template-entry-6"));  // the seven built-ins alone
    EXPECT_FALSE(tw->find("template-entry-7"));
    // The rows are numbered by themselves, apart from the entries that can be chosen, with huge.md
    // before key.md.
    auto huge = tw->find("template-skipped-0");
    auto key = tw->find("template-skipped-1");
    ASSERT_TRUE(huge);
    ASSERT_TRUE(key);
    EXPECT_NE(huge->text.find("huge.md"), std::string::npos) << huge->text;
    // The reason names the size limit itself, not the size of the file.
    EXPECT_NE(huge->text.find("1024 KiB"), std::string::npos) << huge->text;
    EXPECT_NE(key->text.find("key.md"), std::string::npos) << key->text;
    EXPECT_NE(key->text.find("符号链接"), std::string::npos) << key->text;
    ASSERT_TRUE(
        tw->save_png((fs::temp_directory_path() / "ombrix_template_picker_skipped.png").string()));
}

TEST_F(TemplatesTest, ToolbarButtonAndCtrlTOpenThePickerAsThePaletteCommandDoes) {
    open();
    open_at(vault_dir / "Beta.md");
    struct Case {
        std::string_view name;
        // The toolbar cannot be clicked under the search dialog or the palette.
        bool search_open;
        bool palette_open;
        // An assertion that fails inside a trigger leaves only the lambda; the checks after the
        // call still run.
        std::function<void()> trigger;
    };
    const Case cases[] = {
        {"palette command", false, true,
         [&] {
             update([](AppWindow& win, auto& cx) {
                 execute_command(win, "insert_template", nullptr, cx);
             });
         }},
        {"toolbar button", false, false,
         [&] {
             ASSERT_TRUE(tw->click("top-template-btn"));
             tw->draw();
         }},
        {"ctrl-t", true, false,
         [&] {
             tw->type_keys("ctrl-t");
             tw->draw();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same state. The picker must be closed again, as the round
        // before left it open and the check would pass by itself; the context menu is opened so
        // that there is something to close.
        update([&](AppWindow& win, auto&) {
            win.templates->template_modal_open = false;
            win.tree->tree_context_target = win.vault.root() / "Alpha.md";
            win.tree->tree_context_menu =
                TreeContextMenuState{win.vault.root() / "Alpha.md", 12, 600};
            win.search->search_modal_open = c.search_open;
            win.command_palette->palette_open = c.palette_open;
        });
        // The toolbar is still drawn beneath the search dialog or the palette, even where it can't
        // be clicked.
        ASSERT_TRUE(tw->find("top-template-btn"));
        c.trigger();
        EXPECT_TRUE(w().templates->template_modal_open);
        // Whichever way the picker is opened, the context menu, its target, the search dialog and
        // the palette have to be gone afterwards.
        EXPECT_FALSE(w().tree->tree_context_menu);
        EXPECT_FALSE(w().tree->tree_context_target);
        EXPECT_FALSE(w().search->search_modal_open);
        EXPECT_FALSE(w().command_palette->palette_open);
    }
}

}  // namespace
}  // namespace templates_test
