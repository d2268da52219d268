#pragma once

#include <optional>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::vault {

// Why the header a note's text opens cannot be read: the text starts (after
// white space) with "---" and has a closing "---" line, but what lies
// between is no front matter by the rules of `Frontmatter` (bad YAML, a top
// level that is no mapping …). None when the text has a readable header or
// opens none. A change to such a note's properties must not be written: a
// new header above it would turn the old one into body text.
std::optional<core::Error> unreadable_header(std::string_view text);

// Why a change of a note's properties must not be written to `text`, or
// none when it may: the header cannot be read (`unreadable_header`); the
// note opens with a "---" line followed by key lines ("status: todo") that
// no closing "---" line ends, so a new header above it would turn the
// user's into body text; or the header gives one key twice, which a
// rewrite would silently merge. The error (ErrorKind::Invalid) says which.
std::optional<core::Error> header_change_refused(std::string_view text);

}  // namespace ombrix::vault
