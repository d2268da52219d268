/*
 * Works out what the document toolbar shows, from arguments alone and with no stored state. Two
 * functions turn the note kind and view mode into flags. For the narrow bar, one helper measures a
 * candidate layout and the fitting function downgrades controls until that measure fits. A last
 * function cuts a label down to its glyph.
 */
#include "ui/chrome/toolbar/toolbar_model.hpp"

namespace ombrix::app {

ToolbarControls toolbar_controls(bool markdown_note, bool graph_view) {
    return {.source_preview_split = markdown_note,
            .note_actions = markdown_note && !graph_view,
            .right_group = !graph_view};
}

ModeButtons active_mode(bool markdown_note, bool graph_view, bool is_editing, bool split_preview) {
    bool note = markdown_note && !graph_view;
    return {.source = note && is_editing && !split_preview,
            .preview = note && !is_editing,
            .split = note && is_editing && split_preview,
            .graph = graph_view};
}

namespace {

// A control of zero width adds no gap, and the menu button counts once however many controls
// overflow. With icons of 30 and 20, gap 4 and menu button 24, showing the first and overflowing
// the second gives 30 + 24 + 4 = 58.
float shown_width(std::span<const FitItem> items, std::span<const ControlFit> fits, float gap,
                  float menu_button) {
    float total = 0;
    size_t shown = 0;
    bool menu = false;
    for (size_t i = 0; i < items.size(); ++i) {
        float w = 0;
        switch (fits[i]) {
            case ControlFit::Labelled:
                w = items[i].labelled;
                break;
            case ControlFit::Icon:
                w = items[i].icon;
                break;
            case ControlFit::Overflow:
                menu = menu || items[i].icon > 0;
                break;
        }
        if (w > 0) {
            total += w;
            ++shown;
        }
    }
    if (menu) {
        total += menu_button;
        ++shown;
    }
    return total + gap * static_cast<float>(shown > 0 ? shown - 1 : 0);
}

}  // namespace

std::vector<ControlFit> fit_toolbar_controls(std::span<const FitItem> items,
                                             std::optional<float> available, float gap,
                                             float menu_button) {
    std::vector<ControlFit> fits(items.size(), ControlFit::Labelled);
    if (!available) return fits;
    auto fit = [&] { return shown_width(items, fits, gap, menu_button) <= *available; };
    // The fit is tested before each step, so the pass stops at the first layout that fits. Two
    // controls of 80 labelled and 30 as icon, gap 4, need 164; with 120 available the last becomes
    // an icon, and 80 + 4 + 30 = 114 ends the loop.
    for (size_t i = items.size(); i-- > 0 && !fit();)
        fits[i] = items[i].icon > 0 ? ControlFit::Icon : ControlFit::Overflow;
    for (size_t i = items.size(); i-- > 0 && !fit();) fits[i] = ControlFit::Overflow;
    return fits;
}

std::string_view label_glyph(std::string_view label) {
    size_t space = label.find(' ');
    if (space == std::string_view::npos || space == 0) return label;
    std::string_view first = label.substr(0, space);
    for (char c : first) {
        // Plain char may be signed, and then UTF-8 bytes above 0x7F would be negative and fail
        // this test without the cast.
        if (static_cast<unsigned char>(c) >= 0x80) return first;
    }
    return label;
}

}  // namespace ombrix::app
