// The `.canvas` writer: CanvasDocument::to_json_pretty. Written directly into
// one buffer (no intermediate JSON tree, keys copied as they stand, room
// asked for once per value) because boards are saved after every change.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/float_text.hpp"

namespace ombrix::canvas {

namespace {

// A growing text written through a cursor. `room(n)` makes sure n more
// bytes fit at the cursor; the writes after it copy without checks.
class TextBuffer {
public:
    explicit TextBuffer(std::size_t capacity) {
        cursor_ = end_ = text_.data();
        grow(capacity);
    }

    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n) grow(n);
        return cursor_;
    }
    void advance_to(char* end) { cursor_ = end; }

    void put(char c) {
        room(1);
        *cursor_++ = c;
    }
    void put(std::string_view text) {
        char* at = room(text.size());
        std::memcpy(at, text.data(), text.size());
        cursor_ = at + text.size();
    }

    std::string take() {
        text_.resize(static_cast<std::size_t>(cursor_ - text_.data()));
        return std::move(text_);
    }

private:
    void grow(std::size_t n) {
        auto used = static_cast<std::size_t>(cursor_ - text_.data());
        std::size_t capacity = std::max(text_.size() * 2, used + n);
        // Only the written part is carried over; the bytes past the cursor
        // are written before they are read.
        text_.resize(used);
        text_.resize_and_overwrite(capacity, [](char*, std::size_t size) { return size; });
        cursor_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string text_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
};

// Writes `text` as a JSON string at `out`, which has room for
// 2 + 6 × text.size() bytes: quotation mark and backslash escaped, control
// characters as \b \t \n \f \r or \u00xx, everything else as is (the same
// text as core::append_json_string).
char* write_json_string(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *out++ = ch;
            continue;
        }
        *out++ = '\\';
        switch (c) {
            case '"':
            case '\\':
                *out++ = ch;
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            default:
                std::memcpy(out, "u00", 3);
                out[3] = kHex[c >> 4];
                out[4] = kHex[c & 0x0F];
                out += 5;
        }
    }
    *out++ = '"';
    return out;
}

// A member's key, written as it stands (the writer's own keys need no
// escape), or nothing for an array element.
using Key = std::optional<std::string_view>;
constexpr Key kElement = std::nullopt;

class PrettyWriter {
public:
    explicit PrettyWriter(TextBuffer& out) : out_(out) {}

    // Opens an object or array.
    void open(Key key, char bracket) {
        start(key);
        out_.put(bracket);
        ++depth_;
        first_ = true;
    }
    void close(char bracket) {
        --depth_;
        if (!first_) newline();
        out_.put(bracket);
        first_ = false;
    }

    void string(Key key, std::string_view value) {
        start(key);
        out_.advance_to(write_json_string(out_.room(2 + 6 * value.size()), value));
    }
    // Left out entirely when absent: JSON Canvas readers expect a string
    // where the member is present.
    void opt_string(Key key, const std::optional<std::string>& value) {
        if (value) string(key, *value);
    }
    void number(Key key, float value) {
        start(key);
        out_.advance_to(write_canvas_float(out_.room(kCanvasFloatRoom), value));
    }
    // A position or size: JSON Canvas wants whole numbers, so the value is
    // rounded to the nearest one (halves away from zero), NaN written as 0
    // and anything beyond ±(2^53 - 1) as that bound, which every JSON
    // reader holds exactly.
    void whole_number(Key key, float value) {
        constexpr double kBound = 9007199254740991.0;
        double v = std::isnan(value) ? 0.0 : std::clamp(std::round(double{value}), -kBound, kBound);
        start(key);
        char* at = out_.room(24);
        out_.advance_to(std::to_chars(at, at + 24, static_cast<long long>(v)).ptr);
    }
    void boolean(Key key, bool value) { raw(key, value ? "true" : "false"); }
    // Left out entirely when absent.
    void opt_u32(Key key, const std::optional<uint32_t>& value) {
        if (value) {
            start(key);
            char* at = out_.room(10);
            out_.advance_to(std::to_chars(at, at + 10, *value).ptr);
        }
    }
    // Keys other programs wrote: escaped, values in the JSON writer's
    // pretty form.
    void unknown(const UnknownKeys& keys) {
        for (const auto& [key, value] : keys) {
            start(kElement);
            out_.advance_to(write_json_string(out_.room(2 + 6 * key.size()), key));
            out_.put(": ");
            std::string text;
            core::append_json_pretty(text, value, depth_);
            out_.put(text);
        }
    }
    void raw(Key key, std::string_view text) {
        start(key);
        out_.put(text);
    }

