#pragma once

// Outside text (a name from an archive, an id from a feed) as a message
// shows it: cut short, so a name of any length cannot flood a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::core {

// The most of an outside name a message shows.
inline constexpr size_t kMessageNameBytes = 200;

// `text` as valid UTF-8, cut on a character boundary to at most `max_bytes`
// bytes followed by "…" when longer.
std::string cut_for_message(std::string_view text, size_t max_bytes = kMessageNameBytes);

}  // namespace ombrix::core
