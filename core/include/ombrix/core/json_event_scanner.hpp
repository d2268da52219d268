#pragma once

// A strict JSON reader that hands its events to a handler as it goes, for
// large files (bases, drawings): one pass over the text, strings without escapes handed
// over as views into it, no tree and no per-character token buffer.
//
// It accepts exactly RFC 8259 JSON: one value with white space around it;
// strings of valid UTF-8 without raw control characters, with the standard
// escapes and well-formed surrogate pairs; numbers by the JSON grammar. It
// gives up (returns false) on anything else, including what a more lenient
// reader would take (a byte-order mark, a number too large for a double),
// so callers fall back to the strict tree reader for the exact reason.
//
// The handler's members, each returning false to stop:
//   null(), boolean(bool), number_integer(int64_t), number_unsigned(uint64_t),
//   number_float(double), string(std::string_view), key(std::string_view),
//   start_object(), end_object(), start_array(), end_array().
// A view passed to string() or key() lives until the next call only.
// Integers that fit are number_unsigned (not negative) or number_integer
// (negative); other integers and every number with a fraction or exponent
// are number_float.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

template <typename Handler>
class JsonEventScanner {
public:
    JsonEventScanner(std::string_view text, Handler& handler)
        : p_(text.data()), end_(text.data() + text.size()), h_(handler) {}

    bool run() {
        skip_space();
        if (!value()) return false;
        while (!open_.empty()) {
            skip_space();
            if (p_ >= end_) return false;
            Frame& top = open_.back();
            const char close = top.array ? ']' : '}';
            if (*p_ == close) {
                ++p_;
                open_.pop_back();
                if (!(close == ']' ? h_.end_array() : h_.end_object())) return false;
                continue;
            }
            if (top.items > 0) {
                if (*p_ != ',') return false;
                ++p_;
                skip_space();
            }
            ++top.items;
            if (!top.array) {
                std::string_view key;
                if (p_ >= end_ || *p_ != '"' || !string(key) || !h_.key(key)) return false;
                skip_space();
                if (p_ >= end_ || *p_ != ':') return false;
                ++p_;
                skip_space();
            }
            if (!value()) return false;
        }
        skip_space();
        return p_ == end_;
    }

private:
    struct Frame {
        bool array = false;
        size_t items = 0;
    };

    void skip_space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool value() {
        if (p_ >= end_) return false;
        switch (*p_) {
            case '{':
                ++p_;
                open_.push_back({false, 0});
                return h_.start_object();
            case '[':
                ++p_;
                open_.push_back({true, 0});
                return h_.start_array();
            case '"': {
                std::string_view text;
                return string(text) && h_.string(text);
            }
            case 't':
                return literal("true") && h_.boolean(true);
            case 'f':
                return literal("false") && h_.boolean(false);
            case 'n':
                return literal("null") && h_.null();
            default:
                return number();
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size()) return false;
        if (std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    bool digits() {
        if (p_ >= end_ || !is_digit(*p_)) return false;
        while (p_ < end_ && is_digit(*p_)) ++p_;
        return true;
    }

    bool number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ >= end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (!digits()) {
            return false;
        }
        bool fraction = false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            fraction = true;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            fraction = true;
        }
        if (!fraction) {
            if (negative) {
                int64_t v = 0;
                auto [end, ec] = std::from_chars(start, p_, v);
                if (ec == std::errc() && end == p_) return h_.number_integer(v);
            } else {
                uint64_t v = 0;
                auto [end, ec] = std::from_chars(start, p_, v);
                if (ec == std::errc() && end == p_) return h_.number_unsigned(v);
            }
        }
        double v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        if (ec != std::errc() || end != p_) return false;
        return h_.number_float(v);
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    int hex4() {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            int d = hex_digit(p_[i]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        p_ += 4;
        return v;
    }

    void append_utf8(uint32_t cp) {
        if (cp < 0x80) {
            buf_.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            buf_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            buf_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            buf_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            buf_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            buf_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            buf_.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            buf_.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            buf_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            buf_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // One escape after its backslash, appended to `buf_`.
    bool escape() {
        if (p_ >= end_) return false;
        const char c = *p_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                buf_.push_back(c);
                return true;
            case 'b':
                buf_.push_back('\b');
                return true;
            case 'f':
                buf_.push_back('\f');
                return true;
            case 'n':
                buf_.push_back('\n');
                return true;
            case 'r':
                buf_.push_back('\r');
                return true;
            case 't':
                buf_.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        int unit = hex4();
        if (unit < 0) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a lone low surrogate
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            append_utf8(0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                        (static_cast<uint32_t>(low) - 0xDC00));
            return true;
        }
        append_utf8(static_cast<uint32_t>(unit));
        return true;
    }

    // The string at `p_` (its opening quote), decoded into `out`.
    bool string(std::string_view& out) {
        ++p_;
        const char* start = p_;
        bool high = false;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<size_t>(p_ - start));
                ++p_;
                return !high || core::is_valid_utf8(out);
            }
            if (c == '\\') break;
            if (c < 0x20) return false;
            high = high || c >= 0x80;
            ++p_;
        }
        if (p_ >= end_) return false;
        buf_.assign(start, p_);
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                out = buf_;
                return core::is_valid_utf8(out);
            }
            if (c < 0x20) return false;
            ++p_;
            if (c == '\\') {
                if (!escape()) return false;
            } else {
                buf_.push_back(static_cast<char>(c));
            }
        }
        return false;
    }

    const char* p_;
    const char* end_;
    Handler& h_;
    std::vector<Frame> open_;
    std::string buf_;
};

// Runs `handler` over the events of `text`; false when the text is not
// strict JSON or the handler stopped.
template <typename Handler>
bool scan_json_events(std::string_view text, Handler& handler) {
    return JsonEventScanner<Handler>(text, handler).run();
}

}  // namespace ombrix::core
