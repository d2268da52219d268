#pragma once

// What every wiki-link target naming a file shares with the file's name, so
// that the notes that may link to a file are found by a key.

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::vault::detail {

// The last '/'-separated part of a link target (or of a file's relative
// path) up to its first '.', lower-cased, with the final sigma folded into
// the plain one. A target that names a file (see `LinkResolver`) always
// gives the key of that file's path; other targets may give it too.
std::string link_name_key(std::string_view target_or_path);

// A hash of that key; `buf` is scratch space.
uint64_t link_name_key_hash(std::string_view target_or_path, std::string& buf);

}  // namespace ombrix::vault::detail
