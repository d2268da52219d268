/*
 * Works a filled-in text back to the values that were put into its pattern. `pieces_of` cuts the
 * pattern into literals and names, and `match_template` walks these with one position in the text.
 */
#include "i18n/text_template.hpp"

namespace ombrix::app {

namespace {

// `text` is a view into the pattern, which must outlive the pieces.
struct Piece {
    std::string_view text;
    bool placeholder = false;
};

// Literal runs and placeholder names, in order; a '{' without its '}' is
// literal.
std::vector<Piece> pieces_of(std::string_view pattern) {
    std::vector<Piece> pieces;
    size_t literal = 0;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i + 1);
            // An empty "{}" has no name and stays part of the literal.
            if (close != std::string_view::npos && close > i + 1) {
                if (i > literal) pieces.push_back({pattern.substr(literal, i - literal)});
                pieces.push_back({pattern.substr(i + 1, close - i - 1), true});
                i = literal = close + 1;
                continue;
            }
        }
        ++i;
    }
    if (pattern.size() > literal) pieces.push_back({pattern.substr(literal)});
    return pieces;
}

}  // namespace

std::optional<TemplateValues> match_template(std::string_view pattern, std::string_view text) {
    const std::vector<Piece> pieces = pieces_of(pattern);
    TemplateValues values;
    size_t at = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        if (!piece.placeholder) {
            // `at` moves only over matched text, so it stays within the range `substr` accepts.
            if (text.substr(at, piece.text.size()) != piece.text) return std::nullopt;
            at += piece.text.size();
            continue;
        }
        if (k + 1 == pieces.size()) {
            values.emplace_back(piece.text, text.substr(at));
            at = text.size();
            continue;
        }
        const Piece& next = pieces[k + 1];
        if (next.placeholder) return std::nullopt;
        // The last literal closes the text; any other is the first one found.
        const bool last = k + 2 == pieces.size();
        size_t end = std::string_view::npos;
        if (last) {
            // The size check keeps `end` from falling before `at`. For "a{x}a" against "a", `at`
            // is 1 and 1 >= 2 fails; without it the one "a" would serve twice.
            if (text.size() >= at + next.text.size() && text.ends_with(next.text)) {
                end = text.size() - next.text.size();
            }
        } else {
            end = text.find(next.text, at);
        }
        if (end == std::string_view::npos) return std::nullopt;
        values.emplace_back(piece.text, text.substr(at, end - at));
        // Stops before the literal, which the next round checks and skips: "{n} results" on "12
        // results" takes "12" and leaves `at` at 2.
        at = end;
    }
    // Refuses text left over after a closing literal, as with "ab" against "abc".
    if (at != text.size()) return std::nullopt;
    return values;
}

}  // namespace ombrix::app
