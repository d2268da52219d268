#pragma once

// The one table of everything that lies over the window's regions: context
// menus, dialogs, cards and the transient states Escape dismisses. Root
// rendering draws the open entries in table order (later above earlier),
// focus arbitration asks it which input a dialog claims or keeps, and the
// Escape chain closes entries by their priority. A new dialog adds one
// entry, defined in its own folder and listed in overlay_table.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"
#include "ui/focus.hpp"

namespace ombrix::app {

class AppWindow;

// Who has the keyboard while an entry is open.
enum class OverlayKeys : uint8_t {
    // The entry has every key: its input when it shows one, else the window
    // root, which closes it on Escape and gives it `confirm` and `on_key`.
    // Nothing behind it (an editor, a board, the file tree) gets a key.
    Owns,
    // Drawn inside a region that keeps the keys (the hover card, the find
    // bar, the completion popup, the preview's selection, the property field).
    Shares,
};

// What Escape does to focus after closing an entry.
enum class AfterEscape : uint8_t {
    KeepFocus,  // leave focus where it is (menus, popups, selections)
    Refocus,    // arbitrate focus again (dialogs, bars)
};

struct Overlay {
    using Cx = ui::Context<AppWindow>;
    // Id prefix of its elements ("rename-modal" gives "rename-modal-backdrop").
    std::string_view id;
    // Shown now.
    bool (*is_open)(const AppWindow&, const ui::App&) = nullptr;
    // Clears the state that shows it (backdrop click, Escape, click-away).
    void (*close)(AppWindow&, Cx&) = nullptr;
    // Draws it as a child of the root; none when its feature draws it inside
    // a region (the hover card, the find bar) or it has no drawing yet.
    ui::AnyElement (*render)(const Overlay&, AppWindow&, const ThemeRoles&, Cx&) = nullptr;

    // ---- keys ----
    OverlayKeys keys = OverlayKeys::Owns;
    // What Enter (without Ctrl or Cmd) does while it is the topmost entry
    // that owns the keys and no input of its own took the key: none when
    // Enter means nothing to it.
    void (*confirm)(AppWindow&, Cx&) = nullptr;
    // Its own keys (unmodified ones) while it is that topmost entry; true
    // when it took the key.
    bool (*on_key)(AppWindow&, const ui::Keystroke&, Cx&) = nullptr;

    // ---- focus ----
    // How it claims keyboard focus while open, and which slot.
    FocusClaim focus_claim = FocusClaim::None;
    std::optional<FocusSlot> claimed_slot;
    // Lower ranks claim first.
    int focus_rank = 0;
    // An input it shows: focus on it is kept while the entry is open.
    std::optional<FocusSlot> input;

    // ---- Escape ----
    // Lower priorities close first; open entries of equal priority close
    // together. None: Escape leaves it open.
    std::optional<int> escape_priority;
    AfterEscape after_escape = AfterEscape::Refocus;

    // ---- pointer ----
    // A left press anywhere on the window closes it (context menus).
    bool closes_on_click_away = false;
    // The backdrop's colour: black at this alpha, else the theme's backdrop.
    std::optional<uint8_t> black_backdrop_alpha;
};

// The entries in stacking order.
std::span<const Overlay> overlay_table();

// The modal convention of the window's dialogs: a backdrop over the whole
// window ("<id>-backdrop", closing the entry on a left press, stopping the
// wheel) centring a card ("<id>-card") that stops presses. The card's
// content comes from each dialog's own drawing.
ui::AnyElement render_modal_frame(const Overlay& overlay, AppWindow& w, const ThemeRoles& roles,
                                  ui::Context<AppWindow>& cx);

// Where a modal card sits on its backdrop.
enum class ModalPlacement : uint8_t { Centre, Top };

// How far below the window's top edge `ModalPlacement::Top` puts a card,
// unless its dialog asks for another distance.
inline constexpr float kModalTopOffset = 88;

// The same backdrop around a dialog's own card (which gets the press-stopping
// handler); `Top` places it `top_offset` px below the window's top edge.
ui::AnyElement render_modal_backdrop(const Overlay& overlay, const ThemeRoles& roles,
                                     ui::Context<AppWindow>& cx, ui::Div card,
                                     ModalPlacement placement = ModalPlacement::Centre,
                                     float top_offset = kModalTopOffset);

// Closes the open entries of the lowest Escape priority. None when no entry
// with a priority is open, else what focus should do.
std::optional<AfterEscape> close_for_escape(AppWindow& w, ui::Context<AppWindow>& cx);

// Closes the open entries that close on a click elsewhere; true when any did.
bool close_on_click_away(AppWindow& w, ui::Context<AppWindow>& cx);

// The open entries' focus claims, strongest first, the inputs they show and
// whether one of them owns the keys.
void collect_overlay_focus(const AppWindow& w, const ui::App& app, FocusFlags& flags);

// The topmost open entry that owns the keys; none when every open entry
// shares them (or none is open).
const Overlay* key_owner(const AppWindow& w, const ui::App& app);

}  // namespace ombrix::app
