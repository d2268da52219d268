#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::vault {

// The length in bytes of the part of a file name a rename offers to edit:
// everything before the extension that decides the file's kind (".md",
// ".canvas", the two-part ".excalidraw.md" …). A name without an extension,
// or one whose only dot opens it (".gitignore"), is offered whole.
size_t renamable_stem_length(std::string_view file_name);

// The file name a rename of the file `old_name` gives when the user typed
// `typed` (already trimmed). A typed name without an extension of its own
// keeps the old one, so "Wiki links" for "Plan.md" gives "Wiki links.md";
// a typed extension is the user's choice and stays ("Plan.txt",
// "Plan.canvas"). An extension of one's own is one the vault knows a kind
// for, or a final dot followed by one to eight ASCII letters and digits
// with at least one letter ("v2.0" and "Mr. Smith" have none). A file that
// had no extension gets the typed name as it is.
std::string name_for_rename(std::string_view old_name, std::string_view typed);

}  // namespace ombrix::vault
