// Vault commands whose features are not built yet: each reports so.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void create_unique_note(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "Zettelkasten note", cx);
}

void open_adjacent_daily_note(AppWindow& w, int days, WindowCx& cx) {
    report_not_built(w, days < 0 ? "previous daily note" : "next daily note", cx);
}

void prompt_import_vault(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "import", cx);
}

void clean_orphan_attachments_action(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "orphan attachments", cx);
}

}  // namespace ombrix::app
