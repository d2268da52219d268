// Rewriting the paths of a canvas's file cards without touching its other
// bytes: the text is checked as strict JSON first, then walked token by
// token to the spans of the `file` strings of the top-level cards.
#include "canvas_file_cards.hpp"

#include <utility>
#include <vector>

#include "ombrix/core/json.hpp"

namespace ombrix::vault::detail {

namespace {

// A walk over JSON text already known to be valid.
class CanvasTokens {
public:
    explicit CanvasTokens(std::string_view text) : text_(text) {}

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // The next non-space byte, or NUL at the end.
    char peek() {
        skip_space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    // The string token at the cursor, quotes included; the cursor passes it.
    std::string_view string_token() {
        skip_space();
        const size_t begin = at_;
        ++at_;  // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        ++at_;  // the closing quote
        return text_.substr(begin, at_ - begin);
    }
    // Passes one value of any kind.
    void skip_value() {
        const char c = peek();
        if (c == '"') {
            string_token();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at_;
            if (take(close)) return;
            do {
                if (c == '{') {
                    string_token();
                    take(':');
                }
                skip_value();
            } while (take(','));
            take(close);
        } else {
            while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' &&
                   text_[at_] != ']' && text_[at_] != ' ' && text_[at_] != '\n' &&
                   text_[at_] != '\r' && text_[at_] != '\t') {
                ++at_;
            }
        }
    }
    size_t at() const { return at_; }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// The text of a JSON string token.
std::optional<std::string> string_value(std::string_view token) {
    auto value = core::parse_json_strict(token);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

struct CardFileSpan {
    size_t begin;
    size_t size;
    std::string file;
};

// The `file` strings of the cards of the top-level `nodes` array.
std::vector<CardFileSpan> card_file_spans(std::string_view text) {
    std::vector<CardFileSpan> spans;
    CanvasTokens tokens(text);
    if (!tokens.take('{') || tokens.take('}')) return spans;
    do {
        const auto key = string_value(tokens.string_token());
        tokens.take(':');
        if (key != "nodes" || tokens.peek() != '[') {
            tokens.skip_value();
            continue;
        }
        tokens.take('[');
        if (tokens.take(']')) continue;
        do {
            if (tokens.peek() != '{') {
                tokens.skip_value();
                continue;
            }
            tokens.take('{');
            if (tokens.take('}')) continue;
            do {
                const auto card_key = string_value(tokens.string_token());
                tokens.take(':');
                if (card_key == "file" && tokens.peek() == '"') {
                    const size_t begin = tokens.at();
                    const std::string_view token = tokens.string_token();
                    if (auto file = string_value(token)) {
                        spans.push_back({begin, token.size(), std::move(*file)});
                    }
                } else {
                    tokens.skip_value();
                }
            } while (tokens.take(','));
            tokens.take('}');
        } while (tokens.take(','));
        tokens.take(']');
    } while (tokens.take(','));
    return spans;
}

}  // namespace

std::optional<std::string> rewrite_canvas_file_cards(std::string_view text,
                                                     const CardFileRename& rename, size_t& cards) {
    cards = 0;
    auto parsed = core::parse_json_strict(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    std::string out;
    size_t copied = 0;
    for (const CardFileSpan& span : card_file_spans(text)) {
        auto now = rename(span.file);
        if (!now || *now == span.file) continue;
        out.append(text.substr(copied, span.begin - copied));
        core::append_json_string(out, *now);
        copied = span.begin + span.size;
        ++cards;
    }
    if (cards == 0) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

}  // namespace ombrix::vault::detail
