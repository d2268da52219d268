/*
 * Finds open check box lines across the vault's notes and ticks one of them off by its line
 * number. Both sides use the same test for an open task and the same listed form of its text, so
 * an item from the listing can be checked again before its line is changed. Line numbers count
 * from the first body line, starting at 1, and are turned into whole-file lines only when a task
 * is completed.
 */
#include "ombrix/vault/tasks.hpp"

#include <fmt/format.h>

#include "byte_finder.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

// The text after the check box when the line is an open task.
std::optional<std::string_view> open_task_rest(std::string_view line) {
    std::string_view rest = core::trim_start(line);
    // Both prefixes are six bytes long, so one cut serves both. The blank after the box is
    // required: "- [ ]" at the end of a line is no open task.
    if (rest.starts_with("- [ ] ") || rest.starts_with("* [ ] ")) return rest.substr(6);
    return std::nullopt;
}

// The text a task list shows for the rest of an open task's line.
std::string listed_task_text(std::string_view rest) {
    std::string task = detail::trimmed_cut(rest, kTaskTextChars);
    if (task.empty()) task = kUnnamedTaskText;
    return task;
}

}  // namespace

// For display only: the translated name is not what complete_task_at_line compares with, so its
// expected text must be the listed one.
std::string_view shown_task_text(std::string_view listed, bool chinese) {
    if (!chinese && listed == kUnnamedTaskText) return "(untitled task)";
    return listed;
}

std::vector<VaultTaskItem> find_open_tasks(Vault& vault) {
    std::vector<VaultTaskItem> out;
    // Every open task holds these bytes; notes without them are not walked.
    const auto box = detail::ByteFinder::exact("[ ] ");
    detail::NoteReader notes(vault);
    detail::for_each_file(vault.tree(), [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Markdown) return true;
        auto entry = notes.read(node);
        if (!entry) return true;
        std::string_view text = entry->raw();
        // A note without the box bytes is dropped before its title is made or its lines are split.
        if (!box.contains(text)) return true;
        std::string title = detail::note_title(node);
        detail::FrontMatterSkip front;
        bool fenced = false;
        core::for_each_line<core::LineEnds::LfOrCrLf>(text, [&](const core::TextLine& text_line) {
            const std::string_view line = text_line.text;
            const size_t number = text_line.number;
            // The header goes first, so a fence marker inside it cannot flip `fenced`.
            if (front.skip(line, number)) return true;
            if (detail::is_fence_marker(line, true)) {
                fenced = !fenced;
                return true;
            }
            if (fenced) return true;
            auto rest = open_task_rest(line);
            if (!rest) return true;
            // Numbered as the note's editor numbers its body.
            const std::optional<size_t> shown = entry->body_line(number);
            // A line with no place in the body has no number to show and is left out.
            if (!shown) return true;
            out.push_back(VaultTaskItem{node.path, title, listed_task_text(*rest), *shown});
            // False ends the walk over this note's lines; the outer return then ends the walk over
            // the files, so the list stops at kMaxOpenTasks.
            return out.size() < kMaxOpenTasks;
        });
        return out.size() < kMaxOpenTasks;
    });
    return out;
}

core::Result<bool> complete_task_at_line(Vault& vault, const fs::path& note, size_t line,
                                         const TaskLineCheck& check) {
    // Line numbers start at 1, so 0 is no line. False means nothing was changed, while an error
    // means a read or write failed.
    if (line == 0) return false;
    auto checked = vault.confine(note);
    const fs::path resolved = checked.value_or(vault.resolve_path(note));
    auto text =
        checked ? vault.read_raw(resolved) : core::Result<std::string>(core::fail(checked.error()));
    if (!text) {
        return core::fail(std::move(text.error())
                              .context(fmt::format("Failed to read note for task toggle: {}",
                                                   core::quoted_path(resolved))));
    }
    // `line` counts from the body's first line, as the editor does.
    const ParsedNote parts = Frontmatter::parse_with_header(*text);
    // The body is a view into `text`, so the pointer difference is its offset. An empty body need
    // not point into the text, so the end of the text is used.
    const size_t body_offset =
        parts.body.empty() ? text->size() : static_cast<size_t>(parts.body.data() - text->data());
    line += CachedNoteEntry::header_line_count(*text, body_offset);
    auto views = core::split_at_line_feeds(*text);
    if (line > views.size()) return false;
    std::string_view piece = views[line - 1];
    auto rest = open_task_rest(piece);
    if (!rest) return false;
    // Guards against a note that changed since it was listed: if another task now stands on that
    // line, nothing is written.
    if (check.expected_text && listed_task_text(*rest) != *check.expected_text) return false;
    std::vector<std::string> pieces(views.begin(), views.end());
    std::string& target = pieces[line - 1];
    // The line passed open_task_rest, so only blanks and a bullet come before this first match,
    // and a later "[ ]" in the task text is left alone.
    size_t box = target.find("[ ]");
    target.replace(box, 3, "[x]");
    std::string joined = core::join_with_line_feeds(pieces);
    // Keeps the file's final line feed when the joined pieces do not end with one.
    if (text->ends_with('\n') && !joined.ends_with('\n')) joined.push_back('\n');
    if (auto written = vault.write_raw(resolved, joined); !written) {
        return core::fail(std::move(written.error())
                              .context(fmt::format("Failed to write completed task to {}",
                                                   core::quoted_path(resolved))));
    }
    return true;
}

}  // namespace ombrix::vault
