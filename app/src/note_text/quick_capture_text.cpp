/*
 * Formats a captured text as a timed list item, appends such an item to a note and supplies the
 * starting text of a daily note. The functions return new text and write no file, so the caller
 * joins the steps.
 */
#include "note_text/quick_capture_text.hpp"

#include <fmt/format.h>

#include "note_text/block_edits.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string quick_capture_line(std::string_view text, std::string_view time) {
    text = core::trim(text);
    // The trim above has removed trailing blanks, so a bare "- [ ]" fails this test and becomes a
    // plain item. "[] milk" at 09:30 becomes "- [ ] **09:30** milk".
    if (text.size() > 5 && text.starts_with("- [ ] ")) {
        return fmt::format("- [ ] **{}** {}", time, core::trim(text.substr(6)));
    }
    if (text.size() >= 3 && text.starts_with("[] ")) {
        return fmt::format("- [ ] **{}** {}", time, core::trim(text.substr(3)));
    }
    return fmt::format("- **{}** {}", time, text);
}

std::string append_capture_line(std::string_view old_text, std::string_view line) {
    std::string out = append_after_trimmed(old_text, line);
    out.push_back('\n');
    return out;
}

std::string daily_note_template(std::string_view date, bool chinese) {
    if (!chinese) {
        return fmt::format(
            "---\ntitle: {0} Daily Note\ntags:\n  - daily\n---\n# {0} Daily Note\n\n## Today's "
            "Tasks\n- [ ] \n\n## Notes\n",
            date);
    }
    return fmt::format(
        "---\ntitle: {0} 日记\ntags:\n  - daily\n---\n# {0} 日记\n\n## 今日待办\n- [ ] \n\n## "
        "随笔记录\n",
        date);
}

}  // namespace ombrix::app
