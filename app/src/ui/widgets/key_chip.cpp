#include "ui/widgets/key_chip.hpp"

#include <array>
#include <utility>

#include "commands/shortcut_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

namespace {

constexpr std::string_view kAlternativeSeparator = " / ";

std::string chip_text(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSymbols{{
        {"Alt", "⌥"},
        {"Shift", "⇧"},
        {"Enter", "↵"},
        {"Return", "↵"},
        {"Backspace", "⌫"},
        {"Delete", "⌫"},
        {"Tab", "⇥"},
        {"Esc", "Esc"},
        {"Escape", "Esc"},
        {"Up", "↑"},
        {"Down", "↓"},
        {"Left", "←"},
        {"Right", "→"},
    }};
    // The Linux name first (Cmd and Control are both "Ctrl", as in the
    // menus), then the symbol of the others.
    std::string name = display_key_name(key);
    for (const auto& [written, shown] : kSymbols) {
        if (name == written) return std::string(shown);
    }
    return name;
}

std::vector<std::string_view> split_on(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

std::vector<std::vector<std::string>> shortcut_chip_texts(std::string_view label) {
    std::vector<std::vector<std::string>> groups;
    for (std::string_view alternative : split_on(label, kAlternativeSeparator)) {
        std::vector<std::string> keys;
        for (std::string_view key : split_on(core::trim(alternative), "+"))
            keys.push_back(chip_text(key));
        groups.push_back(std::move(keys));
    }
    return groups;
}

ui::Div key_chips(std::string_view label, const ThemeRoles& r) {
    ui::Div row = ui::div().flex_row().items_center().gap(ui::rems(0.25f));
    bool first = true;
    for (const auto& keys : shortcut_chip_texts(label)) {
        ui::Div group = ui::div().flex_row().items_center().gap(ui::rems(0.125f));
        if (!first) {
            group.child(
                ui::div().text_size(ui::rems(0.75f)).text_color(r.text_faint).child(ui::text("/")));
        }
        first = false;
        for (const auto& key : keys) {
            group.child(ui::div()
                            .py(ui::rems(0.125f))
                            .px(ui::rems(0.375f))
                            .rounded(ui::rems(0.25f))
                            .bg(r.chrome)
                            .border_1()
                            .border_color(r.border)
                            .text_size(ui::rems(0.75f))
                            .font_weight(ui::FontWeight{700})
                            .text_color(r.text_muted)
                            .child(ui::text(key)));
        }
        row.child(std::move(group));
    }
    return row;
}

}  // namespace ombrix::app::widgets
