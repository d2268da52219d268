/*
 * Confirms the rename when its input reports a submission; the input's other events pass without
 * effect.
 */
#include "ui/dialogs/rename/rename_ops.hpp"

#include "ui/app_window.hpp"
#include "ui/file_tree/file_commands.hpp"

namespace ombrix::app {

void handle_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) confirm_rename(w, cx);
}

}  // namespace ombrix::app
