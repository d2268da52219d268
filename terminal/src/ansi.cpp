/*
 * Splits a line in one left-to-right pass that jumps from ESC to ESC. Each sequence first closes
 * the run before it in the style so far, then changes the style for the text after it. That style
 * lives for one call, so colour and bold never carry over to the next line.
 */
#include "ombrix/terminal/ansi.hpp"

#include <cstring>
#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::terminal {

namespace {

constexpr char kEsc = '\x1b';

// Foreground colours of codes 30–37 and 90–97.
constexpr Rgb kNormal[8] = {0x45475a, 0xf38ba8, 0xa6e3a1, 0xf9e2af,
                            0x89b4fa, 0xcba6f7, 0x89dceb, 0xcdd6f4};
constexpr Rgb kBright[8] = {0x6c7086, 0xf38ba8, 0xa6e3a1, 0xf9e2af,
                            0x89b4fa, 0xcba6f7, 0x89dceb, 0xffffff};

bool is_param_char(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

struct Style {
    std::optional<Rgb> colour;
    bool bold = false;
};

// Fields match by exact text, so "01" does not set bold and "00" does not reset. "31" gives tens 3
// and unit 1, thus kNormal[1]; the unit check keeps "38" from indexing past the eight entries.
void apply_field(std::string_view field, Style& style, std::optional<Rgb> fallback) {
    if (field.empty() || field == "0") {
        style = Style{fallback, false};
    } else if (field == "1") {
        style.bold = true;
    } else if (field.size() == 2) {
        int tens = field[0] - '0';
        int unit = field[1] - '0';
        if (unit >= 0 && unit <= 7) {
            if (tens == 3) style.colour = kNormal[unit];
            if (tens == 9) style.colour = kBright[unit];
        }
    }
}

// The body runs at least once, so empty parameters count as one empty field and reset. "1;" holds
// two fields, and the empty second one undoes the bold.
void apply_params(std::string_view params, Style& style, std::optional<Rgb> fallback) {
    while (true) {
        size_t semi = params.find(';');
        apply_field(params.substr(0, semi), style, fallback);
        if (semi == std::string_view::npos) return;
        params.remove_prefix(semi + 1);
    }
}

std::vector<TerminalSegment> parse_valid(std::string_view text, std::optional<Rgb> fallback) {
    std::vector<TerminalSegment> out;
    Style style{fallback, false};
    // The run of text not yet closed is text[run_start, i); a lone ESC
    // stays inside it.
    size_t run_start = 0;
    size_t i = 0;
    auto close_run = [&](size_t end) {
        if (end == run_start) return;
        out.push_back(
            {std::string(text.substr(run_start, end - run_start)), style.colour, style.bold});
    };
    while (i < text.size()) {
        const void* found = std::memchr(text.data() + i, kEsc, text.size() - i);
        if (found == nullptr) break;
        size_t esc = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        if (esc + 1 >= text.size() || text[esc + 1] != '[') {
            // A lone ESC is ordinary text.
            i = esc + 1;
            continue;
        }
        size_t p = esc + 2;
        size_t params_start = p;
        while (p < text.size() && is_param_char(text[p])) ++p;
        std::string_view params = text.substr(params_start, p - params_start);
        // Must come before apply_params, or the text ahead of the sequence would take the new
        // style.
        close_run(esc);
        if (p < text.size() && text[p] == 'm') ++p;
        apply_params(params, style, fallback);
        run_start = p;
        i = p;
    }
    close_run(text.size());
    // Uses the fallback, not the style reached: a line of just ESC "[31m" does not keep
    // kNormal[1].
    if (out.empty()) out.push_back({std::string(), fallback, false});
    return out;
}

}  // namespace

std::vector<TerminalSegment> parse_ansi_line(std::string_view text,
                                             std::optional<Rgb> default_colour) {
    if (!core::is_valid_utf8(text)) {
        std::string valid = core::to_valid_utf8(text);
        // The segments copy their text, so they outlive this local string.
        return parse_valid(valid, default_colour);
    }
    return parse_valid(text, default_colour);
}

}  // namespace ombrix::terminal
