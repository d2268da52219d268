// The base board in the window: the rows built off the interface thread,
// sorting by every column kind through the headers, the filter input and
// type pills, status cycling that rewrites only the note's status line,
// the kanban board with a column of its own, the CSV export read back by
// Python's csv module, the mends (unreadable base, failed write), rows
// following the vault, and screenshots.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ombrix/core/json.hpp"
#include "ombrix/bases/base_document.hpp"
#include "markdown_editor/key_map.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::base_board_window_test {
namespace {

using bases::BaseDocument;
using bases::BaseSortColumn;

// The trailing comment after the status, the quoted tag with a comma and the quoted owner are
// there so that a status rewrite which reformats the header shows up in a byte comparison. The
// body has four words and one inline tag, which the row and CSV tests count on.
const char* kWriteNote =
    "---\n"
    "title: Write\n"
    "status: todo   # next up\n"
    "tags: [work, 'a,b']\n"
    "owner: \"Kim\"\n"
    "---\n"
    "Draft the #plan today\n";

// Builds a small vault on disk before the window opens. open_base() then writes the base file,
// opens the window and waits for the rows; tests read the result from drawn elements, from the
// board's model and from the file itself. Nine rows come of it: the six files written in SetUp(),
// the base itself, and Alpha.md and Beta.md from the parent fixture.
class BaseBoardWindowTest : public WindowFixture {
public:
    // Goes through vault_dir, so the parent fixture must have set that by the time members are
    // initialised. A test may point it elsewhere, but only before open_base(), which writes and
    // opens whatever it names.
    fs::path base_path = vault_dir / "Table.base";

    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Tasks" / "Write.md", kWriteNote);
        // Padding and a capital letter: the status still sorts and groups as doing, while the CSV
        // export shows it trimmed as "Doing".
        write_text(vault_dir / "Tasks" / "Review.md",
                   "---\nstatus: \" Doing \"\n---\nreview three words\n");
        write_text(vault_dir / "Done.md", "---\nstatus: done\n---\nfinished\n");
        // A status outside the three built-in ones, which gets its own kanban column. The link
        // gives this note one outgoing link, and it counts as a word: three in all.
        write_text(vault_dir / "Custom.md", "---\nstatus: Blocked\n---\none two [[Alpha]]\n");
        write_text(vault_dir / "Board.canvas", R"({"nodes":[],"edges":[]})");
        write_text(vault_dir / "Sketch.draw", R"({"shapes":[]})");
    }

