#pragma once

// The card of a modal dialog and its header: the title (with an optional
// chip beside it), a faint hint or a close button on the right. The card is
// the `card` a dialog hands to `render_modal_backdrop`; what goes inside
// it is the dialog's own. Nothing here keeps state: texts, colours and the
// close handler come from the caller.

#include <cstdint>
#include <optional>
#include <string>

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app::widgets {

// The drop shadow under a card.
enum class CardShadow : uint8_t { None, Large, ExtraLarge };

struct ModalCardOptions {
    // Element id of the card ("rename-modal-card").
    std::string id;
    // Width in px.
    float width = 500;
    // Height limit in px; none lets the card grow with its content.
    std::optional<float> max_height;
    // Inner padding in px on every side.
    float padding = 16;
    // Corner radius in px.
    float radius = 12;
    // Edge colour, one of the theme's roles (the dialog's tone: accent,
    // danger, warning, …).
    ui::Rgba border;
    CardShadow shadow = CardShadow::Large;
    // Space between the card's rows in px.
    float gap = 12;
};

// A column on the dialog surface with a 1 px edge. It stops wheel events,
// so scrolling inside never reaches the window below.
ui::Div modal_card(const ModalCardOptions& options, const ThemeRoles& roles);

// How a header's close button looks.
enum class CloseLook : uint8_t {
    Chip,   // body text on the hairline colour ("Esc" chips)
    Plain,  // danger-coloured text without a background ("✕")
};

struct ModalClose {
    // Element id ("trash-modal-close").
    std::string id;
    // Its text ("Esc", "✕", "Esc ✕").
    std::string label;
    CloseLook look = CloseLook::Chip;
    ui::ClickHandler on_click;
    // Its background under the pointer; none keeps it unchanged.
    std::optional<ui::Rgba> hover_background;
};

struct ModalHeaderOptions {
    // The title's text, bold 14 px.
    std::string title;
    // Its colour, one of the theme's roles.
    ui::Rgba title_color;
    // Element id of the title; empty for none.
    std::string title_id;
    // Faint 12 px line under the title; empty for none.
    std::string subtitle;
    // Drawn right of the title, 8 px apart (a target or scope chip).
    std::optional<ui::Div> beside_title;
    // Faint 12 px text at the right end; empty for none. Ignored when the
    // header has a close button.
    std::string hint;
    // The close button at the right end.
    std::optional<ModalClose> close;
    // Controls of the dialog's own at the right end, before the close
    // button (a refresh button, a folder tag).
    std::optional<ui::Div> tools;
};

// The title alone: bold 14 px text in `color`.
ui::Div modal_title(std::string text, ui::Rgba color);

// A row with the title (and subtitle) at the left and the tools, the hint
// or the close button at the right; only the title when none is given.
ui::Div modal_header(ModalHeaderOptions options, const ThemeRoles& roles);

// A small rounded 12 px chip (scope, target): `color` text on the hairline
// colour.
ui::Div text_chip(std::string text, ui::Rgba color, const ThemeRoles& roles);

}  // namespace ombrix::app::widgets
