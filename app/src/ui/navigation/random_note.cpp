#include <random>

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_random_note(AppWindow& w, WindowCx& cx) {
    std::vector<fs::path> notes;
    for (const auto& file : w.vault.collect_files()) {
        if (file.node_type == vault::NodeType::Markdown) notes.push_back(file.path);
    }
    if (notes.empty()) return;
    std::random_device seed;
    std::uniform_int_distribution<size_t> pick(0, notes.size() - 1);
    open_note(w, notes[pick(seed)], cx);
}

}  // namespace ombrix::app
