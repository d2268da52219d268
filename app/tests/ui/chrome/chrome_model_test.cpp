// The chrome's decisions without a window: crumbs, status texts, tab
// buttons and looks, toolbar controls, menu rows and placement.

#include <gtest/gtest.h>

#include "ombrix/core/uuid.hpp"
#include "ui/chrome/breadcrumbs/breadcrumb_trail.hpp"
#include "ui/chrome/context_menus/menu_placement.hpp"
#include "ui/chrome/context_menus/menu_rows.hpp"
#include "ui/chrome/status_bar/status_model.hpp"
#include "ui/chrome/tab_strip/tab_strip_model.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"
#include "ui/update/update_state.hpp"

namespace chrome_model_test {

using namespace ombrix;
using namespace ombrix::app;
namespace fs = std::filesystem;

namespace {

// A crumb holds its depth from 0, the label to show and the full path of its folder. The paths
// grow from the root, so the second crumb of the first case is /home/u/Notes/Projects/2024. The
// document's own name gives no crumb, which is why a note directly in the root expects an empty
// list.
TEST(BreadcrumbTrailTest, FoldersBetweenTheRootAndTheDocument) {
    struct Case {
        const char* name;
        fs::path root;
        fs::path doc;
        std::vector<FolderCrumb> crumbs;
    };
    // The root has to match by whole path components: /v/No is a text prefix of /v/Notes but not
    // its parent. In the last case only the label gets the replacement character; the path keeps
    // the raw byte, since a repaired path would name another folder.
    const Case cases[] = {
        {"two folders",
         "/home/u/Notes",
         "/home/u/Notes/Projects/2024/plan.md",
         {{0, "Projects", "/home/u/Notes/Projects"}, {1, "2024", "/home/u/Notes/Projects/2024"}}},
        {"at the root", "/home/u/Notes", "/home/u/Notes/plan.md", {}},
        {"root with a trailing slash", "/v/", "/v/a/b.md", {{0, "a", "/v/a"}}},
        {"outside the root", "/home/u/Notes", "/home/u/Other/plan.md", {}},
        {"a name that only starts like the root", "/v/No", "/v/Notes/a/b.md", {}},
        {"vault at /", "/", "/x/y.md", {{0, "x", "/x"}}},
        {"invalid UTF-8 replaced", "/v", "/v/bad\xff/n.md", {{0, "bad\xEF\xBF\xBD", "/v/bad\xff"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder_crumbs(c.root, c.doc), c.crumbs);
    }
}

// The second argument is the fallback name, used when the root has no last component, as with "/".
// A trailing slash doesn't count as a missing name.
TEST(BreadcrumbTrailTest, VaultNamesAndGlyphs) {
    EXPECT_EQ(vault_display_name("/home/u/Notes", "Vault"), "Notes");
    EXPECT_EQ(vault_display_name("/home/u/Notes/", "Vault"), "Notes");
    EXPECT_EQ(vault_display_name("/", "Vault"), "Vault");
    EXPECT_EQ(vault_display_name("/", "本地笔记"), "本地笔记");
    // Unlike a crumb's label, a vault name with invalid UTF-8 isn't repaired: the fallback
    // replaces it whole.
    EXPECT_EQ(vault_display_name("/v/bad\xff", "Vault"), "Vault");
    EXPECT_EQ(document_glyph(ViewKind::Markdown, true), "🔒");
    EXPECT_EQ(document_glyph(ViewKind::Canvas, false), "🧩");
    EXPECT_EQ(document_glyph(ViewKind::Terminal, false), "💻");
    EXPECT_EQ(document_glyph(ViewKind::AgentChat, false), "🤖");
}

// A label is either a text key with the other two fields empty, or an empty key with a fixed
// Chinese and English text, as for the chat and the terminal.
TEST(StatusModelTest, ModeLabels) {
    struct Case {
        ViewModeFlags flags;
        ModeLabel label;
    };
    // The first flag after the kind gives the graph label even for a canvas. For Markdown the last
    // flag alone is enough for split, whatever the one before it says; without it, that middle
    // flag chooses source over preview.
    const Case cases[] = {
        {{ViewKind::Canvas, true, false, false}, {"status.mode.graph", {}, {}}},
        {{ViewKind::Markdown, false, true, true}, {"status.mode.split", {}, {}}},
        {{ViewKind::Markdown, false, false, true}, {"status.mode.split", {}, {}}},
        {{ViewKind::Markdown, false, true, false}, {"status.mode.source", {}, {}}},
        {{ViewKind::Markdown, false, false, false}, {"status.mode.preview", {}, {}}},
        {{ViewKind::Pdf, false, false, false}, {"status.mode.pdf", {}, {}}},
        {{ViewKind::Other, false, false, false}, {"status.mode.other", {}, {}}},
        {{ViewKind::AgentChat, false, false, false}, {{}, "AI 助手", "AI Chat"}},
        {{ViewKind::Terminal, false, false, false}, {{}, "终端", "Terminal"}},
    };
    for (const auto& c : cases) EXPECT_EQ(status_mode_label(c.flags), c.label);
}

TEST(StatusModelTest, MetricsAreCountedOncePerRevision) {
    StatusMetricsMemo memo;
    std::string text = "one two\nthree";
    TextRevision r{
        .editor_revision = 1, .path = "/v/a.md", .size = text.size(), .data = text.data()};
    // Three words on two lines, as one newline parts two lines. The next call passes the same
    // revision, so it must be answered from the memo, and counts stays at 1.
    EXPECT_EQ(memoised_text_metrics(memo, r, text).words, 3u);
    EXPECT_EQ(memoised_text_metrics(memo, r, text).lines, 2u);
    EXPECT_EQ(memo.counts, 1u);
    r.editor_revision = 2;
    text = "";
    r.size = 0;
    const TextMetrics& empty = memoised_text_metrics(memo, r, text);
    // Empty text has zero lines, not one, so all four figures are 0.
    EXPECT_EQ(empty, (TextMetrics{0, 0, 0, 0}));
    EXPECT_EQ(memo.counts, 2u);
    r.path = "/v/b.md";  // another note at the same revision is counted again
    memoised_text_metrics(memo, r, text);
    EXPECT_EQ(memo.counts, 3u);
}

// The times passed in are a clock the test controls: revision 2 is first seen at 100 ms, looked at
// again at 250 ms and counted at 400 ms. That holds only while kRecountPause is more than 150 ms
// and at most 300 ms, so a change of the constant outside this range needs new times here.
TEST(StatusModelTest, LongTextKeepsItsFiguresUntilEditsPause) {
    using std::chrono::milliseconds;
    StatusMetricsMemo memo;
    // One byte over the limit, so an edit of this text is put off. It has no space and counts as
    // one word; the added " b" makes two, which tells old figures from new ones.
    std::string long_text(kCountAtOnceBytes + 1, 'a');
    std::string longer = long_text + " b";
    TextRevision first{.editor_revision = 1, .path = "/v/big.md", .size = long_text.size()};
    TextRevision second{.editor_revision = 2, .path = "/v/big.md", .size = longer.size()};
    // A note shown for the first time is counted at once, however long.
    FrameMetrics f = text_metrics_for_frame(memo, first, long_text, milliseconds(0));
    EXPECT_EQ(f.metrics->words, 1u);
    EXPECT_FALSE(f.recount_in);
    // An edit keeps the last figures and says when to look again ...
    f = text_metrics_for_frame(memo, second, longer, milliseconds(100));
    EXPECT_EQ(f.metrics->words, 1u);
    EXPECT_EQ(f.recount_in, kRecountPause);
    f = text_metrics_for_frame(memo, second, longer, milliseconds(250));
    // The wait runs from the first frame that showed revision 2, not from the latest frame: 250 -
    // 100 = 150 ms have passed. If each frame started it afresh, a window that keeps drawing would
    // never recount.
    EXPECT_EQ(f.recount_in, kRecountPause - milliseconds(150));
    EXPECT_EQ(memo.counts, 1u);
    // ... and counts once the edits have paused.
    f = text_metrics_for_frame(memo, second, longer, milliseconds(400));
    EXPECT_EQ(f.metrics->words, 2u);
    EXPECT_FALSE(f.recount_in);
    EXPECT_EQ(memo.counts, 2u);

    // A short text, or another note, is counted in the frame that shows it.
    std::string short_text = "one two";
    // Shown 1 ms after the last count, so no pause has passed; the seven bytes are counted at once
    // because they are under the limit.
    TextRevision small{.editor_revision = 3, .path = "/v/big.md", .size = short_text.size()};
    EXPECT_EQ(text_metrics_for_frame(memo, small, short_text, milliseconds(401)).metrics->words,
              2u);
    // As long as the first text and 1 ms after the previous frame, yet there is no wait: the
    // figures on show belong to another path and can't stand in for this note.
    TextRevision other{.editor_revision = 4, .path = "/v/other.md", .size = long_text.size()};
    f = text_metrics_for_frame(memo, other, long_text, milliseconds(402));
    EXPECT_EQ(f.metrics->words, 1u);
    EXPECT_FALSE(f.recount_in);
}

TEST(StatusModelTest, ALongNoteShownAgainUnchangedIsNotCountedAgain) {
    using std::chrono::milliseconds;
    StatusMetricsMemo memo;
    const std::string a(kCountAtOnceBytes + 10, 'a');
    std::string b = std::string(kCountAtOnceBytes, 'b') + " two";
    uint64_t editor_revision = 0;
    // Each call raises the editor revision, as if the note were opened anew, so a known note can't
    // be recognised by its revision. The time stays at 0 ms, so no pause ever ends and a count can
    // come only from a switch of notes.
    auto show = [&](const char* path, const std::string& text) {
        TextRevision r{.editor_revision = ++editor_revision, .path = path, .size = text.size()};
        return text_metrics_for_frame(memo, r, text, milliseconds(0)).metrics->words;
    };
    EXPECT_EQ(show("/v/a.md", a), 1u);
    EXPECT_EQ(show("/v/b.md", b), 2u);
    EXPECT_EQ(memo.counts, 2u);
    // Switching back and forth counts nothing more.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(show("/v/a.md", a), 1u);
        EXPECT_EQ(show("/v/b.md", b), 2u);
    }
    EXPECT_EQ(memo.counts, 2u);
    // A note whose text changed meanwhile (on disk, in another pane) is
    // counted again when shown.
    EXPECT_EQ(show("/v/a.md", a), 1u);
    // Showing a.md just before makes the next call a switch back to b.md. Were b.md still on show,
    // its longer text would pass for an edit and keep the old figure of 2.
    b += " three";
    EXPECT_EQ(show("/v/b.md", b), 3u);
    EXPECT_EQ(memo.counts, 3u);
    // The same text under another path is another note.
    EXPECT_EQ(show("/v/copy.md", a), 1u);
    // The four counts are a.md, b.md, b.md with its new text, and copy.md.
    EXPECT_EQ(memo.counts, 4u);
    // Only the last few notes are kept.
    for (int i = 0; i < 6; ++i) show(("/v/n" + std::to_string(i) + ".md").c_str(), a);
    // Nine paths have been shown by now, so the list of counted notes has to drop old entries to
    // stay within its limit.
    EXPECT_LE(memo.counted_notes.size(), kCountedNotesKept);
}

TEST(StatusModelTest, UpdateSegments) {
    struct Case {
        AutoUpdateStatus::Value status;
        bool zh;
        UpdateSegment segment;
    };
    // Idle, up to date and failed all expect the default segment, so a failed check shows nothing
    // here. The version is stored without its "v", which the text adds: "2.1" becomes "v2.1".
    const Case cases[] = {
        {AutoUpdateStatus::Idle{}, true, {}},
        {AutoUpdateStatus::Checking{}, true, {UpdateSegmentKind::Progress, "🔄 检查更新中..."}},
        {AutoUpdateStatus::Checking{},
         false,
         {UpdateSegmentKind::Progress, "🔄 Checking updates..."}},
        {AutoUpdateStatus::Downloading{"2.1"},
         false,
         {UpdateSegmentKind::Progress, "⬇ Downloading v2.1..."}},
        {AutoUpdateStatus::Installing{"2.1"},
         true,
         {UpdateSegmentKind::Progress, "⚙️ 安装更新 v2.1..."}},
        {AutoUpdateStatus::Installed{"2.1", {}},
         false,
         {UpdateSegmentKind::Restart, "✨ Restart to Update v2.1"}},
        {AutoUpdateStatus::UpToDate{"2.0"}, false, {}},
        {AutoUpdateStatus::Failed{"x"}, false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(update_segment({c.status}, c.zh), c.segment);
}

TEST(TabStripModelTest, ButtonsByCountIndexAndPin) {
    struct Case {
        size_t index, count;
        bool pinned;
        TabButtons buttons;
    };
    // The first two flags follow the tab's place: index 0 of 3 lacks the first, index 2 of 3 lacks
    // the second, and index 1 has both. The last flag needs more than one tab and no pin.
    const Case cases[] = {
        {0, 1, false, {false, false, true, false}},  // a single tab keeps only 📌
        {0, 1, true, {false, false, true, false}},  {0, 3, false, {false, true, true, true}},
        {1, 3, false, {true, true, true, true}},    {2, 3, false, {true, false, true, true}},
        {1, 3, true, {true, true, true, false}},  // pinned: no ×
    };
    for (const auto& c : cases) EXPECT_EQ(tab_buttons(c.index, c.count, c.pinned), c.buttons);
}

TEST(TabStripModelTest, ActiveLookFollowsTheWindow) {
    core::UuidGenerator ids;
    fs::path a = "/v/a.md", b = "/v/b.md";
    auto note_a = workspace::TabItem::note(ids, a);
    auto note_a2 = workspace::TabItem::note(ids, a);
    auto note_b = workspace::TabItem::note(ids, b);
    auto chat = workspace::TabItem::ai_chat(ids);
    // open_path points at the local path, so that path must outlive the state. The tabs are
    // compared with it by file, not by identity.
    ActiveLookState s{.open_path = &a};
    EXPECT_TRUE(tab_looks_active(note_a, s));
    EXPECT_TRUE(tab_looks_active(note_a2, s));  // two tabs of one file both look active
    EXPECT_FALSE(tab_looks_active(note_b, s));
    EXPECT_FALSE(tab_looks_active(chat, s));
    // A chat tab has no file to compare, so the kind of view decides for it.
    s.view_kind = ViewKind::AgentChat;
    EXPECT_TRUE(tab_looks_active(chat, s));
    // The graph covers the tabs' content: neither looks active, though open_path still names
    // note_a's file and view_kind still fits the chat.
    s.graph_view = true;
    EXPECT_FALSE(tab_looks_active(note_a, s));
    EXPECT_FALSE(tab_looks_active(chat, s));
}

TEST(TabStripModelTest, Glyphs) {
    core::UuidGenerator ids;
    struct Case {
        workspace::TabItem tab;
        bool encrypted;
        std::string_view glyph;
    };
    // Notes get their glyph from the file extension, with 📎 for one that has no glyph of its own.
    // The lock replaces a note's glyph, while the chat tab keeps 🤖 even with the flag set.
    const Case cases[] = {
        {workspace::TabItem::note(ids, "/v/a.md"), false, "📄"},
        {workspace::TabItem::note(ids, "/v/a.md"), true, "🔒"},
        {workspace::TabItem::note(ids, "/v/pic.png"), false, "🖼️"},
        {workspace::TabItem::note(ids, "/v/paper.pdf"), false, "📑"},
        {workspace::TabItem::note(ids, "/v/data.bin"), false, "📎"},
        {workspace::TabItem::canvas(ids, "/v/b.canvas"), false, "🧩"},
        {workspace::TabItem::drawing(ids, "/v/c.draw"), false, "🎨"},
        {workspace::TabItem::terminal(ids), false, "💻"},
        {workspace::TabItem::ai_chat(ids), true, "🤖"},
    };
    for (const auto& c : cases) EXPECT_EQ(tab_glyph(c.tab, c.encrypted), c.glyph);
}

TEST(ToolbarModelTest, ControlsByDocumentKind) {
    // The first result repeats the first argument, the third is the opposite of the second
    // argument, and the middle one needs both the first argument true and the second false.
    EXPECT_EQ(toolbar_controls(true, false), (ToolbarControls{true, true, true}));
    EXPECT_EQ(toolbar_controls(true, true), (ToolbarControls{true, false, false}));
    EXPECT_EQ(toolbar_controls(false, false), (ToolbarControls{false, false, true}));
    EXPECT_EQ(toolbar_controls(false, true), (ToolbarControls{false, false, false}));
    // At most one button is lit. With the first argument true, the second lights the last button
    // whatever follows; otherwise the third and fourth together light the third button, the third
    // alone the first, and neither the second.
    EXPECT_EQ(active_mode(true, false, true, true), (ModeButtons{false, false, true, false}));
    EXPECT_EQ(active_mode(true, false, true, false), (ModeButtons{true, false, false, false}));
    EXPECT_EQ(active_mode(true, false, false, false), (ModeButtons{false, true, false, false}));
    EXPECT_EQ(active_mode(true, true, true, true), (ModeButtons{false, false, false, true}));
    EXPECT_EQ(active_mode(false, false, false, false), (ModeButtons{}));
}

// Width is given up from the last control to the first: labels shrink to icons, and an item with
// icon width 0 leaves instead. Controls go to the menu only when icons alone don't fit, again from
// the end.
TEST(ToolbarModelTest, ControlsGiveWayToIconsThenToTheMenu) {
    using F = ControlFit;
    // Three controls 100 px labelled / 20 px as icons, and a status text of
    // 80 px without an icon; gaps of 10 px, a 20 px "»" button.
    const FitItem items[] = {{100, 20}, {100, 20}, {80, 0}, {100, 20}};
    struct Case {
        std::optional<float> available;
        std::vector<F> fits;
    };
    // All labels need 380 px and three gaps, 410 in total, so 409 already shrinks the last one. At
    // 250 the row takes 100 + 100 + 20 and two gaps, 240: the departed status text adds no "»"
    // button. Three icons need 80. At 79 a control must go to the menu, and "»" then takes its own
    // width and gap: two icons with it would need 80 again, so just one stays, at 50.
    const Case cases[] = {
        {std::nullopt, {F::Labelled, F::Labelled, F::Labelled, F::Labelled}},  // not measured
        {-30, {F::Overflow, F::Overflow, F::Overflow, F::Overflow}},           // no room at all
        {410, {F::Labelled, F::Labelled, F::Labelled, F::Labelled}},
        {409, {F::Labelled, F::Labelled, F::Labelled, F::Icon}},
        {300, {F::Labelled, F::Labelled, F::Overflow, F::Icon}},  // the status text leaves
        {250, {F::Labelled, F::Labelled, F::Overflow, F::Icon}},
        {200, {F::Labelled, F::Icon, F::Overflow, F::Icon}},
        {80, {F::Icon, F::Icon, F::Overflow, F::Icon}},
        {79, {F::Icon, F::Overflow, F::Overflow, F::Overflow}},  // room for "»" and one
        {20, {F::Overflow, F::Overflow, F::Overflow, F::Overflow}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_toolbar_controls(items, c.available, 10, 20), c.fits)
            << c.available.value_or(-1);

    EXPECT_EQ(label_glyph("💾 Save"), "💾");
    EXPECT_EQ(label_glyph("◧ 向右分屏"), "◧");
    // Without a leading symbol the whole label comes back, and a lone symbol is returned as it is,
    // so neither gives an empty icon.
    EXPECT_EQ(label_glyph("Plain words"), "Plain words");
    EXPECT_EQ(label_glyph("💾"), "💾");
}

TEST(MenuPlacementTest, KeptInsideTheWindow) {
    struct Case {
        MenuBox box;
        ui::Point at;
        ui::Size viewport;
        ui::Point placed;
    };
    // Near the bottom the menu moves above the pointer: from 700 its top goes to 480, 220 higher.
    // This is no plain limit on y, since 500 fits and stays. The corner never goes below x 8 and y
    // 12 here, and that bound wins when the window is too small, as with a width of 260.
    const Case cases[] = {
        {kPreviewMenuBox, {995, 100}, {1000, 800}, {740, 100}},
        {kTabMenuBox, {995, 100}, {1000, 800}, {668, 100}},
        {kPreviewMenuBox, {100, 700}, {1000, 800}, {100, 480}},
        {kTabMenuBox, {100, 700}, {1000, 800}, {100, 440}},
        {kPreviewMenuBox, {100, 500}, {1000, 800}, {100, 500}},
        {kPreviewMenuBox, {100, 100}, {260, 800}, {8, 100}},
        {kPreviewMenuBox, {100, 30}, {1000, 230}, {100, 12}},
        {kTabMenuBox, {2, 3}, {1000, 800}, {8, 12}},
    };
    for (const auto& c : cases) {
        ui::Point p = place_menu(c.box, c.at, c.viewport);
        EXPECT_FLOAT_EQ(p.x, c.placed.x);
        EXPECT_FLOAT_EQ(p.y, c.placed.y);
    }
}

TEST(MenuRowsTest, TabRowsByTheirConditions) {
    using R = TabMenuRow;
    struct Case {
        const char* name;
        TabMenuFacts facts;
        std::vector<R> rows;
    };
    // The facts are index, count, pinned, has a file, and has another pane. Index 1 of 3 can move
    // both ways and has tabs to its right to close; index 2 of 3 loses MoveRight and CloseRight. A
    // pin removes Close, and a tab without a file has no path to copy or reveal.
    const Case cases[] = {
        {"single unpinned file tab",
         {0, 1, false, true, false},
         {R::Pin, R::SplitRight, R::CopyPath, R::RevealInTree, R::Separator, R::Close}},
        {"single pinned tab with another pane",
         {0, 1, true, true, true},
         {R::Pin, R::SplitRight, R::MoveToOtherPane, R::CopyPath, R::RevealInTree, R::Separator}},
        {"middle tab without a file",
         {1, 3, false, false, false},
         {R::Pin, R::SplitRight, R::MoveLeft, R::MoveRight, R::Separator, R::Close, R::CloseOther,
          R::CloseRight}},
        {"last tab",
         {2, 3, false, true, false},
         {R::Pin, R::SplitRight, R::MoveLeft, R::CopyPath, R::RevealInTree, R::Separator, R::Close,
          R::CloseOther}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tab_menu_rows(c.facts), c.rows);
    }
}

TEST(MenuRowsTest, PreviewRowsAndSnippets) {
    EXPECT_EQ(preview_menu_rows("").size(), 7u);
    EXPECT_EQ(preview_menu_rows("x").back(), PreviewMenuRow::SearchVault);
    struct Case {
        std::string block;
        std::string snippet;
    };
    // Each of the 70 characters takes three bytes in UTF-8. A cut at 64 bytes would split the
    // 22nd, as 21 of them fill 63; the expected snippet has 64 characters, 192 bytes.
    std::string long_cjk;
    for (int i = 0; i < 70; ++i) long_cjk += "字";
    const Case cases[] = {
        {"  first line  \nsecond", "first line"},
        {"\n \t\r\n  text\r\nmore", "text"},
        {"   \n\t\n", ""},
        {"", ""},
        {std::string(100, 'a'), std::string(64, 'a')},
        {long_cjk, long_cjk.substr(0, 64 * 3)},  // cut at 64 characters, never inside one
    };
    // The snippet is the first line that holds more than white space, trimmed at both ends, "\r"
    // included. A block of blank lines gives an empty snippet.
    for (const auto& c : cases) EXPECT_EQ(search_snippet(c.block), c.snippet);
    // Inside the vault the copied path is relative to the root; a file outside keeps its full
    // path.
    EXPECT_EQ(path_for_copy("/v", "/v/notes/a.md"), "notes/a.md");
    EXPECT_EQ(path_for_copy("/v", "/other/a.md"), "/other/a.md");
}

}  // namespace
}  // namespace chrome_model_test
