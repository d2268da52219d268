#pragma once

// The window's side of the canvas chrome: menus that fill their lists when
// they open, plugin runs from the vault's plugin folder, and asset-library
// imports from the clipboard (library text, or a copied library file) read
// and parsed in the background.

#include <filesystem>
#include <string_view>

#include "ombrix/canvas/board_model.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

// The plugin folder of the open vault (its ".plugins"); an empty path
// without a vault, which offers the built-in plugins alone.
std::filesystem::path canvas_plugins_folder(const AppWindow& w);

// Lists the plugins of the open vault's folder into the chrome when the
// folder changed since the last listing, or always when `force`.
void refresh_canvas_plugins(const AppWindow& w, CanvasBoard& board, bool force);

// Fills the note and image pickers' lists from the vault again: always
// when `force`, else only while a picker is open and the vault's tree
// changed since they were filled (a file written, moved or deleted here or
// by another program).
void refresh_canvas_pick_lists(const AppWindow& w, CanvasBoard& board, bool force);

// A toolbar menu button: toggles `menu` on the board; a picker or the
// plugin menu that opens fills its list first.
void toggle_canvas_menu(AppWindow& w, CanvasBoard& board, canvas::BoardMenu menu, WindowCx& cx);

// Starts the plugin with `id` from the open vault's folder on the board,
// away from the interface thread (see start_canvas_plugin_run): one undo
// step when it ends, or the failure in the status bar as an error.
void run_canvas_plugin(AppWindow& w, CanvasBoard& board, std::string_view id, WindowCx& cx);

// An export menu row: the board as `extension` ("svg", "pdf", "mmd", "md",
// "canvas") written to "_exports/<canvas stem>.<extension>" under a free
// name (never over an existing file), the PDF converted in the background;
// "draw" makes "<stem>-手绘批注.draw" in the vault's root folder (free name
// too) and opens it. The status names the file or the error. The menus
// close first.
void export_canvas(AppWindow& w, CanvasBoard& board, std::string_view extension, WindowCx& cx);

// A paste whose text is an asset library (canvas::PasteKind::AssetLibrary):
// read in the background, then its items go onto the board as one step
// (BoardModel::insert_asset_items); a library that does not read adds
// nothing and says why in the library's notice.
void paste_asset_library(AppWindow& w, CanvasBoard& board, std::string text, WindowCx& cx);

// The import button: reads the clipboard and imports the library it holds
// in the background. While an import runs a second press does nothing.
void import_asset_library_from_clipboard(AppWindow& w, CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