    // Valid only once a base has been opened. The check is the non-fatal kind because a fatal
    // assertion cannot be used in a function that returns a value.
    BaseBoard& board() {
        BaseBoard* b = base_board(w());
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // Opens `text` as Table.base and lets its rows land.
    void open_base(const std::string& text) {
        // The file has to be on disk before open(), so that the base is part of the vault and
        // appears as a row of its own table.
        write_text(base_path, text);
        open();
        update([&](AppWindow& win, auto& cx) {
            // The whole editor area for the board.
            win.chrome->right_sidebar_open = false;
            open_file_by_path_internal(win, base_path, vault::NodeType::Base, cx);
        });
        // Rows are built off the interface thread, so the pending work has to finish first. The
        // draw then refreshes the element records that find() and screen_order() read; without it
        // they would describe the frame before the rows landed.
        tw->run_until_parked();
        tw->draw();
    }

    // Element ids carry the path as the vault spells it, so the id starts from the vault's root
    // and not from vault_dir, which may be spelled differently.
    std::string row_id(const std::string& rel) {
        return "base-row-" + (w().vault.root() / rel).string();
    }

    // File names of the table rows in the order they show on screen.
    std::vector<std::string> screen_order() {
        // Pairs of vertical position and file name: sorting them gives top-to-bottom order, with
        // the name deciding between equal positions. Records come from the last draw, so draw
        // before calling.
        std::vector<std::pair<float, std::string>> rows;
        for (const auto& r : tw->window().element_records()) {
            if (!r.id.starts_with("base-row-")) continue;
            // Cuts the prefix and the folders off the id: "base-row-/v/Tasks/Write.md" gives
            // "Write.md". Files of the same name in two folders could not be told apart.
            rows.emplace_back(
                r.bounds.origin.y,
                fs::path(r.id.substr(std::string("base-row-").size())).filename().string());
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows) out.push_back(std::move(r.second));
        return out;
    }

    // Parses the file afresh instead of asking the board's model, so expectations cover what was
    // really written.
    BaseDocument on_disk() { return BaseDocument::from_json_or_default(read_text(base_path)); }

    // Draws first so the picture shows the state after the last click. A failed assertion here
    // leaves only this helper; the calling test goes on.
    void save_shot(const std::string& name) {
        tw->draw();
        fs::path out = fs::path(::testing::TempDir()) / name;
        ASSERT_TRUE(tw->save_png(out.string())) << out;
        std::printf("screenshot: %s\n", out.c_str());
    }
};

// Only the title is set. Tests rely on the defaults for the rest: table layout, no filter, and
// sorting by name ascending.
const std::string kBase = BaseDocument{.title = "任务表"}.to_json_pretty();

TEST_F(BaseBoardWindowTest, OpensWithEveryFileAsARowBuiltInTheBackground) {
    open_base(kBase);
    EXPECT_EQ(w().feedback->status_message, "数据库已就绪");
    EXPECT_FALSE(board().rows_pending);
    ASSERT_TRUE(tw->find("base-title"));
    EXPECT_EQ(tw->find("base-title")->text, "📊 任务表 (9 条记录)");
    // Sorted by file name alone, whatever the folder: Review.md from Tasks stands between Done.md
    // and Sketch.draw.
    EXPECT_EQ(screen_order(), (std::vector<std::string>{"Alpha.md", "Beta.md", "Board.canvas",
                                                        "Custom.md", "Done.md", "Review.md",
                                                        "Sketch.draw", "Table.base", "Write.md"}));
    auto write = tw->find(row_id("Tasks/Write.md"));
    ASSERT_TRUE(write);
    // Header tags come before the inline #plan, and the quoted 'a,b' stays one tag. The 4 is the
    // word count of the body; the header's words are left out.
    for (const char* part : {"📄 Write.md", "📝 todo", "Tasks", "#work #a,b #plan", "4"}) {
        EXPECT_NE(write->text.find(part), std::string::npos) << part << " in " << write->text;
    }
    auto canvas = tw->find(row_id("Board.canvas"));
    ASSERT_TRUE(canvas);
    EXPECT_NE(canvas->text.find("🧩 Board.canvas"), std::string::npos);
    // A file that is not a note shows a dash for its status and has no badge to click.
    EXPECT_NE(canvas->text.find("—"), std::string::npos);
    EXPECT_FALSE(tw->find("base-status-" + (w().vault.root() / "Board.canvas").string()));
    EXPECT_EQ(read_text(base_path), kBase) << "opening writes nothing";
}

TEST_F(BaseBoardWindowTest, SortHeadersSortByEveryColumnKindAndWriteTheBase) {
    open_base(kBase);
    // The steps depend on their order. Name is already the sort column, so its first click flips
    // it to descending; a click on another column starts ascending, and the second click on links
    // flips that one. `first` lists only the leading rows; it is empty for links ascending, where
    // only the stored sort and the label are checked.
    struct Step {
        const char* header;
        BaseSortColumn sort_by;
        bool desc;
        const char* label;  // the header's text after the click
        std::vector<std::string> first;
    } steps[] = {
        {"base-sort-name",
         BaseSortColumn::Name,
         true,
         "名称 ↓",
         {"Write.md", "Table.base", "Sketch.draw"}},
        // todo, doing, done, unset (by name), then a status of its own.
        {"base-sort-status",
         BaseSortColumn::Status,
         false,
         "状态 ↑",
         {"Write.md", "Review.md", "Done.md", "Alpha.md"}},
        // "tasks" sorts before "根目录" byte by byte.
        {"base-sort-folder",
         BaseSortColumn::Folder,
         false,
         "目录 ↑",
         {"Review.md", "Write.md", "Alpha.md"}},
        {"base-sort-words",
         BaseSortColumn::Words,
         false,
         "词数 ↑",
         {"Board.canvas", "Sketch.draw", "Table.base", "Done.md"}},
        {"base-sort-links", BaseSortColumn::Links, false, "出链 ↑", {}},
        // Equal counts keep the tree order in either direction.
        {"base-sort-links", BaseSortColumn::Links, true, "出链 ↓", {"Alpha.md", "Custom.md"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.header);
        ASSERT_TRUE(tw->click(s.header));
        tw->draw();
        // Read straight after the click and a draw, without waiting for background work: the write
        // has to happen as part of the click.
        BaseDocument written = on_disk();
        EXPECT_EQ(written.sort_by, s.sort_by);
        EXPECT_EQ(written.sort_desc, s.desc);
        EXPECT_EQ(tw->find(s.header)->text, s.label);
        auto order = screen_order();
        // Keeps the range below inside `order` when fewer rows than expected are drawn.
        ASSERT_GE(order.size(), s.first.size());
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + s.first.size()), s.first);
    }
    // The arrow must have left the name header once another column took over the sort.
    EXPECT_EQ(tw->find("base-sort-name")->text, "名称");
    EXPECT_EQ(w().feedback->status_message, "已自动保存");
}