    // An empty list is written "[]" on its key's line.
    template <typename List, typename WriteItem>
    void list(Key key, const List& items, WriteItem&& write_item) {
        if (items.empty()) {
            raw(key, "[]");
            return;
        }
        open(key, '[');
        for (const auto& item : items) write_item(item);
        close(']');
    }

private:
    void start(Key key) {
        if (depth_ > 0) {
            if (!first_) out_.put(',');
            newline();
        }
        first_ = false;
        if (key) {
            char* at = out_.room(key->size() + 4);
            *at++ = '"';
            std::memcpy(at, key->data(), key->size());
            at += key->size();
            std::memcpy(at, "\": ", 3);
            out_.advance_to(at + 3);
        }
    }
    void newline() {
        static constexpr std::string_view kIndent =
            "\n                                                                ";
        auto width = static_cast<std::size_t>(depth_) * 2;
        if (width < kIndent.size()) {
            out_.put(kIndent.substr(0, width + 1));
            return;
        }
        out_.put('\n');
        for (std::size_t i = 0; i < width; ++i) out_.put(' ');
    }

    TextBuffer& out_;
    int depth_ = 0;
    bool first_ = true;
};

void write_path(PrettyWriter& w, const CanvasVectorPath& path) {
    w.open(kElement, '{');
    w.list("points", path.points, [&](const Point& p) {
        w.open(kElement, '[');
        w.number(kElement, p.x);
        w.number(kElement, p.y);
        w.close(']');
    });
    w.boolean("closed", path.closed);
    w.opt_u32("stroke", path.stroke);
    w.opt_u32("fill", path.fill);
    w.unknown(path.unknown_keys);
    w.close('}');
}

void write_node(PrettyWriter& w, const CanvasNode& node) {
    w.open(kElement, '{');
    w.string("id", node.id);
    w.string("type", node.type);
    w.whole_number("x", node.x);
    w.whole_number("y", node.y);
    w.whole_number("width", node.width);
    w.whole_number("height", node.height);
    w.opt_string("text", node.text);
    w.opt_string("file", node.file);
    w.opt_string("label", node.label);
    w.opt_string("color", node.color);
    w.boolean("locked", node.locked);
    w.opt_string("shape", node.shape);
    if (node.vector_paths) {
        w.list("vectorPaths", *node.vector_paths,
               [&](const CanvasVectorPath& path) { write_path(w, path); });
    }
    w.opt_string("fontSize", node.font_size);
    w.opt_string("textAlign", node.text_align);
    w.opt_string("fontFamily", node.font_family);
    w.unknown(node.unknown_keys);
    w.close('}');
}

void write_edge(PrettyWriter& w, const CanvasEdge& edge) {
    w.open(kElement, '{');
    w.string("id", edge.id);
    w.string("fromNode", edge.from_node);
    w.string("toNode", edge.to_node);
    w.opt_string("label", edge.label);
    w.opt_string("color", edge.color);
    w.boolean("dashed", edge.dashed);
    w.opt_string("arrow", edge.arrow);
    w.opt_string("routing", edge.routing);
    w.opt_string("fromSide", edge.from_side);
    w.opt_string("toSide", edge.to_side);
    w.opt_string("fromEnd", edge.from_end);
    w.opt_string("toEnd", edge.to_end);
    w.unknown(edge.unknown_keys);
    w.close('}');
}

}  // namespace

std::string CanvasDocument::to_json_pretty() const {
    try {
        TextBuffer out(64 + nodes.size() * 240 + edges.size() * 160);
        PrettyWriter w(out);
        w.open(kElement, '{');
        w.list("nodes", nodes, [&](const CanvasNode& node) { write_node(w, node); });
        w.list("edges", edges, [&](const CanvasEdge& edge) { write_edge(w, edge); });
        w.unknown(unknown_keys);
        w.close('}');
        return out.take();
    } catch (const std::exception&) {
        return "{}";
    }
}

}  // namespace ombrix::canvas
