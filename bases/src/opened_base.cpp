/*
 * Opens base text into a document plus its access state, and gives back the text to save.
 * Unreadable text yields a default document marked read-only with a notice, and base_save_text
 * then fails with that notice, so the defaults cannot replace the file's content.
 */
#include "ombrix/bases/opened_base.hpp"

#include <fmt/format.h>

namespace ombrix::bases {

OpenedBase open_base_text(std::string_view text) {
    auto read = read_base_text(text);
    if (auto* doc = std::get_if<BaseDocument>(&read))
        return OpenedBase{.document = std::move(*doc)};
    if (auto* bad = std::get_if<UnreadableBaseText>(&read)) return unreadable_base(bad->reason);
    // Neither a document nor an error: empty text, for one, opens as an editable default base.
    return OpenedBase{};
}

OpenedBase unreadable_base(std::string_view reason) {
    return OpenedBase{
        .access = BaseAccess::ReadOnly,
        .notice = fmt::format(
            "无法读取此多维表文件，已显示默认视图；更改只保留在内存中，不会写回文件（{}）", reason),
        .reason = std::string(reason),
    };
}

core::Result<std::string> base_save_text(const OpenedBase& base) {
    if (base.access == BaseAccess::ReadOnly)
        return core::fail(core::ErrorKind::Invalid, base.notice);
    return base.document.to_json_pretty();
}

}  // namespace ombrix::bases