TEST_F(BaseBoardWindowTest, FilterInputAndTypePills) {
    open_base(kBase);
    // Needed for the backspace keys further down, which reach the filter input as key bindings and
    // not as typed text.
    ASSERT_TRUE(bind_editor_keys(*app));
    ASSERT_TRUE(tw->click("base-filter-input"));
    tw->type_text("DO");
    tw->draw();
    // Matching ignores case, but the query is stored as it was typed.
    EXPECT_EQ(on_disk().filter_query, "DO");
    // "done" and "doing" as statuses, "Done.md" by name, "todo" holds "do".
    EXPECT_EQ(tw->find("base-title")->text, "📊 任务表 (3 条记录)");
    EXPECT_EQ(screen_order(), (std::vector<std::string>{"Done.md", "Review.md", "Write.md"}));
    EXPECT_EQ(w().feedback->status_message, "已自动保存");

    EXPECT_TRUE(tw->type_keys("backspace backspace"));
    EXPECT_EQ(w().editor_text(board().filter_editor, *app), "");
    tw->draw();
    EXPECT_EQ(on_disk().filter_query, "");
    // Taken after the emptied query has reached the disk, so a later difference could only come
    // from a pill.
    const std::string before = read_text(base_path);
    // Table.base shows up only under the last pill: it is neither a note, a canvas nor a drawing.
    struct Case {
        const char* pill;
        std::vector<std::string> shown;
    } cases[] = {
        {"base-filter-canvas", {"Board.canvas"}},
        {"base-filter-draw", {"Sketch.draw"}},
        {"base-filter-md",
         {"Alpha.md", "Beta.md", "Custom.md", "Done.md", "Review.md", "Write.md"}},
        {"base-filter-all",
         {"Alpha.md", "Beta.md", "Board.canvas", "Custom.md", "Done.md", "Review.md", "Sketch.draw",
          "Table.base", "Write.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pill);
        ASSERT_TRUE(tw->click(c.pill));
        tw->draw();
        EXPECT_EQ(screen_order(), c.shown);
        EXPECT_EQ(tw->find(c.pill)->style.background, ui::rgb(0x94e2d5)) << "the chosen pill";
        EXPECT_EQ(read_text(base_path), before) << "a pill writes nothing";
    }

    // The chosen kind stays when the base is opened again.
    ASSERT_TRUE(tw->click("base-filter-canvas"));
    // The pill wrote nothing to the file, so the chosen kind can only survive this reopening in
    // the window's own state.
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, base_path, vault::NodeType::Base, cx);
    });
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(screen_order(), std::vector<std::string>{"Board.canvas"});
}

