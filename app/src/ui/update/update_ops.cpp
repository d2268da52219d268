#include "ui/update/update_ops.hpp"

#include "ombrix/core/unicode.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                    ui::Context<AppWindow>&) {
    auto* changed = e.get<MarkdownEditorEvent::Changed>();
    if (!changed) return;
    w.update.update_feed_url = std::string(core::trim(changed->text));
    auto file = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(file);
    global.auto_update_enabled = w.update.auto_update_enabled;
    global.update_feed_url = w.update.update_feed_url;
    global.save(file);
}

}  // namespace ombrix::app
