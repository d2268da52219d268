#pragma once

// What the canvas board's chrome keeps beside the board model: its two
// inputs (the asset library's search and the connector label), the plugins
// of the vault's plugin folder, the pick lists of the note and image
// pickers, and whether a library import is running.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

// One row of the note picker: the note's name, its first body line (cut to
// 48 characters) and its vault-relative path.
struct NotePick {
    std::string name;
    std::string excerpt;
    std::string path;
};

// One row of the image picker: the file name and its vault-relative path.
struct ImagePick {
    std::string name;
    std::string path;
};

struct CanvasChromeState {
    EditorInput asset_search;
    EditorInput edge_label;

    // The plugins of `plugin_folder`, listed when the plugin menu opens, a
    // canvas is loaded or the folder changed (another vault), never on
    // every frame.
    std::optional<std::filesystem::path> plugin_folder;
    std::vector<plugins::PluginManifest> plugins;

    // Filled when a picker opens, and again while one is open whenever the
    // vault's tree changed since (`picks_generation` is the tree generation
    // they were filled from).
    std::vector<NotePick> note_picks;
    std::vector<ImagePick> image_picks;
    uint64_t picks_generation = 0;

    // A library import runs in the background; a second press waits.
    bool importing = false;

    // Enter in the label input applied the label: the keyboard goes back to
    // the board at the next focus check.
    bool refocus_board = false;

    // Where each toolbar button that opens a menu was last drawn (window
    // coordinates, by `canvas::BoardMenu`): its menu opens under it.
    std::array<std::optional<ui::Bounds>, 10> menu_buttons;

    // Whether `focus` is one of the chrome's inputs.
    bool owns_focus(ui::FocusId focus) const {
        return (asset_search.focus.valid() && asset_search.focus.id() == focus) ||
               (edge_label.focus.valid() && edge_label.focus.id() == focus);
    }
};

}  // namespace ombrix::app
