/*
 * Builds the rows of the completion popup by case-insensitive substring matching, and moves the
 * highlight through them. Typed text is lower-cased once per call and looked for in each candidate
 * in list order, with no ranking by how well it matches. Note stems bring their lower-cased forms
 * along, while headings, tags and command labels are lowered during the search. Slash rows still
 * carry the date token, which expand_today_token replaces in a separate step.
 */
#include "editor_tools/inline_completion.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Each row holds the key, the Chinese label and insert, then the English label and insert. Keys
// are compared with a lowered query without being lowered themselves, so they must be written in
// lower case. The size is spelled out: with fewer rows than 20, the rest would be blank entries
// that an empty query lists.
constexpr std::array<BuiltinSlashCommand, 20> kBuiltinSlashCommands{{
    {"h1", "H1 标题", "# ", "H1 Heading", "# "},
    {"h2", "H2 标题", "## ", "H2 Heading", "## "},
    {"h3", "H3 标题", "### ", "H3 Heading", "### "},
    {"todo", "☑️ 待办", "- [ ] ", "☑️ To-do", "- [ ] "},
    {"callout", "💡 提示块", "> [!NOTE] 提示\n> ", "💡 Callout", "> [!NOTE] Note\n> "},
    {"warning", "⚠️ 警告块", "> [!WARNING] 注意\n> ", "⚠️ Warning",
     "> [!WARNING] Caution\n> "},
    {"tip", "🔥 技巧块", "> [!TIP] 技巧\n> ", "🔥 Tip", "> [!TIP] Tip\n> "},
    {"risk", "🚨 风险块", "> [!风险] 风险点\n> ", "🚨 Risk", "> [!DANGER] Risk\n> "},
    {"review", "⏳ 待评审", "> [!待评审] 评审要点\n> ", "⏳ Needs Review",
     "> [!TODO] Points to review\n> "},
    {"shipped", "✅ 已上线", "> [!已上线] 交付说明\n> ", "✅ Shipped",
     "> [!SUCCESS] Release notes\n> "},
    {"arch", "📐 架构块", "> [!架构] 架构设计\n> ", "📐 Architecture", "> [!ARCH] Architecture\n> "},
    {"quote", "❝ 引用块", "> ", "❝ Quote", "> "},
    {"table", "📊 表格", "| 列1 | 列2 |\n| --- | --- |\n| 内容 | 内容 |\n", "📊 Table",
     "| Column 1 | Column 2 |\n| --- | --- |\n| Content | Content |\n"},
    {"mermaid", "🗺️ 流程图", "```mermaid\nflowchart LR\n  A[输入] --> B[输出]\n```\n",
     "🗺️ Flowchart", "```mermaid\nflowchart LR\n  A[Input] --> B[Output]\n```\n"},
    {"code", "💻 代码块", "```rust\n\n```\n", "💻 Code Block", "```rust\n\n```\n"},
    {"math", "∑ 公式块", "$$\nE = mc^2\n$$\n", "∑ Math Block", "$$\nE = mc^2\n$$\n"},
    {"footnote", "📌 脚注", "[^1]\n\n[^1]: ", "📌 Footnote", "[^1]\n\n[^1]: "},
    {"toc", "📑 目录 [TOC]", "[TOC]\n", "📑 Table of Contents [TOC]", "[TOC]\n"},
    {"date", "📅 今日日期", "__TODAY__ ", "📅 Today's Date", "__TODAY__ "},
    {"hr", "─── 分割线", "\n---\n", "─── Divider", "\n---\n"},
}};