TEST_F(BaseBoardWindowTest, StatusBadgeRewritesOnlyTheStatusLine) {
    open_base(kBase);
    const fs::path note = w().vault.root() / "Tasks" / "Write.md";
    // Snapshot of an unrelated note, to show that the click touches one file only.
    const std::string other_before = read_text(vault_dir / "Done.md");
    ASSERT_TRUE(tw->click("base-status-" + note.string()));
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(read_text(vault_dir / "Tasks" / "Write.md"),
              std::string(kWriteNote)
                  .replace(std::string(kWriteNote).find("todo   # next up"), 4, "doing"));
    EXPECT_EQ(read_text(vault_dir / "Done.md"), other_before);
    EXPECT_EQ(w().doc->path, w().vault.root() / "Table.base") << "the badge opens nothing";
    EXPECT_EQ(w().feedback->status_message, "Write.md 状态 → doing");
    // The badge shows the new status only after the rows were rebuilt, hence the wait and the draw
    // above.
    EXPECT_NE(tw->find("base-status-" + note.string())->text.find("🚧 doing"), std::string::npos);

    // Elsewhere on the row the click opens the note.
    ASSERT_TRUE(tw->click(row_id("Done.md")));
    EXPECT_EQ(w().doc->view_kind, ViewKind::Markdown);
    EXPECT_EQ(w().doc->path, w().vault.root() / "Done.md");
}

// A note whose header cannot be read keeps every byte: the click says why
// instead of putting a second header above the broken one.
TEST_F(BaseBoardWindowTest, StatusClickOnABrokenHeaderWritesNothing) {
    // Three ways to fail: an unclosed bracket, valid YAML that is a list and so has no place for a
    // status key, and a header after a blank line whose tags are a plain string.
    const char* broken[] = {
        "---\nstatus: [todo\n---\nbad YAML\n",
        "---\n- a\n- b\n---\na list, no mapping\n",
        "\n---\ntags: one\n---\ntags as one string\n",
    };
    for (size_t k = 0; k < std::size(broken); ++k) {
        write_text(vault_dir / fmt::format("Broken{}.md", k), broken[k]);
    }
    open_base(kBase);
    for (size_t k = 0; k < std::size(broken); ++k) {
        const fs::path note = w().vault.root() / fmt::format("Broken{}.md", k);
        // Counted anew for each note, so the check below proves that this click added exactly one
        // error.
        const size_t toasts = w().feedback->toasts.size();
        ASSERT_TRUE(tw->click("base-status-" + note.string())) << broken[k];
        tw->run_until_parked();
        tw->draw();
        EXPECT_EQ(read_text(note), broken[k]);
        ASSERT_EQ(w().feedback->toasts.size(), toasts + 1) << broken[k];
        // rfind with position 0 tests for a prefix; the message may go on with details that differ
        // from note to note.
        EXPECT_EQ(w().feedback->toasts.back().message.rfind(
                      "状态未写入: 笔记的属性区 (front matter) 无法读取", 0),
                  0u)
            << w().feedback->toasts.back().message;
        EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    }
    // A readable header next to them still takes the click.
    ASSERT_TRUE(tw->click("base-status-" + (w().vault.root() / "Done.md").string()));
    tw->run_until_parked();
    EXPECT_EQ(read_text(vault_dir / "Done.md"), "---\nstatus: todo\n---\nfinished\n");
}

