#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::vault {

class Vault;

// A tag (without "#") and the number of notes that carry it.
using TagCount = std::pair<std::string, size_t>;

// Front-matter tags and inline "#" words of every Markdown note, each counted
// once per note; sorted by count descending, then by tag bytes ascending.
std::vector<TagCount> collect_tag_counts(Vault& vault);

// Renames a tag in the front matter and the body of every note that holds
// it. Only notes whose text changes are written. Returns the number of notes
// written; read and write errors skip the note.
size_t rename_tag_across_vault(Vault& vault, std::string_view old_tag, std::string_view new_tag);

}  // namespace ombrix::vault
