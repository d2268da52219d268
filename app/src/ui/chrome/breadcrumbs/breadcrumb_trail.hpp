#pragma once

// Where the open document lives, as crumbs: the vault's name and the
// folders between the vault root and the document.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ui/document/view_kind.hpp"

namespace ombrix::app {

struct FolderCrumb {
    size_t number = 0;             // the component's place below the root, from 0
    std::string text;              // invalid UTF-8 replaced
    std::filesystem::path folder;  // the root joined with the components so far
    friend bool operator==(const FolderCrumb&, const FolderCrumb&) = default;
};

// The last component of `root` when it has one that is valid UTF-8 and not
// empty; else `fallback` ("Vault" in the crumbs, "本地笔记" in the header).
std::string vault_display_name(const std::filesystem::path& root, std::string_view fallback);

// One crumb per folder component between `root` and the document's file,
// numbered by component (a component with empty text gives no crumb but
// keeps its number); none when the document does not lie under the root
// (whole components compared) or sits in the root itself.
std::vector<FolderCrumb> folder_crumbs(const std::filesystem::path& root,
                                       const std::filesystem::path& document);

// The document crumb's glyph: "🔒" for an encrypted file, else by kind.
std::string_view document_glyph(ViewKind kind, bool encrypted);

}  // namespace ombrix::app
