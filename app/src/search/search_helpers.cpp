/*
 * Parses the "@" and ":" jumps of the search box, builds their hits in the same type as the
 * vault's search results, and orders, groups and steps through hits. Files are told apart by
 * core::path_key throughout, so merging, grouping and scrolling agree on what counts as one file.
 * Hit texts are built in Chinese and english_hit_text recognises them by their exact wording, so a
 * phrase changed in a builder must be changed in its tables too.
 */
#include "search/search_helpers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/path_compare.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// What the line jump shows for a line holding only blanks.
constexpr std::string_view kBlankLinePreview = "(空行)";

std::string first_chars(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < count; ++n) {
        size_t before = i;
        // Undecodable bytes count as one character each, and stepping past them guarantees
        // progress.
        if (!core::decode_utf8(text, i)) i = before + 1;
    }
    return std::string(text.substr(0, i));
}

}  // namespace

std::optional<SearchQuickJump> parse_search_quick_jump(std::string_view text) {
    std::string_view t = core::trim(text);
    if (t.empty()) return std::nullopt;
    // The query is lower-cased here because build_heading_jump_hits lower-cases only the heading
    // before comparing.
    if (t.front() == '@') return QuickJumpHeading{core::to_lower(core::trim(t.substr(1)))};
    if (t.front() != ':') return std::nullopt;
    std::string_view r = core::trim(t.substr(1));
    if (r.empty()) return QuickJumpLine{1};
    // std::from_chars accepts no plus sign, so one is removed by hand. A sign with nothing after
    // it is no jump.
    if (r.front() == '+') r.remove_prefix(1);
    if (r.empty()) return std::nullopt;
    uint64_t number = 0;
    auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), number);
    // The whole rest must be a number that fits: ":12a" stops early and an overflowing number sets
    // ec, and both are then no jump.
    if (ec != std::errc() || end != r.data() + r.size()) return std::nullopt;
    return QuickJumpLine{number == 0 ? 1 : number};
}

vault::SearchHit build_line_jump_hit(const fs::path& note_path, std::string_view note_title,
                                     std::string_view body, uint64_t requested) {
    uint64_t count = std::max<uint64_t>(core::count_lines(body), 1);
    uint64_t line = requested == 0 ? 1 : std::min(requested, count);
    std::string_view target;
    core::for_each_line<core::LineEnds::LfOrCrLf>(body, [&](const core::TextLine& text_line) {
        // True continues the walk and false ends it at the wanted line. If no line carries that
        // number, target stays empty and the blank-line text is shown.
        if (text_line.number != line) return true;
        target = text_line.text;
        return false;
    });
    std::string preview(core::trim(target));
    if (preview.empty()) preview = kBlankLinePreview;
    preview = first_chars(preview, 100);

    vault::SearchHit hit;
    hit.line = static_cast<size_t>(line);
    hit.path = note_path;
    hit.rel_path = std::string(note_title);
    hit.title = fmt::format("📍 跳至第 {} 行", line);
    hit.preview = fmt::format("当前笔记 · 共 {} 行 · {}", count, preview);
    hit.is_file_match = false;
    hit.node_type = vault::NodeType::Markdown;
    return hit;
}

std::vector<SearchResultGroup> group_search_hits(const std::vector<vault::SearchHit>& hits) {
    std::vector<SearchResultGroup> groups;
    std::unordered_map<std::string, size_t> by_path;
    for (size_t i = 0; i < hits.size(); ++i) {
        const vault::SearchHit& hit = hits[i];
        // The index offered is the position the new group will take if the path is new; for a
        // known path try_emplace keeps the old one. Groups therefore stand in the order of their
        // first hits.
        auto [it, inserted] = by_path.try_emplace(core::path_key(hit.path), groups.size());
        if (inserted) {
            groups.push_back(
                SearchResultGroup{hit.path, hit.title, hit.rel_path, hit.node_type, {}});
        }
        // Each hit keeps its index in the flat list, so a row in a group can be traced back to it.
        groups[it->second].hits.emplace_back(i, hit);
    }
    return groups;
}

std::vector<vault::SearchHit> prioritize_recent_search_hits(std::vector<vault::SearchHit> hits,
                                                            const fs::path& root,
                                                            const std::vector<RecentFile>& recent) {
    std::unordered_set<std::string> seen;
    std::vector<vault::SearchHit> result;
    for (const RecentFile& entry : recent) {
        std::error_code ec;
        // Recent files that no longer exist, or whose status cannot be read, are left out before
        // they are marked as seen, so a search hit for the same path can still appear.
        if (!fs::exists(fs::status(entry.path, ec)) || ec) continue;
        if (!seen.insert(core::path_key(entry.path)).second) continue;
        vault::SearchHit hit;
        auto rel = core::strip_path_prefix(entry.path, root);
        hit.rel_path = core::to_valid_utf8(rel ? rel->native() : entry.path.native());
        hit.path = entry.path;
        hit.title = core::file_name_utf8(entry.path).value_or(hit.rel_path);
        hit.preview = fmt::format("🕒 最近访问 · {}", hit.rel_path);
        hit.is_file_match = true;
        hit.node_type = entry.node_type;
        result.push_back(std::move(hit));
    }
    for (vault::SearchHit& hit : hits) {
        // The same set filters the search hits, so the result holds one hit per path: a recent
        // file hides its search hits, and further hits in a file already listed are dropped.
        if (seen.insert(core::path_key(hit.path)).second) result.push_back(std::move(hit));
    }
    return result;
}