TEST_F(BaseBoardWindowTest, KanbanGroupsByStatusWithAColumnOfItsOwn) {
    open_base(kBase);
    ASSERT_TRUE(tw->click("base-view-kanban-btn"));
    tw->draw();
    EXPECT_EQ(on_disk().view_mode, bases::BaseViewMode::Kanban);
    // `key` is the tail of the element ids. It is empty for the unset column and lower-cased for a
    // custom status, while the title keeps the note's own spelling. The five unset files are
    // Alpha, Beta, the canvas, the drawing and the base, which brings the counts to nine.
    struct Column {
        const char* key;
        const char* title;
        const char* count;
    } columns[] = {
        {"todo", "📝 待办 (todo)", "1"},      {"doing", "🚧 进行中 (doing)", "1"},
        {"done", "✅ 已完成 (done)", "1"},    {"", "📥 未设置状态", "5"},
        {"blocked", "🏷️ Blocked", "1"},
    };
    // Starts below zero so that a first column at x = 0 still passes the strict comparison.
    float last_x = -1;
    for (const auto& c : columns) {
        SCOPED_TRACE(c.title);
        auto column = tw->find(std::string("kanban-column-") + c.key);
        ASSERT_TRUE(column);
        EXPECT_GT(column->bounds.origin.x, last_x) << "columns run left to right in order";
        last_x = column->bounds.origin.x;
        EXPECT_EQ(tw->find(std::string("kanban-title-") + c.key)->text, c.title);
        EXPECT_EQ(tw->find(std::string("kanban-count-") + c.key)->text, c.count);
    }
    const fs::path done = w().vault.root() / "Done.md";
    auto step = tw->find("kanban-step-" + done.string());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text, "→ todo");
    EXPECT_FALSE(tw->find("kanban-step-" + (w().vault.root() / "Board.canvas").string()))
        << "only notes step";

    ASSERT_TRUE(tw->click("kanban-step-" + done.string()));
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(read_text(vault_dir / "Done.md"), "---\nstatus: todo\n---\nfinished\n");
    EXPECT_EQ(tw->find("kanban-count-todo")->text, "2");
    // The column stays on the board when its last card leaves; find() would return nothing
    // otherwise.
    EXPECT_EQ(tw->find("kanban-count-done")->text, "0");

    // The layout button of the current layout writes nothing.
    const std::string before = read_text(base_path);
    ASSERT_TRUE(tw->click("base-view-kanban-btn"));
    EXPECT_EQ(read_text(base_path), before);
}

// The export read back by Python's csv module gives the rows' cells,
// hostile ones included.
TEST_F(BaseBoardWindowTest, CsvExportReadsBackWithPythonCsv) {
    // Probes for the interpreter and both modules first, so a machine without them skips the test
    // instead of failing it.
    if (std::system("python3 -c 'import csv, json' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3 is not installed; the CSV read-back is not checked";
    }
    // The header escapes matter: YAML turns the written \r into a real carriage return inside the
    // tag. The other values hold a quote and the leading = and @ that spreadsheets take for
    // formulas.
    write_text(vault_dir / "Hostile.md",
               "---\nstatus: \"=1+1\"\ntags: [\"cr\\ronly\", 'q\"uote', '@at']\n---\nx\n");
    // The query leaves the seven .md files, which shows that the export follows the filter. The
    // title is "T", yet the export is called Table.csv, after the base's file.
    BaseDocument doc{.title = "T", .filter_query = "md"};
    open_base(doc.to_json_pretty());
    ASSERT_TRUE(tw->click("base-export-csv-btn"));
    const fs::path csv = vault_dir / "_exports" / "Table.csv";
    ASSERT_TRUE(fs::exists(csv)) << w().feedback->status_message;
    EXPECT_EQ(w().feedback->status_message, "已导出 _exports/Table.csv");

    const fs::path json = dir / "cells.json";
    // newline='' stops Python from translating line ends, which would turn the lone carriage
    // return in the tag into a newline. The JSON file then carries the parsed cells back
    // unchanged.
    std::string command = fmt::format(
        "python3 -c \"import csv, json, sys; "
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))); "
        "json.dump(rows, open(sys.argv[2], 'w', encoding='utf-8'), ensure_ascii=False)\" "
        "'{}' '{}'",
        csv.string(), json.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto cells = core::parse_json_strict(read_text(json));
    ASSERT_TRUE(cells);
    // Formula-like values come back with an apostrophe in front: "=1+1" as "'=1+1" and "@at" as
    // "'@at". Tags are joined with ';', so "a,b" keeps its comma, and the status is trimmed but
    // not lower-cased.
    std::vector<std::vector<std::string>> expected = {
        {"名称", "目录", "类型", "状态", "标签", "词数", "出链"},
        {"Alpha.md", "根目录", "Markdown", "未设置", "", "5", "1"},
        {"Beta.md", "根目录", "Markdown", "未设置", "", "3", "0"},
        {"Custom.md", "根目录", "Markdown", "Blocked", "", "3", "1"},
        {"Done.md", "根目录", "Markdown", "done", "", "1", "0"},
        // Each tag is neutralised like a cell: a reader splitting on ';' finds no formula.
        {"Hostile.md", "根目录", "Markdown", "'=1+1", "cr\ronly;q\"uote;'@at", "1", "0"},
        {"Review.md", "Tasks", "Markdown", "Doing", "", "3", "0"},
        {"Write.md", "Tasks", "Markdown", "todo", "work;a,b;plan", "4", "0"},
    };
    // Has to be fatal: the loop below indexes the parsed rows by the expected count.
    ASSERT_EQ(cells->size(), expected.size()) << read_text(csv);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*cells)[i].get<std::vector<std::string>>(), expected[i]);
    }
}

