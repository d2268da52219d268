#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::terminal {

// A 24-bit colour of the base dark palette, 0xRRGGBB; the view maps it
// through the active theme.
using Rgb = uint32_t;

// One styled run of a terminal line.
struct TerminalSegment {
    std::string text;           // UTF-8
    std::optional<Rgb> colour;  // none: the view's default text colour
    bool bold = false;

    friend bool operator==(const TerminalSegment&, const TerminalSegment&) = default;
};

// What a log line is, which also gives the colour of its uncoloured text.
enum class TerminalLineKind : uint8_t {
    Input = 0,   // echo of a submitted command
    Stdout = 1,  // standard output, the answer to "pwd"
    Stderr = 2,  // standard error, a start failure, the busy warning
    System = 3,  // help, exit and kill notices
};

// The colour `parse_ansi_line` gives to uncoloured text of a line of `kind`.
Rgb default_colour(TerminalLineKind kind);

// One line of the terminal's log.
struct TerminalLine {
    std::vector<TerminalSegment> segments;  // never empty once built
    TerminalLineKind kind = TerminalLineKind::Stdout;

    friend bool operator==(const TerminalLine&, const TerminalLine&) = default;
};

}  // namespace ombrix::terminal
