/*
 * Drives BaseBoardModel the way a view would: load a base, set rows, call an action, then check
 * the shown rows, the kanban columns and the queued events. Taking events empties the queue, so
 * each check sees only what was queued since the last one. Edits to the document are verified by
 * parsing the text carried by the Changed event. The later tests cover bases that cannot be read,
 * which must open read-only and refuse to be saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/bases/base_board_model.hpp"
#include "ombrix/bases/base_csv.hpp"

namespace base_board_model_test {

namespace {

using namespace ombrix::bases;
using ombrix::vault::NodeType;
namespace ev = base_board_event;

BaseRow make_row(std::string name, NodeType kind, std::string status,
                 std::vector<std::string> tags = {}, uint64_t words = 0) {
    BaseRowFields row;
    // Built before `name` is moved from on the next line.
    row.path = "/v/" + name;
    row.name = std::move(name);
    row.folder = "根目录";
    row.kind = kind;
    row.status = std::move(status);
    row.tags = std::move(tags);
    row.words = words;
    return BaseRow(std::move(row));
}

std::vector<std::string> names(const std::vector<BaseRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r->name);
    return out;
}

class BaseBoardModelTest : public ::testing::Test {
protected:
    // Neither load nor set_rows may queue an event, since the tests count events from here on. The
    // rows are given out of name order and cover each status rank, two spellings of one custom
    // status, padding and a file that is not a note.
    void SetUp() override {
        model.load(BaseDocument{.title = "任务"}.to_json_pretty());
        model.set_rows({
            make_row("b.md", NodeType::Markdown, "done", {"t1", "t2", "t3", "t4", "t5"}, 3),
            make_row("a.md", NodeType::Markdown, "todo", {}, 7),
            make_row("board.canvas", NodeType::Canvas, ""),
            make_row("c.md", NodeType::Markdown, "Blocked"),
            make_row("d.md", NodeType::Markdown, "blocked"),
            make_row("e.md", NodeType::Markdown, " Doing "),
            make_row("f.md", NodeType::Markdown, "in-progress"),
        });
    }

    // The text of the single Changed event queued, or a failure.
    std::string changed_text() {
        // EXPECT is used because ASSERT cannot return from a function with a result; the size
        // check below guards events[0].
        auto events = model.take_events();
        EXPECT_EQ(events.size(), 1u);
        if (events.size() != 1 || !std::holds_alternative<ev::Changed>(events[0])) return {};
        return std::get<ev::Changed>(events[0]).text;
    }

    BaseBoardModel model;
};

// The steps build on each other. The board starts sorted by name ascending, so the first click on
// Name flips it to descending; a click on another column switches to it ascending.
TEST_F(BaseBoardModelTest, SortHeadersFlipOrSwitchAndWriteTheDocument) {
    struct Step {
        BaseSortColumn click;
        BaseSortColumn sort_by;
        bool desc;
        std::vector<std::string> shown;
    } steps[] = {
        {BaseSortColumn::Name,
         BaseSortColumn::Name,
         true,
         {"f.md", "e.md", "d.md", "c.md", "board.canvas", "b.md", "a.md"}},
        {BaseSortColumn::Status,
         BaseSortColumn::Status,
         false,
         {"a.md", "e.md", "f.md", "b.md", "board.canvas", "c.md", "d.md"}},
        {BaseSortColumn::Status,
         BaseSortColumn::Status,
         true,
         {"d.md", "c.md", "board.canvas", "b.md", "f.md", "e.md", "a.md"}},
        {BaseSortColumn::Words,
         BaseSortColumn::Words,
         false,
         {"board.canvas", "c.md", "d.md", "e.md", "f.md", "b.md", "a.md"}},
    };
    for (const auto& s : steps) {
        model.click_sort(s.click);
        BaseDocument written = BaseDocument::from_json_or_default(changed_text());
        EXPECT_EQ(written.sort_by, s.sort_by);
        EXPECT_EQ(written.sort_desc, s.desc);
        // The title must survive a rewrite of the sort settings.
        EXPECT_EQ(written.title, "任务");
        EXPECT_EQ(names(model.shown()), s.shown);
    }
}

// Table is the starting layout, so choosing it queues nothing, and neither does choosing Kanban a
// second time.
TEST_F(BaseBoardModelTest, LayoutButtonOnlyWritesWhenTheLayoutChanges) {
    model.set_view_mode(BaseViewMode::Table);
    EXPECT_TRUE(model.take_events().empty());
    model.set_view_mode(BaseViewMode::Kanban);
    EXPECT_EQ(BaseDocument::from_json_or_default(changed_text()).view_mode, BaseViewMode::Kanban);
    model.set_view_mode(BaseViewMode::Kanban);
    EXPECT_TRUE(model.take_events().empty());
}

// Each case sets both filters, so nothing carries over from the case before.
TEST_F(BaseBoardModelTest, FiltersNarrowTheShownRows) {
    struct Case {
        const char* query;
        std::optional<NodeType> type;
        std::vector<std::string> shown;
    } cases[] = {
        {"", std::nullopt, {"a.md", "b.md", "board.canvas", "c.md", "d.md", "e.md", "f.md"}},
        {"  BLOCKED ", std::nullopt, {"c.md", "d.md"}},
        {"t4", std::nullopt, {"b.md"}},
        {"", NodeType::Canvas, {"board.canvas"}},
        {"board", NodeType::Markdown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        model.set_type_filter(c.type);
        EXPECT_TRUE(model.take_events().empty()) << "the type filter is not written";
        model.set_filter_query(c.query);
        EXPECT_EQ(BaseDocument::from_json_or_default(changed_text()).filter_query, c.query);
        EXPECT_EQ(names(model.shown()), c.shown);
    }
}

// The type filter belongs to the model and not to the document, so a newly loaded base is narrowed
// by it at once.
TEST_F(BaseBoardModelTest, TypeFilterSurvivesLoadingAnotherBase) {
    model.set_type_filter(NodeType::Canvas);
    model.load(BaseDocument{.title = "Other"}.to_json_pretty());
    EXPECT_EQ(model.type_filter(), NodeType::Canvas);
    EXPECT_EQ(names(model.shown()), std::vector<std::string>{"board.canvas"});
}

TEST_F(BaseBoardModelTest, StatusCycleAsksForTheNextStatusOfNotesOnly) {
    struct Case {
        const char* name;
        std::optional<std::string> next;  // none: nothing asked
    } cases[] = {
        {"a.md", "doing"}, {"e.md", "done"}, {"b.md", "todo"},
        {"c.md", "todo"},  {"f.md", "todo"}, {"board.canvas", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& shown = model.shown();
        auto row = std::find_if(shown.begin(), shown.end(),
                                [&](const BaseRow& r) { return r->name == c.name; });
        // Must stop the test here, because the row is dereferenced next.
        ASSERT_NE(row, shown.end());
        model.cycle_status(*row);
        auto events = model.take_events();
        if (!c.next) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(std::get<ev::SetNoteStatus>(events[0]),
                  (ev::SetNoteStatus{fs::path("/v") / c.name, *c.next}));
    }
}

// The new status is stored trimmed and the keys are rebuilt with it, giving rank 1 for "doing". A
// path that no row has must leave the list usable.
TEST_F(BaseBoardModelTest, WrittenStatusShowsAtOnce) {
    model.set_row_status("/v/a.md", " doing ");
    model.set_row_status("/v/missing.md", "done");
    const auto& shown = model.shown();
    EXPECT_EQ(shown[0]->name, "a.md");
    EXPECT_EQ(shown[0]->status, "doing");
    EXPECT_EQ(shown[0].keys().status_rank, 1);
}

// Custom columns follow the order of the shown rows, which is by name: c.md opens "blocked" before
// f.md opens "in-progress". The latter has its own column although it sorts with "doing".
TEST_F(BaseBoardModelTest, KanbanHasFixedColumnsThenCustomOnes) {
    const auto& columns = model.kanban();
    struct Expected {
        const char* key;
        const char* title;
        std::vector<std::string> rows;
    } expected[] = {
        {"todo", "📝 待办 (todo)", {"a.md"}},
        {"doing", "🚧 进行中 (doing)", {"e.md"}},
        {"done", "✅ 已完成 (done)", {"b.md"}},
        {"", "📥 未设置状态", {"board.canvas"}},
        {"blocked", "🏷️ Blocked", {"c.md", "d.md"}},
        {"in-progress", "🏷️ in-progress", {"f.md"}},
    };
    // Stops before the loop could index past the end of `expected`.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(columns[i].key, expected[i].key);
        EXPECT_EQ(columns[i].title, expected[i].title);
        std::vector<std::string> rows;
        // Columns store positions, so names are looked up in the shown list they were built from.
        for (size_t r : columns[i].rows) rows.push_back(model.shown()[r]->name);
        EXPECT_EQ(rows, expected[i].rows);
    }
}

TEST_F(BaseBoardModelTest, KanbanWithNoRowsKeepsTheFourFixedColumns) {
    model.set_filter_query("nothing matches this");
    const auto& columns = model.kanban();
    ASSERT_EQ(columns.size(), 4u);
    for (const auto& c : columns) EXPECT_TRUE(c.rows.empty()) << c.title;
}

// Setting the type filter queues nothing, so exactly the export and the open request remain, in
// call order. The CSV holds the shown rows only: a header and one canvas line, with a placeholder
// for the empty status and an empty tags cell.
TEST_F(BaseBoardModelTest, ExportAndOpenQueueTheirEvents) {
    model.set_type_filter(NodeType::Canvas);
    model.request_export();
    model.open_row(model.shown()[0]);
    auto events = model.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<ev::ExportCsv>(events[0]).csv,
              "名称,目录,类型,状态,标签,词数,出链\nboard.canvas,根目录,Canvas,未设置,,0,0\n");
    EXPECT_EQ(std::get<ev::OpenFile>(events[1]),
              (ev::OpenFile{"/v/board.canvas", NodeType::Canvas}));
}

// The earlier document must not linger: after the failed read the model holds the defaults, and
// the reason appears in the notice.
TEST(BaseBoardModelOpenTest, FileThatCannotBeReadIsReadOnly) {
    BaseBoardModel model;
    model.load(BaseDocument{.title = "Mine"}.to_json_pretty());
    model.load_unreadable("Permission denied");
    EXPECT_TRUE(model.read_only());
    EXPECT_EQ(model.document(), BaseDocument{});
    EXPECT_NE(model.base().notice.find("Permission denied"), std::string::npos);
    EXPECT_FALSE(base_save_text(model.base()).has_value());
}

// Empty text counts as a new base and stays editable, whereas "{}" is valid JSON but is not
// accepted as a base. One bad value rejects the whole document: with "sortBy": "Name" the title
// "T" is dropped too.
TEST(BaseBoardModelOpenTest, UnreadableBaseIsReadOnlyWithTheDefaultView) {
    struct Case {
        const char* text;
        bool read_only;
        const char* title;
    } cases[] = {
        {"", false, "知识库多维表"},
        {R"({"title": "Mine", "viewMode": "kanban"})", false, "Mine"},
        {"{}", true, "知识库多维表"},
        {R"({"title": "T", "sortBy": "Name"})", true, "知识库多维表"},
        {"not json", true, "知识库多维表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BaseBoardModel model;
        model.load(c.text);
        EXPECT_EQ(model.read_only(), c.read_only);
        EXPECT_EQ(model.document().title, c.title);
        // A notice is present exactly when the base is read-only, and saving succeeds exactly when
        // it is not.
        EXPECT_EQ(model.base().notice.empty(), !c.read_only);
        EXPECT_EQ(base_save_text(model.base()).has_value(), !c.read_only);
    }
}

}  // namespace
}  // namespace base_board_model_test
