/*
 * Maps a line kind to its default text colour; a value matching no case gets the Stdout colour
 * after the switch.
 */
#include "ombrix/terminal/terminal_line.hpp"

namespace ombrix::terminal {

Rgb default_colour(TerminalLineKind kind) {
    switch (kind) {
        case TerminalLineKind::Input:
            return 0xa6e3a1;
        case TerminalLineKind::Stdout:
            return 0xcdd6f4;
        case TerminalLineKind::Stderr:
            return 0xf38ba8;
        case TerminalLineKind::System:
            return 0x89dceb;
    }
    return 0xcdd6f4;
}

}  // namespace ombrix::terminal
