/*
 * Rewrites shortcut texts from three notations into the names shown on Linux. Labels are split
 * into alternatives and keys, renamed key by key and joined again; binding-style keystrokes have
 * their modifiers peeled off the front and written back in a fixed order; running text is scanned
 * once, replacing known words and symbols. Nothing is kept between calls.
 */
#include "commands/shortcut_text.hpp"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

constexpr std::string_view kAlternativeSeparator = " / ";

// Splits at every `separator`, keeping empty pieces.
std::vector<std::string_view> split_all(std::string_view text, std::string_view separator) {
    // The pieces are views into `text`, which must outlive them. The separator must not be empty,
    // or `start` would never advance. Splitting "Cmd++" at "+" gives "Cmd", "" and "", so joining
    // with "+" restores the final plus.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string key_shown(std::string_view key) {
    std::string out(key);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which bytes of non-ASCII text can be.
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace

std::string display_key_name(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNames{{
        {"Cmd", "Ctrl"},
        {"Command", "Ctrl"},
        {"Meta", "Ctrl"},
        {"Ctrl", "Ctrl"},
        {"Control", "Ctrl"},
        {"Option", "Alt"},
    }};
    key = core::trim(key);
    for (const auto& [name, shown] : kNames) {
        if (key == name) return std::string(shown);
    }
    return std::string(key);
}

std::vector<std::vector<std::string_view>> shortcut_label_keys(std::string_view label) {
    std::vector<std::vector<std::string_view>> alternatives;
    for (std::string_view alternative : split_all(label, kAlternativeSeparator))
        alternatives.push_back(split_all(alternative, "+"));
    return alternatives;
}

std::string shortcut_display_text(std::string_view label) {
    std::string out;
    bool first_alternative = true;
    for (const auto& keys : shortcut_label_keys(label)) {
        if (!first_alternative) out += kAlternativeSeparator;
        first_alternative = false;
        bool first_key = true;
        for (std::string_view key : keys) {
            if (!first_key) out += '+';
            first_key = false;
            // Only the name changes; blanks around it stay.
            std::string_view name = core::trim(key);
            // The offset relies on trim returning a view into `key`. For " Cmd " it is 1, so one
            // blank is copied, then "Ctrl", then the last blank. A key of blanks alone is copied
            // whole by the first substr, leaving nothing for the last.
            size_t lead = name.empty() ? key.size() : static_cast<size_t>(name.data() - key.data());
            out += key.substr(0, lead);
            out += display_key_name(name);
            out += key.substr(lead + name.size());
        }
    }
    return out;
}

std::string keystroke_display_text(std::string_view keystroke) {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::string_view rest = core::trim(keystroke);
    while (true) {
        size_t dash = rest.find('-');
        // A dash at the start or end belongs to the key. "ctrl--" first yields "ctrl" and leaves
        // "-", which stops the loop and gives "Ctrl+-".
        if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) break;
        std::string mod = core::ascii_lower(rest.substr(0, dash));
        if (mod == "cmd" || mod == "ctrl" || mod == "control" || mod == "secondary" ||
            mod == "super" || mod == "platform" || mod == "meta") {
            ctrl = true;
        } else if (mod == "alt" || mod == "option") {
            alt = true;
        } else if (mod == "shift") {
            // "fn" is removed without being shown. Any other unknown prefix ends the loop and
            // stays in the key, so "page-up" becomes "Page-up".
            shift = true;
        } else if (mod != "fn") {
            break;
        }
        rest.remove_prefix(dash + 1);
    }
    std::string out;
    if (ctrl) out += "Ctrl+";
    if (alt) out += "Alt+";
    if (shift) out += "Shift+";
    return out + key_shown(rest);
}

std::string shortcut_names_in_text(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWords{{
        {"Cmd+", "Ctrl+"},
        {"Command+", "Ctrl+"},
        {"Meta+", "Ctrl+"},
        {"Option+", "Alt+"},
    }};
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kSymbols{{
        {"⌘", "Ctrl+"},
        {"⌥", "Alt+"},
        {"⇧", "Shift+"},
    }};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    // Tries a replacement at `i` and returns true only after moving `i` past it; otherwise the
    // loop below copies one byte.
    auto replaced = [&]() -> bool {
        for (const auto& [word, shown] : kWords) {
            if (text.substr(i).starts_with(word)) {
                out += shown;
                i += word.size();
                return true;
            }
        }
        for (const auto& [symbol, shown] : kSymbols) {
            if (!text.substr(i).starts_with(symbol)) continue;
            i += symbol.size();
            // In "⌘⇧P" each symbol has text after it and becomes a prefix, while "⌘ key" becomes
            // "key".
            if (i >= text.size() || text[i] == ' ') {
                if (i < text.size()) ++i;  // a lone symbol goes with its blank
            } else {
                out += shown;
            }
            return true;
        }
        return false;
    };
    while (i < text.size()) {
        if (!replaced()) out += text[i++];
    }
    return out;
}

}  // namespace ombrix::app
