#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/pick_text.hpp"

namespace ombrix::app {

// The kind of the open document, numbered 0 to 8 as the program has
// always numbered it.
enum class ViewKind : uint8_t {
    Markdown = 0,
    Canvas = 1,
    Drawing = 2,
    Base = 3,
    Image = 4,
    Pdf = 5,
    Other = 6,
    AgentChat = 7,
    Terminal = 8,
};

// The title of a view that is no file, the agent panel or the terminal, in
// the interface language of `locale_code`; none for a file's view.
inline std::optional<std::string> panel_view_title(ViewKind kind, std::string_view locale_code) {
    if (kind == ViewKind::AgentChat)
        return std::string(pick_text(locale_code, "AI 助手", "AI Chat"));
    if (kind == ViewKind::Terminal) return std::string(pick_text(locale_code, "终端", "Terminal"));
    return std::nullopt;
}

}  // namespace ombrix::app
