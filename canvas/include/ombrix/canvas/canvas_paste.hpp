#pragma once

// What a paste onto the board makes of the clipboard. The view reads the
// clipboard, saves an image through `save_pasted_canvas_image` and hands the
// board the resulting text; the board classifies it here.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::canvas {

enum class PasteKind : uint8_t {
    Image,           // an image path, or the embed of a saved clipboard image
    AssetLibrary,    // `.excalidrawlib` JSON: its items are inserted (insert_asset_items)
    CanvasFragment,  // canvas JSON: its cards are added
    WikiLink,        // "[[…]]": kept as a text card
    Url,             // one http:// or https:// address: kept as a text card
    Text,            // anything else, blank included
};

struct PasteClass {
    PasteKind kind = PasteKind::Text;
    // Image: the path without embed brackets; otherwise the trimmed text.
    std::string value;
    friend bool operator==(const PasteClass&, const PasteClass&) = default;
};

// Classifies clipboard text, trimmed first: an image when it ends
// (case-sensitively) in .png, .jpg, .jpeg, .svg or .webp or contains
// "assets/Pasted_Image" (every leading "![[" and trailing "]]" removed); an
// asset library when it starts with "{" and holds "\"libraryItems\"" (or
// "\"library\"" and no "\"nodes\""); a canvas fragment when it starts with
// "{" and contains "\"nodes\""; then a wiki-link, a URL, or text.
PasteClass classify_canvas_paste(std::string_view text);

// Writes clipboard image bytes into the vault's attachment folder
// `<vault_root>/assets` (made when missing) as "Pasted_Image_<ms>.<ext>" —
// "Pasted_Image_<ms> 1.<ext>", " 2", … when taken — creating the file
// exclusively, so an existing file is never replaced. The extension is
// trimmed, lower-cased and stripped of dots ("png" when empty). Returns the
// vault-relative path with forward slashes, or an error saying why nothing
// was written.
core::Result<std::string> save_pasted_canvas_image(const std::filesystem::path& vault_root,
                                                   std::string_view extension,
                                                   std::string_view bytes, int64_t epoch_ms);

// The text the board is handed for a saved image: "![[<path>]]".
std::string pasted_image_embed(std::string_view vault_relative_path);

}  // namespace ombrix::canvas
