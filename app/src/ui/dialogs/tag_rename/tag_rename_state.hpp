#pragma once

// The tag rename dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct TagRenameState {
    std::optional<std::string> tag_rename_source;
    EditorInput tag_rename_input;
};

// Its entry in the overlay table, and how it is drawn.
Overlay tag_rename_overlay();
ui::AnyElement render_tag_rename(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                 ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
