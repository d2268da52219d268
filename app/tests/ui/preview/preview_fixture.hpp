/*
 * Opens a real note in a window's preview and gives tests handles on what was drawn. A derived
 * test calls open_preview first, then acts through the window harness and reads back block
 * positions, the selected range or the clipboard. The clipboard object is shared by the fixture
 * and the window's environment, so text copied in the page can be read directly by the test.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "markdown_editor/clipboard.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing {

// Remembers the last text written.
class MemoryClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem i) override {
        item = std::move(i);
        return {};
    }
    // An empty result means either that nothing was written or that the item holds no text.
    std::string text() const { return item ? item->text().value_or("") : ""; }
    std::optional<ClipboardItem> item;
};

// A note with every text block kind, shown in the preview.
inline const char* kGuideNote =
    "# Guide\n"
    "\n"
    "Intro with **bold**, *italic*, `let x = 1`, $x^2$, [[Beta]], [[Beta|the beta note]], #tag "
    "and a note[^1].\n"
    "\n"
    "[TOC]\n"
    "\n"
    "## Tasks\n"
    "\n"
    "- [ ] open task\n"
    "- [x] done task\n"
    "\n"
    "## Lists\n"
    "\n"
    "- bullet one\n"
    "3. third\n"
    "7. seventh\n"
    "\n"
    "> a quote with **bold**\n"
    "\n"
    "> [!tip] Try this\n"
    "> callout body **raw**\n"
    "\n"
    "---\n"
    "\n"
    "### Deep\n"
    "\n"
    "#### Level four\n"
    "\n"
    "[^1]: the footnote body\n";

// Block indices of kGuideNote.
namespace guide {
// Every list item and task is a block of its own, and blank lines make none. A block added to the
// middle of the note shifts every later index here.
inline constexpr size_t kTitle = 0, kIntro = 1, kToc = 2, kTasks = 3, kOpenTask = 4, kDoneTask = 5,
                        kLists = 6, kBullet = 7, kThird = 8, kSeventh = 9, kQuote = 10,
                        kCallout = 11, kRule = 12, kDeep = 13, kLevelFour = 14, kFootnote = 15;
}

class PreviewFixture : public WindowFixture {
protected:
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();

    // The file has to exist before open_note loads it. Without a locale the window keeps the one
    // it started with.
    void open_preview(const std::string& name, const std::string& text,
                      std::optional<std::string> locale = std::nullopt) {
        write_text(vault_dir / name, text);
        AppEnvironment env = environment();
        env.clipboard = clipboard;
        open(std::move(env));
        update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
            if (locale) win.appearance->locale = *locale;
            win.chrome->right_sidebar_open = false;
            open_note(win, vault_dir / name, cx);
            win.doc->is_editing = false;
            win.doc->split_preview = false;
            win.graph_view->show_graph_view = false;
        });
    }

    // A missing id fails the test but does not stop it: the caller goes on with the point (0, 0).
    ui::Point center(const std::string& id) {
        auto p = tw->center_of(id);
        EXPECT_TRUE(p) << id;
        return p.value_or(ui::Point{});
    }
    std::string wrap(size_t i) { return "preview-block-wrap-" + std::to_string(i); }
    std::optional<BlockRange> selection() { return preview_selected_blocks(w()); }
};

}  // namespace ombrix::app::testing
