// Opening a note picked at random.

#include <fmt/core.h>

#include <random>

#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "ombrix/core/path.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_random_note(AppWindow& w, WindowCx& cx) {
    std::vector<fs::path> notes;
    for (const auto& file : w.vault.collect_files()) {
        if (file.node_type == vault::NodeType::Markdown) notes.push_back(file.path);
    }
    // An empty list has to leave here: notes.size() - 1 would wrap around and there would be no
    // element to pick.
    if (notes.empty()) {
        set_status(w, LocalText{"🎲 没有可随机打开的笔记", "🎲 No note to open at random"});
        cx.notify();
        return;
    }
    size_t index = 0;
    if (notes.size() > 1) {
        std::random_device seed;
        // Both bounds are inclusive, hence the - 1. If the draw hits the open note, the next one
        // is taken, wrapping at the end: with 5 notes, index 4 becomes (4 + 1) % 5 = 0.
        index = std::uniform_int_distribution<size_t>(0, notes.size() - 1)(seed);
        // Another note than the open one, when there is another.
        if (notes[index] == w.doc->path) index = (index + 1) % notes.size();
    }
    const fs::path& pick = notes[index];
    // A path argument selects the overload that opens this very file, not the one that resolves a
    // wiki-link name.
    open_note(w, pick, cx);
    std::string name = core::file_name_utf8(pick).value_or(pick.filename().string());
    bool asks_password = w.password->password_dialog_open;
    // open_note returns nothing, so the outcome is read from the window: either the picked note is
    // now shown, or an open password dialog counts as success too.
    if ((w.doc->view_kind == ViewKind::Markdown && w.doc->path == pick) || asks_password) {
        set_status(w, LocalText{fmt::format("🎲 随机漫步: {}", name),
                                fmt::format("🎲 Random note: {}", name)});
    } else {
        show_toast(w,
                   LocalText{fmt::format("🎲 无法打开随机笔记: {}", name),
                             fmt::format("🎲 Could not open the note: {}", name)},
                   ToastKind::Error, cx);
    }
    cx.notify();
}

}  // namespace ombrix::app