std::string english_hit_text(std::string_view text) {
    struct Prefix {
        std::string_view chinese, english;
    };
    // These are the openings of hit texts; whatever follows them, such as a path, is copied
    // unchanged.
    static constexpr Prefix kPrefixes[] = {
        {"文件匹配: ", "File match: "},
        {"🕒 最近访问 · ", "🕒 Recent · "},
    };
    for (const Prefix& p : kPrefixes) {
        if (text.starts_with(p.chinese))
            return std::string(p.english) + std::string(text.substr(p.chinese.size()));
    }
    // "<before>{number}<after>" shapes with one number in the middle.
    struct Shape {
        std::string_view before, after, english_before, english_after;
    };
    static constexpr Shape kShapes[] = {
        {"📍 跳至第 ", " 行", "📍 Go to line ", ""},
        {"当前笔记 · 共 ", " 行 · ", "This note · ", " lines · "},
        {"H", " 大纲标题 #", "H", " heading #"},
    };
    for (const Shape& shape : kShapes) {
        if (!text.starts_with(shape.before)) continue;
        std::string_view rest = text.substr(shape.before.size());
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        // Without digits and the expected text after them the shape does not apply. A title such
        // as "Hello" matches the "H" opening but has no number, so it is returned as it is.
        if (digits == 0 || !rest.substr(digits).starts_with(shape.after)) continue;
        std::string_view tail = rest.substr(digits + shape.after.size());
        // The line jump's stand-in for a blank line is the program's own.
        if (shape.after == " 行 · " && tail == kBlankLinePreview) tail = "(empty line)";
        // "当前笔记 · 共 12 行 · abc" splits into the number 12 and the tail "abc", giving "This note ·
        // 12 lines · abc".
        return std::string(shape.english_before) + std::string(rest.substr(0, digits)) +
               std::string(shape.english_after) + std::string(tail);
    }
    return std::string(text);
}

size_t clamp_search_selection(size_t selected, size_t count) {
    if (count == 0) return 0;
    return std::min(selected, count - 1);
}

size_t step_search_selection_index(size_t selected, size_t count, int64_t step) {
    if (count == 0) return 0;
    auto n = static_cast<int64_t>(count);
    // A selection left over from a longer list is clamped first, so stepping starts from a row
    // that exists.
    int64_t from = static_cast<int64_t>(std::min(selected, count - 1));
    // step % n lies between -n and n exclusive, so adding n keeps the sum from going negative.
    // With 5 rows, from row 0, a step of -1 gives 4 and a step of -7 gives (0 - 2 + 5) % 5 = 3.
    int64_t to = (from + step % n + n) % n;
    return static_cast<size_t>(to);
}

size_t search_scroll_item(const std::vector<vault::SearchHit>& hits, size_t selected,
                          bool grouped_view) {
    if (!grouped_view) return selected;
    std::unordered_map<std::string, size_t> groups;
    for (size_t i = 0; i < hits.size(); ++i) {
        // Numbers the paths by first appearance, as group_search_hits does, so the value found is
        // the selected hit's group. The two must keep the same order, or the list would scroll to
        // another group.
        auto [it, inserted] = groups.try_emplace(core::path_key(hits[i].path), groups.size());
        if (i == selected) return it->second;
    }
    // Reached when the selection lies past the last hit, or there are none.
    return 0;
}

std::vector<vault::SearchHit> build_heading_jump_hits(const fs::path& note_path,
                                                      const std::vector<NoteHeading>& headings,
                                                      std::string_view query) {
    std::vector<vault::SearchHit> hits;
    for (const NoteHeading& heading : headings) {
        // An empty query keeps every heading; otherwise the query must already be in lower case to
        // match.
        if (!query.empty() && core::to_lower(heading.text).find(query) == std::string::npos)
            continue;
        std::string text(core::trim(heading.text));
        vault::SearchHit hit;
        hit.path = note_path;
        hit.title = fmt::format("{} {}", std::string(heading.level, '#'), text);
        // The relative path field carries the heading's text here, much as the line jump puts the
        // note's title in it.
        hit.rel_path = text;
        // The number counts the headings kept so far, not their place in the note: if only the
        // third heading matches, it is shown as #1.
        hit.preview = fmt::format("H{} 大纲标题 #{}", heading.level, hits.size() + 1);
        hit.is_file_match = false;
        hit.node_type = vault::NodeType::Markdown;
        hits.push_back(std::move(hit));
    }
    return hits;
}

}  // namespace ombrix::app
