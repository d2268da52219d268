#include "ui/widgets/key_chip.hpp"

#include <array>
#include <utility>

#include "commands/shortcut_text.hpp"
#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

namespace {

std::string chip_text(std::string_view key) {
    // Modifiers keep their names: Linux keyboards print "Alt" and "Shift"
    // on the keys, not the symbols of other systems.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kSymbols{{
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

}  // namespace

std::vector<std::vector<std::string>> shortcut_chip_texts(std::string_view label) {
    std::vector<std::vector<std::string>> groups;
    for (const auto& written : shortcut_label_keys(label)) {
        std::vector<std::string> keys;
        for (std::string_view key : written) keys.push_back(chip_text(key));
        groups.push_back(std::move(keys));
    }
    return groups;
}

float key_chips_width(std::string_view label, ui::TextSystem& text) {
    // The chips' own sizes: 6 px padding each side, a 1 px border, 2 px
    // between the keys of a group and 4 px around the "/" between groups.
    ui::Font bold;
    bold.weight = ui::FontWeight{700};
    float width = 0;
    bool first = true;
    for (const auto& keys : shortcut_chip_texts(label)) {
        if (!first) width += 8 + text.shape_line("/", ui::Font{}, 12).width();
        first = false;
        for (size_t i = 0; i < keys.size(); ++i) {
            width += text.shape_line(keys[i], bold, 12).width() + 14 + (i > 0 ? 2 : 0);
        }
    }
    return width;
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