bool contains(std::string_view haystack, std::string_view needle) {
    return needle.empty() || haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::span<const BuiltinSlashCommand> builtin_slash_commands() {
    return kBuiltinSlashCommands;
}

// Lowering comes after sorting and removing duplicates, so `lowered[i]` belongs to `stems[i]`;
// note_name_items relies on the two having equal length and order. Stems that differ only in case
// both stay.
NoteStems make_note_stems(std::vector<std::string> stems) {
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    NoteStems out;
    out.lowered.reserve(stems.size());
    for (const std::string& s : stems) out.lowered.push_back(core::to_lower(s));
    out.stems = std::move(stems);
    return out;
}

std::vector<InlineCompletionItem> note_name_items(const NoteStems& stems, std::string_view typed) {
    std::string query = core::to_lower(typed);
    std::vector<InlineCompletionItem> items;
    // The search ends at the eighth hit, so later stems are not looked at.
    for (size_t i = 0; i < stems.stems.size() && items.size() < kMaxListedCandidates; ++i) {
        if (!contains(stems.lowered[i], query)) continue;
        items.push_back({fmt::format("[[{}]]", stems.stems[i]), stems.stems[i]});
    }
    return items;
}

std::optional<HeadingQuery> split_heading_query(std::string_view typed) {
    size_t hash = typed.find('#');
    if (hash == std::string_view::npos) return std::nullopt;
    // Only the first "#" splits: "Plan # Goals#Q1" gives the note "Plan" and the heading
    // "goals#q1".
    return HeadingQuery{std::string(core::trim(typed.substr(0, hash))),
                        core::to_lower(core::trim(typed.substr(hash + 1)))};
}

std::vector<InlineCompletionItem> heading_items(std::span<const std::string> headings,
                                                const HeadingQuery& query) {
    std::vector<InlineCompletionItem> items;
    for (const std::string& heading : headings) {
        if (items.size() >= kMaxListedCandidates) break;
        // `query.heading` must already be lower-cased, as split_heading_query leaves it; an
        // upper-case letter in it would match nothing.
        if (!contains(core::to_lower(heading), query.heading)) continue;
        std::string insert = query.note_name.empty()
                                 ? fmt::format("#{}", heading)
                                 : fmt::format("{}#{}", query.note_name, heading);
        // Braced initializers run left to right, so the label is formatted before `insert` is
        // moved from.
        items.push_back({fmt::format("[[{}]]", insert), std::move(insert)});
    }
    return items;
}

std::vector<InlineCompletionItem> tag_items(std::span<const vault::TagCount> tags,
                                            std::string_view typed) {
    std::string query = core::to_lower(typed);
    std::vector<InlineCompletionItem> items;
    for (const auto& [tag, count] : tags) {
        if (items.size() >= kMaxListedCandidates) break;
        if (!contains(core::to_lower(tag), query)) continue;
        items.push_back({fmt::format("#{}", tag), tag});
    }
    return items;
}

std::vector<InlineCompletionItem> slash_items(std::string_view typed,
                                              std::span<const plugins::PluginSlashCommand> plugin,
                                              std::string_view locale_code) {
    std::string query = core::to_lower(typed);
    const bool chinese = prefers_chinese(locale_code);
    std::vector<InlineCompletionItem> items;
    for (const BuiltinSlashCommand& c : kBuiltinSlashCommands) {
        std::string_view label = chinese ? c.label : c.label_en;
        if (contains(c.key, query) || contains(core::to_lower(label), query))
            items.push_back({std::string(label), std::string(chinese ? c.insert : c.insert_en)});
    }
    // Plugin commands follow the built-ins whatever the match, and their label and snippet do not
    // depend on the locale.
    for (const plugins::PluginSlashCommand& c : plugin) {
        if (contains(core::to_lower(c.name), query) || contains(core::to_lower(c.label), query))
            items.push_back({c.label, c.snippet});
    }
    return items;
}

std::string expand_today_token(std::string_view insert, std::optional<core::LocalDateTime> now) {
    std::string today = now ? fmt::format("{:04}-{:02}-{:02}", now->year, now->month, now->day)
                            : std::string("Today");
    std::string out;
    size_t from = 0;
    // The search runs over `insert`, not over the output, so inserted dates are never scanned
    // again. On March 5, 2024, "__TODAY__ " becomes "2024-03-05 " with its trailing space kept.
    for (size_t at; (at = insert.find(kTodayToken, from)) != std::string_view::npos;
         from = at + kTodayToken.size()) {
        out.append(insert.substr(from, at - from));
        out.append(today);
    }
    out.append(insert.substr(from));
    return out;
}

size_t step_completion_index(size_t selected, size_t count, int64_t step) {
    if (count == 0) return 0;
    auto n = static_cast<int64_t>(count);
    int64_t from = static_cast<int64_t>(std::min(selected, count - 1));
    // The remainder can be negative, so `n` is added before the second one. In 5 rows, a step of
    // -1 from row 0 gives -1, then 4; a stale `selected` of 9 counts as 4, and a step of 1 gives
    // 0.
    return static_cast<size_t>(((from + step) % n + n) % n);
}

size_t shown_completion_index(size_t selected, size_t count) {
    // The empty case is handled first because `count - 1` would wrap around at 0.
    return count == 0 ? 0 : std::min(selected, count - 1);
}

}  // namespace ombrix::app
