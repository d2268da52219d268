// Vault commands whose features are not built yet: each reports so.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void prompt_import_vault(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "import", cx);
}

void clean_orphan_attachments_action(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "orphan attachments", cx);
}

}  // namespace ombrix::app
