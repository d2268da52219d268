#include "ui/appearance/theme_status.hpp"

#include "i18n/locale.hpp"
#include "theme/theme_presets.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// `key`'s text in `pack` (the registry's fallback when the pack lacks it)
// with "{name}" set to `name`.
std::string fill_name(const I18nRegistry& i18n, const LocalePack& pack, std::string_view key,
                      std::string_view name) {
    const SharedText* own = pack.find(key);
    std::string text(own ? own->view() : i18n.t(key).view());
    const std::string_view placeholder = "{name}";
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + name.size())) {
        text.replace(at, placeholder.size(), name);
    }
    return text;
}

}  // namespace

void set_theme_status(AppWindow& w, std::string_view key) {
    const AppearanceState& a = *w.appearance;
    const I18nRegistry& i18n = a.i18n;
    // The registry's first two packs are the built-in Chinese and English.
    if (i18n.active() <= 1 && i18n.packs().size() >= 2) {
        set_status(
            w, LocalText{
                   fill_name(i18n, i18n.packs()[0], key, theme_display_name(a.theme_id, true)),
                   fill_name(i18n, i18n.packs()[1], key, theme_display_name(a.theme_id, false))});
        return;
    }
    set_status(w,
               i18n.tf(key, {{"name", theme_display_name(a.theme_id, prefers_chinese(a.locale))}}));
}

}  // namespace ombrix::app