TEST_F(BaseBoardWindowTest, UnreadableBaseOpensReadOnlyAndIsNeverWritten) {
    // Well-formed JSON, but with a number where the title should be text.
    const std::string foreign = R"({"views": [{"type": "table"}], "title": 3})";
    open_base(foreign);
    auto notice = tw->find("base-read-only-notice");
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->text.find("无法读取此多维表文件"), std::string::npos);
    EXPECT_EQ(w().feedback->status_message, notice->text);
    // The title falls back to the default one, and the rows are still built, since they come from
    // the vault and not from the base file.
    EXPECT_EQ(tw->find("base-title")->text, "📊 知识库多维表 (9 条记录)");

    // On a readable base both of these clicks write the file, as the sort and kanban tests show.
    ASSERT_TRUE(tw->click("base-sort-words"));
    ASSERT_TRUE(tw->click("base-view-kanban-btn"));
    update([](AppWindow& win, auto& cx) { EXPECT_FALSE(save_current_note(win, cx)); });
    EXPECT_EQ(read_text(base_path), foreign);
    EXPECT_EQ(board().model.document().view_mode, bases::BaseViewMode::Kanban)
        << "changes stay in memory";
}

// A file the vault cannot read at all (here: not UTF-8) is not taken for an
// empty base that may be overwritten.
TEST_F(BaseBoardWindowTest, BaseThatCannotBeReadAtAllIsNeverWritten) {
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so reading fails before any JSON is
    // parsed.
    const std::string bytes = "{\"title\": \"\xff\xfe\"}";
    open_base(bytes);
    ASSERT_TRUE(tw->find("base-read-only-notice"));
    EXPECT_TRUE(board().model.read_only());
    EXPECT_NE(w().feedback->status_message.find("无法读取此多维表文件"), std::string::npos);
    ASSERT_TRUE(tw->click("base-sort-status"));
    ASSERT_TRUE(tw->click("base-view-kanban-btn"));
    EXPECT_EQ(read_text(base_path), bytes);
}

TEST_F(BaseBoardWindowTest, FailedWriteSaysSoAndKeepsTheChange) {
    const fs::path sub = vault_dir / "Sub";
    // Set before open_base(), which writes the file there; the folder can then be pulled away
    // without touching the rest of the vault.
    base_path = sub / "Table.base";
    open_base(kBase);
    // The folder turns into a file: nothing can be written under it.
    fs::remove_all(sub);
    // A plain file in the folder's place blocks the write even if the writer were to create
    // missing folders.
    write_text(sub, "not a folder");
    ASSERT_TRUE(tw->click("base-sort-words"));
    // Only the start is compared, because the rest is the reason for the failure.
    EXPECT_TRUE(w().feedback->status_message.starts_with("保存失败: "))
        << w().feedback->status_message;
    EXPECT_TRUE(board().save_error.has_value());
    // The model and the header keep the new sort although nothing reached the disk.
    EXPECT_EQ(board().model.document().sort_by, BaseSortColumn::Words);
    EXPECT_EQ(tw->find("base-sort-words")->text, "词数 ↑");
}

