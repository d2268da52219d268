// The `.canvas` writer: CanvasDocument::to_json_pretty. Written directly into
// one string (no intermediate JSON tree) because boards are saved after
// every change.
#include <fmt/format.h>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/float_text.hpp"

namespace ombrix::canvas {

namespace {

// A member's key, or nothing for an array element (an empty key is a key).
using Key = std::optional<std::string_view>;
constexpr Key kElement = std::nullopt;

class PrettyWriter {
public:
    explicit PrettyWriter(std::string& out) : out_(out) {}

    // Opens an object or array.
    void open(Key key, char bracket) {
        start(key);
        out_.push_back(bracket);
        ++depth_;
        first_ = true;
    }
    void close(char bracket) {
        --depth_;
        if (!first_) newline();
        out_.push_back(bracket);
        first_ = false;
    }

    void string(Key key, std::string_view value) {
        start(key);
        core::append_json_string(out_, value);
    }
    // Left out entirely when absent: JSON Canvas readers expect a string
    // where the member is present.
    void opt_string(Key key, const std::optional<std::string>& value) {
        if (value) string(key, *value);
    }
    void number(Key key, float value) {
        start(key);
        append_canvas_float(out_, value);
    }
    void boolean(Key key, bool value) { raw(key, value ? "true" : "false"); }
    // Left out entirely when absent.
    void opt_u32(Key key, const std::optional<uint32_t>& value) {
        if (value) {
            start(key);
            fmt::format_to(std::back_inserter(out_), "{}", *value);
        }
    }
    void unknown(const UnknownKeys& keys) {
        for (const auto& [key, value] : keys) {
            start(key);
            core::append_json_pretty(out_, value, depth_);
        }
    }
    void raw(Key key, std::string_view text) {
        start(key);
        out_.append(text);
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
            if (!first_) out_.push_back(',');
            newline();
        }
        first_ = false;
        if (key) {
            core::append_json_string(out_, *key);
            out_.append(": ");
        }
    }
    void newline() {
        out_.push_back('\n');
        out_.append(static_cast<size_t>(depth_) * 2, ' ');
    }

    std::string& out_;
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
    w.number("x", node.x);
    w.number("y", node.y);
    w.number("width", node.width);
    w.number("height", node.height);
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
        std::string out;
        out.reserve(64 + nodes.size() * 360 + edges.size() * 300);
        PrettyWriter w(out);
        w.open(kElement, '{');
        w.list("nodes", nodes, [&](const CanvasNode& node) { write_node(w, node); });
        w.list("edges", edges, [&](const CanvasEdge& edge) { write_edge(w, edge); });
        w.unknown(unknown_keys);
        w.close('}');
        return out;
    } catch (const std::exception&) {
        return "{}";
    }
}

}  // namespace ombrix::canvas
