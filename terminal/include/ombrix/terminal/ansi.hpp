#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ombrix/terminal/terminal_line.hpp"

namespace ombrix::terminal {

// Splits one line of command output (no line ending) into styled runs,
// understanding SGR sequences (ESC "[" digits and ";" ... "m") for the
// sixteen foreground colours, bold and reset, and nothing else:
// - ESC "[" and the digits and ";" after it are removed; a final "m" is
//   removed too, any other final character stays as text (ESC [ 2 K shows
//   "K"); the parameters apply whatever ended them;
// - fields: empty or "0" reset (bold off, colour back to `default_colour`),
//   "1" sets bold, 30–37 and 90–97 set a colour, anything else is ignored
//   (so 24-bit colours set nothing, and their "0" fields reset);
// - ESC not followed by "[" stays in the text, as do tabs and other
//   control characters.
// The result is never empty: an empty line (or one of escapes only) gives one
// empty segment in the default colour. Input that is not UTF-8 is decoded
// lossily first (U+FFFD). Pure; never fails.
std::vector<TerminalSegment> parse_ansi_line(std::string_view text,
                                             std::optional<Rgb> default_colour);

}  // namespace ombrix::terminal