TEST_F(BaseBoardWindowTest, RowsFollowTheVaultAndStaleBuildsAreDropped) {
    open_base(kBase);
    write_text(vault_dir / "Later.md", "---\nstatus: todo\n---\nnew\n");
    // Taken before the requests, so the counter can be compared with it afterwards.
    const uint64_t builds = board().rows_build;
    update([](AppWindow& win, auto& cx) {
        // Comes first so that the builds see Later.md in the tree.
        win.vault.refresh_tree();
        // Two builds asked for before either lands: only the newer counts.
        refresh_base_rows(win, cx);
        refresh_base_rows(win, cx);
    });
    // The counter goes up with the request, not with the landing: both requests count even though
    // the first one's rows are dropped.
    EXPECT_EQ(board().rows_build, builds + 2);
    tw->run_until_parked();
    tw->draw();
    EXPECT_FALSE(board().rows_pending);
    EXPECT_EQ(tw->find("base-title")->text, "📊 任务表 (10 条记录)");
    EXPECT_TRUE(tw->find(row_id("Later.md")));
}

// A base shown before the link graph lands counts its links once it does.
TEST_F(BaseBoardWindowTest, LinkCountsFollowTheGraphWhenItLands) {
    open_base(kBase);
    // Beta.md goes from no links to two.
    write_text(vault_dir / "Beta.md", "# Beta\n\n[[Alpha]] and [[Done]]\n");
    // No row refresh is asked for here, so the count can change only if the landing graph brings
    // one about.
    update([](AppWindow& win, auto& cx) {
        win.vault.refresh_tree();
        index_vault_in_background(win, cx);
    });
    tw->run_until_parked();
    tw->draw();
    auto beta = tw->find(row_id("Beta.md"));
    ASSERT_TRUE(beta);
    // Outgoing links are the last cell of the row, so the row's text ends with their count.
    EXPECT_TRUE(beta->text.ends_with("2")) << beta->text;
}

TEST_F(BaseBoardWindowTest, Screenshots) {
    BaseDocument doc{.title = "项目看板", .sort_by = BaseSortColumn::Status};
    for (int i = 0; i < 30; ++i) {
        const char* statuses[] = {"todo", "doing", "done", "", "Blocked"};
        // Remainders spread the values: i = 7 gives done, t3 and #q1. The 30 notes fall six to a
        // status, and with the nine others they make the 39 records checked below.
        write_text(
            vault_dir / "Work" / fmt::format("Task {:02}.md", i),
            fmt::format("---\nstatus: {}\ntags: [work, t{}]\n---\nStep {} of the plan #q{}\n",
                        statuses[i % 5], i % 4, i, i % 3));
    }
    for (bool light : {false, true}) {
        SCOPED_TRACE(light);
        doc.view_mode = bases::BaseViewMode::Table;
        // Writing the base anew returns it to the table; the kanban click of the previous pass was
        // saved to the same file.
        open_base(doc.to_json_pretty());
        if (light) update([](AppWindow& win, auto& cx) { toggle_theme(win, cx); });
        save_shot(fmt::format("base-table-by-status-{}.png", light ? "light" : "dark"));
        ASSERT_TRUE(tw->click("base-view-kanban-btn"));
        save_shot(fmt::format("base-kanban-{}.png", light ? "light" : "dark"));
    }
    // Beside the right sidebar the header's right group wraps below the
    // title and pills instead of squeezing the title away.
    update([](AppWindow& win, auto& cx) {
        // The loop ended in the light theme, so this goes back to the dark one that the last
        // screenshot is named after.
        toggle_theme(win, cx);
        win.chrome->right_sidebar_open = true;
    });
    // The loop also ended on the kanban layout.
    ASSERT_TRUE(tw->click("base-view-table-btn"));
    auto title = tw->find("base-title");
    auto filter = tw->find("base-filter-input");
    ASSERT_TRUE(title && filter);
    EXPECT_EQ(title->text, "📊 项目看板 (39 条记录)");
    // Wrapping means that the filter's top edge lies below the title's bottom edge; side by side
    // the two would overlap vertically.
    EXPECT_GT(filter->bounds.origin.y, title->bounds.origin.y + title->bounds.size.height);
    save_shot("base-table-narrow-dark.png");
}

}  // namespace
}  // namespace ombrix::app::testing::base_board_window_test
