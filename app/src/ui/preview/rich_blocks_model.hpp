#pragma once

// What the preview's rich blocks show, worked out without drawing: the
// tab-separated text of a table, what an embed
// source names, where an embedded image lives, and the texts a transclusion
// card lists.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/markdown/block.hpp"

namespace ombrix::app {

// The header cells joined by tabs (left out when there are none), then each
// row's cells joined by tabs, lines joined by "\n" without a final one.
// Cells are copied as they are.
std::string table_as_tsv(const markdown::BlockKind::Table& table);

// The cell of column `j` of a row, empty past its last cell.
std::string_view table_cell(const std::vector<std::string>& row, size_t j);

// What an embed block is, decided on the untrimmed source by suffix (case
// matters): ".draw", ".canvas", ".base", an image file name, else a note.
enum class EmbedKind : uint8_t { Drawing, Canvas, Base, Image, Note };
EmbedKind classify_embed(std::string_view src);

// True when the trimmed, lower-cased source ends in .png, .jpg, .jpeg, .gif,
// .webp, .bmp or .svg.
bool is_image_target(std::string_view src);

// A board card's file: the trimmed source when it begins with "/", else the
// vault root joined with it.
std::filesystem::path board_card_path(const std::filesystem::path& root, std::string_view src);

// A note embed "name#fragment": `key` is the trimmed source with every
// trailing ".md" removed (the cache key), `name` the trimmed part before the
// first "#", `fragment` the part after it (none without "#").
struct NoteEmbedRef {
    std::string key;
    std::string name;
    std::optional<std::string> fragment;
    friend bool operator==(const NoteEmbedRef&, const NoteEmbedRef&) = default;
};
NoteEmbedRef note_embed_ref(std::string_view src);

// The texts of a transclusion card: each block's text, with a "^id"
// fragment removed from it and trimmed for a block reference; texts that
// are blank are left out.
std::vector<std::string> transclusion_texts(std::span<const markdown::Block* const> blocks,
                                            const std::optional<std::string>& fragment);

// Where an embedded image is. Candidates in order: `src` itself when
// absolute, the note's folder joined with it, the vault root joined with
// it, and last the first file of `files` whose name equals `src` ignoring
// ASCII case. A candidate counts when `exists` says so and it lies inside
// the vault (`inside` true): an image or embed outside the vault is never
// shown.
struct ImageLookup {
    std::filesystem::path root;
    // Folder of the open note; none when the note has no parent folder.
    std::optional<std::filesystem::path> note_folder;
    // Every file of the vault, depth-first in tree order.
    std::span<const std::filesystem::path> files;
    std::function<bool(const std::filesystem::path&)> exists;
    std::function<bool(const std::filesystem::path&)> inside;
};
std::optional<std::filesystem::path> resolve_image_path(std::string_view src,
                                                        const ImageLookup& lookup);

}  // namespace ombrix::app
