// What the program writes into notes and boards speaks the interface
// language: each route that writes words of its own (a slash command, the
// insert toolbar, converting to a callout, duplicating a note, the canvas's
// new card, group, flowchart shape and template) is taken in English and in
// Chinese, and the files it wrote are read back from disk.

#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/board_model.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::written_language_test {
namespace {

using testing::WindowFixture;
using testing::write_text;

// True when `text` holds a CJK ideograph or fullwidth punctuation.
bool has_cjk(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xe4 && b <= 0xe9) return true;
        if (b == 0xe3 && i + 1 < text.size()) {
            auto c = static_cast<unsigned char>(text[i + 1]);
            if (c >= 0x80 && c <= 0x83) return true;
        }
        if (b == 0xef && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xbc)
            return true;
    }
    return false;
}

using Files = std::map<fs::path, std::string>;

// The routes below drive the window through these helpers.
class WrittenLanguageTest : public WindowFixture {
public:
    using WindowFixture::tw;
    using WindowFixture::update;
    using WindowFixture::vault_dir;

    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Board.canvas", "{\"nodes\": [], \"edges\": []}\n");
    }

    Files files() {
        Files out;
        for (const auto& e : fs::recursive_directory_iterator(vault_dir)) {
            if (e.is_regular_file()) out[e.path()] = testing::read_text(e.path());
        }
        return out;
    }

    // The files whose bytes differ from `before`, and new ones.
    Files written_since(const Files& before) {
        Files out;
        for (auto& [path, text] : files()) {
            auto it = before.find(path);
            if (it == before.end() || it->second != text) out[path] = text;
        }
        return out;
    }

    // A note of its own for a route, open in the source view.
    void fresh_note(const std::string& name, const std::string& text) {
        write_text(vault_dir / (name + ".md"), text);
        update([&](AppWindow& win, WindowCx& cx) {
            win.vault.refresh_tree();
            open_note(win, vault_dir / (name + ".md"), cx);
            set_markdown_view_mode(win, true, false, nullptr, cx);
        });
        tw->run_until_parked();
    }

    void set_editor(const std::string& text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.set_content(text, ecx);
                                  e.selected_range = {text.size(), text.size()};
                              });
            refresh_autocomplete_state(win, cx);
        });
    }

    void save() {
        update([](AppWindow& win, WindowCx& cx) { ASSERT_TRUE(save_current_note(win, cx)); });
        tw->run_until_parked();
    }

    void open_board() {
        update([&](AppWindow& win, WindowCx& cx) {
            open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas,
                                       cx);
        });
        tw->run_until_parked();
    }

    // Opens a menu of the board's toolbar, then clicks `item` in it.
    void board_menu_item(canvas::BoardMenu menu, const char* item) {
        update([&](AppWindow& win, WindowCx& cx) {
            canvas_board(win)->model.toggle_menu(menu);
            cx.notify();
        });
        ASSERT_TRUE(tw->click(item)) << item;
        tw->run_until_parked();
    }
};

struct Route {
    const char* name;
    std::function<void(WrittenLanguageTest&, const std::string& tag)> take;
    const char* english;  // a text the route writes in English
    const char* chinese;  // the text it writes in Chinese
};

std::vector<Route> routes() {
    using T = WrittenLanguageTest;
    return {
        {"slash command",
         [](T& f, const std::string& tag) {
             f.fresh_note("Slash " + tag, "");
             f.set_editor("/table");
             f.update([](AppWindow& w, WindowCx& cx) { apply_selected_inline_completion(w, cx); });
             f.save();
         },
         "| Column 1 | Column 2 |", "| 列1 | 列2 |"},
        {"insert toolbar",
         [](T& f, const std::string& tag) {
             f.fresh_note("Toolbar " + tag, "");
             // Snippets leave the caret after them; the bold placeholder
             // stays selected, so it goes last.
             for (const char* button : {"snippet-btn-table", "snippet-btn-mermaid",
                                        "snippet-btn-callout", "wrap-btn-bold"}) {
                 ASSERT_TRUE(f.tw->click(button)) << button;
                 f.tw->draw();
             }
             f.save();
         },
         "**key point**", "**重点**"},
        {"convert to callout",
         [](T& f, const std::string& tag) {
             f.fresh_note("Convert " + tag, "");
             f.set_editor("line");
             f.update([](AppWindow& w, WindowCx& cx) {
                 w.doc->editor_context_menu = EditorContextMenuState{.x = 400, .y = 200};
                 cx.notify();
             });
             ASSERT_TRUE(f.tw->click("ed-ctx-callout"));
             f.tw->draw();
             f.save();
         },
         "> [!NOTE] Note\n> line", "> [!NOTE] 提示\n> line"},
        {"duplicate",
         [](T& f, const std::string& tag) {
             const fs::path source = f.vault_dir / ("Plan " + tag + ".md");
             write_text(source, "# Plan\n");
             f.update([&](AppWindow& w, WindowCx& cx) {
                 w.vault.refresh_tree();
                 ASSERT_TRUE(duplicate_target(w, source, cx));
             });
         },
         "Plan en copy.md", "Plan zh 副本.md"},
        {"canvas card",
         [](T& f, const std::string&) {
             f.open_board();
             ASSERT_TRUE(f.tw->click("canvas-add-card"));
             f.tw->run_until_parked();
         },
         "# New card", "# 新卡片"},
        {"canvas group",
         [](T& f, const std::string&) {
             f.open_board();
             ASSERT_TRUE(f.tw->click("canvas-add-group"));
             f.tw->run_until_parked();
         },
         "New group", "新建分组"},
        {"canvas shapes",
         [](T& f, const std::string&) {
             f.open_board();
             for (const char* shape : {"shape-terminator", "shape-diamond", "shape-parallelogram",
                                       "shape-subroutine"}) {
                 f.board_menu_item(canvas::BoardMenu::ShapeMenu, shape);
             }
         },
         "Condition?", "条件判断？"},
        {"canvas template",
         [](T& f, const std::string&) {
             f.open_board();
             f.board_menu_item(canvas::BoardMenu::TemplateMenu, "tpl-business");
         },
         "Amount > 10,000?", "金额 > 1万？"},
    };
}

// Every route in English writes no Chinese character into any file, and
// writes the English text expected; in Chinese it writes today's texts.
TEST_F(WrittenLanguageTest, EachRouteWritesTheInterfaceLanguage) {
    open();
    for (const char* locale : {"en-US", "zh-CN"}) {
        const bool english = locale[0] == 'e';
        const std::string tag = english ? "en" : "zh";
        update([&](AppWindow& w, WindowCx& cx) { set_locale_code(w, locale, cx); });
        for (const Route& route : routes()) {
            SCOPED_TRACE(fmt::format("{} in {}", route.name, locale));
            const Files before = files();
            route.take(*this, tag);
            const Files written = written_since(before);
            ASSERT_FALSE(written.empty()) << "nothing was written";
            const std::string want = english ? route.english : route.chinese;
            bool found = false;
            for (const auto& [path, text] : written) {
                const std::string relative = fs::relative(path, vault_dir).string();
                found = found || text.find(want) != std::string::npos ||
                        relative.find(want) != std::string::npos;
                if (english) {
                    EXPECT_FALSE(has_cjk(text)) << relative << ":\n" << text;
                    EXPECT_FALSE(has_cjk(relative)) << relative;
                }
            }
            EXPECT_TRUE(found) << "no file holds \"" << want << "\"";
        }
    }
}

}  // namespace
}  // namespace ombrix::app::written_language_test
